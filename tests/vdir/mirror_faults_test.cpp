// The mirror when things go wrong around it: the vdir stops being a usable
// directory during a run, its listing is cut short by a read error, another
// program rewrites CAL.DAT meanwhile, or its items would make the notes larger than
// a start loads. The notes are saved, the quit ends, no item gets another's note.
#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>

#include "vdir/mirror_fixture.h"

namespace {

// Read errors of a directory listing, for the mirror's scan: after this many
// entries, readdir fails with EIO (-1: never). The real readdir does the rest.
std::atomic<int> readdirFailsAfter{-1};

}  // namespace

extern "C" struct dirent* readdir(DIR* d) {
  using Real = struct dirent* (*)(DIR*);
  static Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "readdir"));
  int left = readdirFailsAfter.load();
  if (left == 0) {
    errno = EIO;
    return nullptr;
  }
  if (left > 0) readdirFailsAfter.store(left - 1);
  return real(d);
}

namespace daylo::vdir::test {
namespace {

class MirrorFaultsTest : public MirroredTest {
 protected:
  // The items of the vdir and what each holds.
  std::map<std::string, std::string> items() const {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().extension() == ".ics") out[e.path().filename().string()] = readFile(e.path());
    return out;
  }
};

// The vdir stops being a directory that can be written while DAYLO runs: the quit
// ends at once (it once looked for a free name forever), CAL.DAT holds the run's
// note, the vdir is left for that save, and the report says why.
TEST_F(MirrorFaultsTest, AVdirThatFailsDuringARunStillLetsTheQuitEndWithTheNotesSaved) {
  const std::string aside = (root_ / "vdir.aside").string();
  struct Case {
    const char* what;
    std::function<void(const std::string&)> spoil;
    std::function<void(const std::string&)> mend;
    std::string error;
    bool asNobody = false;
  } cases[] = {
      {"a file in its place",
       [&](const std::string& d) {
         fs::rename(d, aside);
         writeFile(d, "a file");
       },
       [&](const std::string& d) {
         fs::remove(d);
         fs::rename(aside, d);
       },
       "Path not found"},
      {"a loop of symbolic links in its place",
       [&](const std::string& d) {
         fs::rename(d, aside);
         fs::create_symlink(d + ".loop", d);
         fs::create_symlink(d, d + ".loop");
       },
       [&](const std::string& d) {
         fs::remove(d);
         fs::remove(d + ".loop");
         fs::rename(aside, d);
       },
       "Path not found"},
      {"gone", [&](const std::string& d) { fs::rename(d, aside); }, [&](const std::string& d) { fs::rename(aside, d); },
       "File not found"},
      {"made unsearchable", [](const std::string& d) { fs::permissions(d, fs::perms(0600)); },
       [](const std::string& d) { fs::permissions(d, fs::perms(0700)); }, "Permission denied", true},
  };
  for (const Case& c : cases) {
    if (c.asNobody && ::geteuid() != 0) {
      std::printf("skipped: %s needs root, to run as user nobody\n", c.what);
      continue;
    }
    reset();
    if (c.asNobody) {
      fs::permissions(root_, fs::perms(0777));
      fs::create_directories(dir_);
      ASSERT_EQ(::chown(dir_.c_str(), core::test::kNobody, core::test::kNobody), 0);
    }
    std::string said = core::test::inChild(
        [&]() -> std::string {
          mirrorBase();
          // A new item, so that the start looks at the directory and the save has
          // every item in hand.
          put("other-2.ics", event("other-2", "20261001", "Concert"));
          auto r = start();
          store(*r, serial(2026, 12, 31), core::kOnceShown, "Fireworks");
          c.spoil(dir_);
          auto began = std::chrono::steady_clock::now();
          std::optional<std::string> q = core::quitSave(r->notes, cal_);
          auto took = std::chrono::steady_clock::now() - began;
          c.mend(dir_);
          if (took > std::chrono::seconds(2)) return std::string("the quit took too long");
          return q.value_or("saved") + "|" + r->mirror->report();
        },
        c.asNobody);
    EXPECT_EQ(said, "saved|daylo: the vdir " + dir_ + " could not be written to: " + c.error +
                        "; it was left as it was at this save\n")
        << c.what;
    EXPECT_EQ(readFile(cal_), calDat({kDentist, kBirthday, kDinner, rec(2026, 10, 1, '*', "Concert"),
                                      rec(2026, 12, 31, '*', "Fireworks")}))
        << c.what;
    // The next run mirrors what that save could not.
    if (!c.asNobody) {
      EXPECT_EQ(startAndQuit(), "") << c.what;
      EXPECT_EQ(items().size(), 5u) << c.what;
    }
  }
}

// A vdir whose path leaves no room for its items' names within the system's limit
// is refused at the start, before the first run writes into it.
TEST_F(MirrorFaultsTest, AVdirPathTooLongForItsItemsIsRefusedAtTheStart) {
  std::string longPath = dir_ + "/" + std::string(kMaxDirectoryPath - dir_.size(), 'd');
  EXPECT_EQ(Mirror(longPath, format_).claim(), "daylo: the vdir " + longPath + " has too long a path (" +
                                                   std::to_string(longPath.size()) + " bytes, at most " +
                                                   std::to_string(kMaxDirectoryPath) + ")\n");
  EXPECT_FALSE(fs::exists(dir_));
}

// A listing of the directory cut short by a read error is no listing: the items it
// did not reach are not taken for removed, so no note leaves CAL.DAT; the mirror
// stops for that run and says why.
TEST_F(MirrorFaultsTest, AListingCutShortTakesNothingOutOfTheNotes) {
  mirrorBase();
  put("other-2.ics", event("other-2", "20261001", "Concert"));  // the next start looks at the directory
  const auto before = items();
  readdirFailsAfter = 3;
  auto r = start();
  readdirFailsAfter = -1;
  store(*r, serial(2026, 12, 31), core::kOnceShown, "Fireworks");
  quit(*r);
  EXPECT_EQ(readFile(cal_), calDat({kDentist, kBirthday, kDinner, rec(2026, 12, 31, '*', "Fireworks")}));
  EXPECT_EQ(items(), before);
  EXPECT_EQ(r->mirror->report(), "daylo: " + dir_ + "/. could not be read: Device I/O error\n");
}

// Another program rewrites CAL.DAT while DAYLO runs, dropping the note of another
// client's item and adding one of its own (the count stays): every item is then
// written with the note it belongs to, never with the note at its old place, so the
// other client's meeting never carries the new note.
TEST_F(MirrorFaultsTest, ANoteDroppedByAnotherWriterNeverHandsItsItemToAnother) {
  mirrorBase();
  auto r = start();
  store(*r, serial(2026, 7, 4), core::kOnceShown, "Dentist 4pm");
  const std::string kPrivate = rec(2026, 10, 2, '*', "My private note");
  writeFile(cal_ + ".new", calDat({kDentist, kBirthday, kPrivate}));
  fs::rename(cal_ + ".new", cal_);
  quit(*r);
  EXPECT_EQ(readFile(cal_), calDat({rec(2026, 7, 4, '*', "Dentist 4pm"), kBirthday, kPrivate}));
  const auto now = items();
  if (now.count("other-1.ics")) {
    EXPECT_EQ(now.at("other-1.ics"), kDinnerItem);
  }
  int holding = 0;
  for (const auto& [name, bytes] : now)
    if (bytes.find("My private note") != std::string::npos) {
      ++holding;
      EXPECT_TRUE(name.starts_with("daylo-")) << name;
    }
  EXPECT_EQ(holding, 1);
  // Every note one item, and the next start changes nothing.
  r.reset();
  EXPECT_EQ(startAndQuit(), "");
  EXPECT_EQ(readFile(cal_), calDat({rec(2026, 7, 4, '*', "Dentist 4pm"), kBirthday, kPrivate}));
  EXPECT_EQ(items().size(), 3u);
}

// A symbolic link planted at the name DAYLO's next item would take (another user's,
// pointing at no file yet) is never written through: the link and the place it
// names stay as they were, and the new note is an item under another name.
TEST_F(MirrorFaultsTest, ANewItemIsNeverWrittenThroughALinkPlantedAtItsName) {
  mirrorBase();
  const fs::path target = root_ / "planted-target";
  const fs::path planted =
      fs::path(dir_) / (format_.newUid({core::dayKey(serial(2026, 12, 31)), core::kOnceShown, "Fireworks"}, 0) + ".ics");
  fs::create_symlink(target, planted);
  ASSERT_EQ(::lchown(planted.c_str(), core::test::kNobody, core::test::kNobody), ::geteuid() == 0 ? 0 : -1);
  auto r = start();
  store(*r, serial(2026, 12, 31), core::kOnceShown, "Fireworks");
  quit(*r);
  EXPECT_EQ(r->mirror->report(), "");
  EXPECT_FALSE(fs::exists(target));
  EXPECT_TRUE(fs::is_symlink(planted));
  EXPECT_EQ(fs::read_symlink(planted), target);
  int holding = 0;
  for (const auto& [name, bytes] : items())
    if (bytes.find("Fireworks") != std::string::npos) {
      ++holding;
      EXPECT_NE(name, planted.filename().string());
      struct stat st {};
      ASSERT_EQ(::lstat((fs::path(dir_) / name).c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
      EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }
  EXPECT_EQ(holding, 1);
}

// Items that would make the notes larger than a start loads are not taken in: the
// table and the directory stay as they were, and the report says why.
TEST_F(MirrorFaultsTest, ItemsThatWouldPassTheNotesLimitAreNotTakenIn) {
  mirrorBase();
  // CAL.DAT grown near the limit (sparse) by this user's other tools, and a large
  // item beside it.
  core::test::writeLargeCalDat(cal_, core::kMaxNotesFileSize - (1u << 20));
  put("big.ics", event("big-1", "20261003", std::string(2u << 20, 'b')));
  const auto before = items();
  const core::FileStamp cal = core::stampOf(cal_);
  auto r = start();
  quit(*r);
  EXPECT_EQ(r->mirror->report(),
            "daylo: the items of the vdir " + dir_ +
                " would make the notes larger than the 256 MiB a start loads, so the vdir was left as it is and "
                "the notes were kept as they were\n");
  EXPECT_EQ(core::stampOf(cal_), cal);
  EXPECT_EQ(items(), before);
}

}  // namespace
}  // namespace daylo::vdir::test
