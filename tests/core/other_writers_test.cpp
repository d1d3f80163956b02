// Another program writes CAL.DAT while DAYLO runs: at the next save the file is
// read again and merged, so that the other writer's records stay, this run's notes
// go on top, and a note that both changed keeps both texts. Nothing lost, nothing
// twice.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <optional>
#include <functional>
#include <string>
#include <vector>

#include "core/notes.h"
#include "core/notes_fixture.h"

namespace daylo::core {
namespace {

using namespace test;

const std::string kEE = "\xEE";
const std::string kDentist = "35250*Dentist 3pm", kFireworks = "35251@Fireworks", kPicnic = "35252*Picnic";

std::string file(const std::vector<std::string>& records) {
  std::string out;
  for (const std::string& r : records) out += r + kEE;
  return out;
}

// The other writers: one that appends to the file, one that writes a new file and
// renames it into the place, one that rewrites it in place to the same length and
// sets its modification time back.
void appendTo(const std::string& path, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

void renameIn(const std::string& path, const std::string& bytes) {
  writeFile(path + ".other", bytes);
  ASSERT_EQ(::rename((path + ".other").c_str(), path.c_str()), 0);
}

void rewriteKeepingTimes(const std::string& path, const std::string& bytes) {
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  ASSERT_EQ(static_cast<off_t>(bytes.size()), before.st_size);
  int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::futimens(fd, times), 0);
  ::close(fd);
}

// The name a save keeps a file under beside `path` today (the first of its kind).
std::string keptBeside(const std::string& path, const std::string& what) {
  std::time_t t = std::time(nullptr);
  struct tm local {};
  ::localtime_r(&t, &local);
  char date[16];
  std::strftime(date, sizeof date, "%Y%m%d", &local);
  return path + ".daylo-" + what + "-" + date;
}

std::string both(const std::string& ours, const std::string& theirText) {
  return ours + "\r\n" + std::string(NoteStore::kOtherTextFollows) + "\r\n" + theirText;
}

TEST_F(NotesTest, AnotherWritersRecordsAreKeptAndThisRunsGoOnTop) {
  const std::string kBase = file({kDentist, kFireworks, kPicnic});
  struct Case {
    const char* what;
    std::function<void(const std::string&)> theyWrite;
    std::function<void(NoteStore&, const std::string&)> weStore;
    std::vector<std::string> saved;
  } cases[] = {
      {"a record appended",
       [](const std::string& p) { appendTo(p, "35260*Theirs" + kEE); },
       [](NoteStore& s, const std::string& p) { s.store(35261, '*', "Ours", p); },
       {kDentist, kFireworks, kPicnic, "35260*Theirs", "35261*Ours"}},
      {"a file renamed in, with a change and a new note",
       [](const std::string& p) { renameIn(p, file({kDentist, "35251@Fireworks at nine", kPicnic, "35260*Theirs"})); },
       [](NoteStore& s, const std::string& p) { s.store(35252, '*', "Picnic by the lake", p); },
       {kDentist, "35251@Fireworks at nine", "35252*Picnic by the lake", "35260*Theirs"}},
      {"rewritten in place to the same length, its time set back",
       [](const std::string& p) { rewriteKeepingTimes(p, file({kDentist, "35251@Firewerks", kPicnic})); },
       [](NoteStore& s, const std::string& p) { s.store(35261, '*', "Ours", p); },
       {kDentist, "35251@Firewerks", kPicnic, "35261*Ours"}},
      {"both changed one note: both texts, this run's first",
       [](const std::string& p) { renameIn(p, file({"35250*Dentist 4pm", kFireworks, kPicnic})); },
       [](NoteStore& s, const std::string& p) { s.store(35250, '^', "Dentist 3.30pm", p); },
       {both("35250^Dentist 3.30pm", "Dentist 4pm"), kFireworks, kPicnic}},
      {"both added a note for one day",
       [](const std::string& p) { appendTo(p, "35261*Theirs" + kEE); },
       [](NoteStore& s, const std::string& p) { s.store(35261, '*', "Ours", p); },
       {kDentist, kFireworks, kPicnic, both("35261*Ours", "Theirs")}},
      {"both added the same note: once",
       [](const std::string& p) { appendTo(p, "35261*Ours" + kEE); },
       [](NoteStore& s, const std::string& p) { s.store(35261, '*', "Ours", p); },
       {kDentist, kFireworks, kPicnic, "35261*Ours"}},
      {"only the flag differs: this run's",
       [](const std::string& p) { renameIn(p, file({kDentist, kFireworks, "35252 Picnic moved"})); },
       [](NoteStore& s, const std::string& p) { s.store(35252, '@', "Picnic moved", p); },
       {kDentist, kFireworks, "35252@Picnic moved"}},
      {"they deleted a note this run did not touch",
       [](const std::string& p) { renameIn(p, file({kDentist, kPicnic})); },
       [](NoteStore& s, const std::string& p) { s.store(35261, '*', "Ours", p); },
       {kDentist, kPicnic, "35261*Ours"}},
      {"they deleted a note this run changed: this run's kept",
       [](const std::string& p) { renameIn(p, file({kDentist, kPicnic})); },
       [](NoteStore& s, const std::string& p) { s.store(35251, '@', "Fireworks, changed", p); },
       {kDentist, kPicnic, "35251@Fireworks, changed"}},
      {"this run deleted a note they changed: theirs kept",
       [](const std::string& p) { renameIn(p, file({kDentist, kFireworks, "35252*Picnic at two"})); },
       [](NoteStore& s, const std::string& p) { s.store(35252, '*', "", p); },
       {kDentist, kFireworks, "35252*Picnic at two"}},
      {"this run deleted a note they kept",
       [](const std::string& p) { appendTo(p, "35260*Theirs" + kEE); },
       [](NoteStore& s, const std::string& p) { s.store(35250, '*', "", p); },
       {kFireworks, kPicnic, "35260*Theirs"}},
  };
  for (const Case& c : cases) {
    writeFile(cal_, kBase);
    NoteStore s;
    s.load(cal_);
    c.weStore(s, cal_);
    c.theyWrite(cal_);
    ASSERT_TRUE(s.saveChanges(cal_).ok()) << c.what;
    EXPECT_EQ(readFile(cal_), file(c.saved)) << c.what;
    EXPECT_EQ(records(s), c.saved) << c.what << ": the table is what was saved";
    // Saved again after one more change: nothing taken in twice.
    s.store(35270, '*', "Later", cal_);
    ASSERT_TRUE(s.saveChanges(cal_).ok()) << c.what;
    std::vector<std::string> later = c.saved;
    later.push_back("35270*Later");
    EXPECT_EQ(readFile(cal_), file(later)) << c.what;
  }
}

// A day of several notes: each note is merged alone, so a change to one of them
// never takes another's place, and neither side loses a note of the day. The
// notes of the day go where their file had its first one, in the day's order.
TEST_F(NotesTest, ADayOfSeveralNotesIsMergedNoteByNote) {
  const std::string kLunch = "35250*Lunch", kTea = "35250*Tea", kBen = "35250@Ben";
  const std::string kBase = file({kLunch, kFireworks, kTea, kBen});
  struct Case {
    const char* what;
    std::vector<std::string> theirs;  // their file
    std::function<void(NoteStore&, const std::string&)> weStore;
    std::vector<std::string> saved;
  } cases[] = {
      {"we changed the second, they added one",
       {kLunch, kFireworks, kTea, kBen, "35250*Theirs"},
       [](NoteStore& s, const std::string& p) { s.storeEntry(2, 35250, '*', "Tea at five", p); },
       {kLunch, "35250*Tea at five", kBen, "35250*Theirs", kFireworks}},
      {"we deleted the first, they changed the third",
       {kLunch, kFireworks, kTea, "35250@Ben and Ann"},
       [](NoteStore& s, const std::string& p) { s.storeEntry(0, 35250, '*', "", p); },
       {kTea, "35250@Ben and Ann", kFireworks}},
      {"they deleted one we kept, we added one",
       {kLunch, kFireworks, kBen},
       [](NoteStore& s, const std::string& p) { s.storeEntry(std::nullopt, 35250, '*', "Ours", p); },
       {kLunch, kBen, "35250*Ours", kFireworks}},
      {"both changed the same note: both kept, ours first",
       {kLunch, kFireworks, "35250*Tea at six", kBen},
       [](NoteStore& s, const std::string& p) { s.storeEntry(2, 35250, '*', "Tea at five", p); },
       {kLunch, "35250*Tea at five", kBen, "35250*Tea at six", kFireworks}},
      {"both made the same change: once",
       {kLunch, kFireworks, "35250*Tea at five", kBen},
       [](NoteStore& s, const std::string& p) { s.storeEntry(2, 35250, '*', "Tea at five", p); },
       {kLunch, "35250*Tea at five", kBen, kFireworks}},
      {"a yearly note of another year: only its own key",
       {kLunch, "35251@Fireworks at nine", kTea, kBen, "35251*Theirs"},
       [](NoteStore& s, const std::string& p) { s.storeEntry(3, 35250, '@', "Ben, 40", p); },
       {kLunch, kTea, "35250@Ben, 40", "35251@Fireworks at nine", "35251*Theirs"}},
  };
  for (const Case& c : cases) {
    writeFile(cal_, kBase);
    NoteStore s;
    s.load(cal_);
    c.weStore(s, cal_);
    renameIn(cal_, file(c.theirs));
    ASSERT_TRUE(s.saveChanges(cal_).ok()) << c.what;
    EXPECT_EQ(readFile(cal_), file(c.saved)) << c.what;
  }
}

// Notes taken in from elsewhere (a vdir's items at the start) are this run's as
// much as those it stored: another writer's file meanwhile takes none of them away.
TEST_F(NotesTest, NotesTakenInFromElsewhereSurviveAnotherWriter) {
  writeFile(cal_, file({kDentist, kFireworks, kPicnic}));
  NoteStore s;
  s.load(cal_);
  s.appendRecord("35250*From the vdir");
  s.setRecord(2, "35252*Picnic, changed there");
  s.eraseEntry(1);
  appendTo(cal_, "35260*Theirs" + kEE);
  ASSERT_TRUE(s.saveChanges(cal_).ok());
  EXPECT_EQ(readFile(cal_), file({kDentist, "35250*From the vdir", "35252*Picnic, changed there", "35260*Theirs"}));
}

// The merge happens at every save: quitting, a signal, the emergency save of a
// failed store, and after a save as after a load.
TEST_F(NotesTest, EverySaveTakesInAnotherWritersRecords) {
  writeFile(cal_, file({kDentist}));
  bool fail = false;
  NoteStore s([&fail](std::size_t) { return fail ? Status(Error{kOutOfMemory}) : Status(); });
  s.load(cal_);
  s.store(35261, '*', "First", cal_);
  appendTo(cal_, "35260*Theirs, before the quit" + kEE);
  EXPECT_EQ(quitSave(s, cal_), std::nullopt);
  s.store(35262, '*', "Second", cal_);
  appendTo(cal_, "35263*Theirs, before the signal" + kEE);
  EXPECT_EQ(signalSave(s, cal_), std::nullopt);
  s.store(35264, '*', "Third", cal_);
  renameIn(cal_, readFile(cal_) + "35265*Theirs, before the emergency" + kEE);
  fail = true;
  EXPECT_EQ(s.store(35266, '*', "Does not fit", cal_).action, StoreAction::Failed);
  // Each time their file in its order, this run's new notes after it.
  EXPECT_EQ(readFile(cal_), file({kDentist, "35260*Theirs, before the quit", "35261*First",
                                  "35263*Theirs, before the signal", "35262*Second",
                                  "35265*Theirs, before the emergency", "35264*Third"}));
}

// A file that went away meanwhile is written whole; one that is there but cannot
// be read is not replaced (its notes would be lost), and the save says why.
TEST_F(NotesTest, AFileGoneIsWrittenWholeAndOneThatCannotBeReadIsLeft) {
  writeFile(cal_, file({kDentist, kFireworks}));
  NoteStore s;
  s.load(cal_);
  s.store(35261, '*', "Ours", cal_);
  ::unlink(cal_.c_str());
  ASSERT_TRUE(s.saveChanges(cal_).ok());
  EXPECT_EQ(readFile(cal_), file({kDentist, kFireworks, "35261*Ours"}));

  s.store(35262, '*', "More", cal_);
  // Replaced by something far too big to be notes (sparse: it costs no disk): the
  // message names the reason and the file that keeps this run's notes.
  writeFile(cal_ + ".big", "");
  ASSERT_EQ(::truncate((cal_ + ".big").c_str(), static_cast<off_t>(kMaxNotesFileSize) + 1), 0);
  renameIn(cal_, "");
  ASSERT_EQ(::rename((cal_ + ".big").c_str(), cal_.c_str()), 0);
  const std::string kept = keptBeside(cal_, "saved");
  EXPECT_EQ(quitSave(s, cal_), cal_ + " was made larger than the 256 MiB a start loads by another program, so "
                               "it was left as it is; this run's notes were saved to " + kept);
  EXPECT_TRUE(s.saveFailed());
  struct stat st {};
  ASSERT_EQ(::stat(cal_.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, static_cast<off_t>(kMaxNotesFileSize) + 1);
  EXPECT_EQ(readFile(kept), file({kDentist, kFireworks, "35261*Ours", "35262*More"}));
  EXPECT_EQ(fs::status(kept).permissions(), fs::perms(0600));
}

// No save writes a file that the next start refuses: another writer's file near
// the limit with this run's large note beside it is left as it is, and this run's
// notes are kept beside it, under a name the message gives; a second such save
// does not write over the first one's copy.
TEST_F(NotesTest, AMergeThatWouldPassTheLimitKeepsThisRunsNotesBeside) {
  writeFile(cal_, file({kDentist}));
  NoteStore s;
  s.load(cal_);
  const std::string big(10u << 20, 'x');
  ASSERT_EQ(s.store(35261, '*', big, cal_).action, StoreAction::Appended);
  // The other writer: 250 MiB (sparse) of one note.
  writeLargeCalDat(cal_ + ".other", kMaxNotesFileSize - (6u << 20));
  ASSERT_EQ(::rename((cal_ + ".other").c_str(), cal_.c_str()), 0);
  const FileStamp before = stampOf(cal_);
  const std::string kept = keptBeside(cal_, "saved");
  std::optional<std::string> said = quitSave(s, cal_);
  EXPECT_EQ(said, cal_ + " with what another program saved in it meanwhile would be larger than the 256 MiB a "
                         "start loads, so it was left as it is; this run's notes were saved to " + kept);
  EXPECT_EQ(stampOf(cal_), before);
  EXPECT_EQ(readFile(kept), file({kDentist, "35261*" + big}));
  EXPECT_TRUE(s.saveFailed());
  EXPECT_EQ(s.saveFailureLine(cal_), "daylo: " + *said + "\n");
  // Again: a second copy, the first one kept.
  EXPECT_EQ(quitSave(s, cal_), cal_ + " with what another program saved in it meanwhile would be larger than the "
                               "256 MiB a start loads, so it was left as it is; this run's notes were saved to " +
                               kept + "-2");
  EXPECT_EQ(readFile(kept), file({kDentist, "35261*" + big}));
}

// Another program's empty file, or one that holds no record (a half-written copy, a
// redirection by mistake), is no deletion of every note: the table is written, what
// the file held is kept beside it, and the message says so. A file that became a
// symbolic link is not written through: its target stays, this run's notes go beside.
TEST_F(NotesTest, AnEmptiedFileIsNoDeletionAndALinkIsNotWrittenThrough) {
  struct Case {
    const char* what;
    std::string theirs;  // what the other program leaves
  } cases[] = {{"emptied", ""}, {"no records", "half a copy, no record end"}, {"short records", "35250" + kEE + kEE}};
  for (const Case& c : cases) {
    writeFile(cal_, file({kDentist, kFireworks}));
    NoteStore s;
    s.load(cal_);
    s.store(35261, '*', "Ours", cal_);
    renameIn(cal_, c.theirs);
    const std::string kept = keptBeside(cal_, "other");
    std::string said = quitSave(s, cal_).value_or("nothing said");
    EXPECT_FALSE(s.saveFailed()) << c.what;
    EXPECT_EQ(readFile(cal_), file({kDentist, kFireworks, "35261*Ours"})) << c.what;
    if (c.theirs.empty()) {
      EXPECT_EQ(said, cal_ + " held no notes when DAYLO saved (another program emptied or replaced it); DAYLO "
                             "wrote its notes into it again") << c.what;
    } else {
      EXPECT_EQ(said, cal_ + " held no notes when DAYLO saved (another program emptied or replaced it); what it "
                             "held is kept in " + kept + "; DAYLO wrote its notes into it again") << c.what;
      EXPECT_EQ(readFile(kept), c.theirs) << c.what;
      fs::remove(kept);
    }
  }
  // A file of no notes that the last load found stays a table of no notes.
  writeFile(cal_, "");
  NoteStore none;
  none.load(cal_);
  none.store(35261, '*', "Ours", cal_);
  renameIn(cal_, "");
  EXPECT_EQ(quitSave(none, cal_), std::nullopt);

  // Swapped for a link to some other file of the user's.
  writeFile(cal_, file({kDentist}));
  NoteStore s;
  s.load(cal_);
  s.store(35261, '*', "Ours", cal_);
  writeFile(dir_ / "elsewhere", "Someone's file");
  fs::remove(cal_);
  fs::create_symlink(dir_ / "elsewhere", cal_);
  const std::string kept = keptBeside(cal_, "saved");
  EXPECT_EQ(quitSave(s, cal_), cal_ + " became a symbolic link since DAYLO read it, so it was left as it is; "
                               "this run's notes were saved to " + kept);
  EXPECT_EQ(readFile(dir_ / "elsewhere"), "Someone's file");
  EXPECT_EQ(readFile(kept), file({kDentist, "35261*Ours"}));
  // A link that was there from the start is the user's: written through as ever.
  NoteStore linked;
  linked.load(cal_);
  linked.store(35262, '*', "Through", cal_);
  EXPECT_EQ(quitSave(linked, cal_), std::nullopt);
  EXPECT_EQ(readFile(dir_ / "elsewhere"), "35262*Through" + kEE);
}
// A merged save that fails (here a file-size limit: "Disk full") changes nothing:
// the old file stands, the table is as it was, and the next save merges again,
// with nothing taken in twice.
TEST_F(NotesTest, AFailedMergedSaveChangesNothingAndTheNextOneMerges) {
  std::string got = inChild(
      [&] {
        writeFile(cal_, file({kDentist}));
        NoteStore s;
        s.load(cal_);
        s.store(35261, '*', "Ours", cal_);
        appendTo(cal_, "35260*Theirs" + kEE);
        const std::string before = readFile(cal_);
        rlimit small{16, RLIM_INFINITY};
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0) return std::string("no limit");
        std::string out = quitSave(s, cal_).value_or("saved");
        if (readFile(cal_) != before) out += "|the file changed";
        if (records(s) != std::vector<std::string>{kDentist, "35261*Ours"}) out += "|the table changed";
        rlimit none{RLIM_INFINITY, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &none);
        out += "|" + quitSave(s, cal_).value_or("saved");
        if (readFile(cal_) != file({kDentist, "35260*Theirs", "35261*Ours"})) out += "|not merged: " + readFile(cal_);
        return out;
      },
      /*asNobody=*/false);
  EXPECT_EQ(got, "Disk full|saved");
}


}  // namespace
}  // namespace daylo::core
