#include "core/notes_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/notes.h"
#include "core/notes_fixture.h"

namespace daylo::core {
namespace {

namespace fs = std::filesystem;
using namespace test;

const std::string kEE = "\xEE";
const std::string kOld = "35250*Dentist 3pm" + kEE + "35251@Fireworks, and a note long enough that "
                         "a shorter file must be cut" + kEE + "35252*Picnic" + kEE;

struct stat statOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st;
}

void chownTo(const fs::path& p, uid_t uid) { ASSERT_EQ(::lchown(p.c_str(), uid, uid), 0) << p; }

// What a run does to the table: the first note deleted (the file gets shorter) and
// saved as Quit does, then a note added and saved as a signal does.
std::string quitThenSignal(const std::string& path) {
  NoteStore s;
  s.load(path);
  s.store(35250, '*', "", path);
  std::string r = quitSave(s, path).value_or("saved");
  s.store(40000, '@', "Added before the signal", path);
  return r + "|" + signalSave(s, path).value_or("saved");
}

std::string expectedAfterQuitThenSignal() {
  NoteStore s;
  s.parse(kOld);
  s.store(35250, '*', "", "");
  s.store(40000, '@', "Added before the signal", "");
  return s.serialize();
}

// ---- where a rename cannot be done, or must not be ----

TEST_F(NotesTest, SavedInPlaceWhereARenameCannotOrMustNotBeDone) {
  struct Case {
    const char* name;
    // Makes the notes in `d` (a new directory, root's, mode 0755); returns the path
    // the program uses and the final file written.
    std::function<std::pair<std::string, std::string>(const fs::path& d)> make;
  } cases[] = {
      {"a writable file in a directory nobody may write",
       [](const fs::path& d) {
         writeFile(d / "CAL.DAT", kOld);
         chownTo(d / "CAL.DAT", kNobody);
         return std::pair{(d / "CAL.DAT").string(), (d / "CAL.DAT").string()};
       }},
      {"a file with a second hard link",
       [](const fs::path& d) {
         chownTo(d, kNobody);
         writeFile(d / "CAL.DAT", kOld);
         chownTo(d / "CAL.DAT", kNobody);
         fs::create_hard_link(d / "CAL.DAT", d / "backup.dat");
         return std::pair{(d / "CAL.DAT").string(), (d / "CAL.DAT").string()};
       }},
      {"a symbolic link into a directory nobody may write",
       [](const fs::path& d) {
         fs::create_directories(d / "prog");
         fs::create_directories(d / "data");
         chownTo(d / "prog", kNobody);
         writeFile(d / "data" / "notes.dat", kOld);
         chownTo(d / "data" / "notes.dat", kNobody);
         fs::create_symlink("../data/notes.dat", d / "prog" / "CAL.DAT");
         return std::pair{(d / "prog" / "CAL.DAT").string(), (d / "data" / "notes.dat").string()};
       }},
      {"another user's file that nobody may write",
       [](const fs::path& d) {
         chownTo(d, kNobody);
         writeFile(d / "CAL.DAT", kOld);
         fs::permissions(d / "CAL.DAT", fs::perms(0666));
         return std::pair{(d / "CAL.DAT").string(), (d / "CAL.DAT").string()};
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    fs::path d = dir_ / std::to_string(n++);
    fs::create_directory(d);
    // Plain names, not a structured binding: a lambda below captures `path`,
    // which clang refuses for a binding in C++20.
    const auto made = c.make(d);
    const std::string& path = made.first;
    const std::string& target = made.second;
    std::set<std::string> names = filesIn(d);
    struct stat before = statOf(target);

    EXPECT_EQ(inChild([&] { return quitThenSignal(path); }, /*asNobody=*/true), "saved|saved") << c.name;
    EXPECT_EQ(readFile(target), expectedAfterQuitThenSignal()) << c.name;
    struct stat after = statOf(target);
    EXPECT_EQ(after.st_ino, before.st_ino) << c.name;  // the same file, written in place
    EXPECT_EQ(after.st_nlink, before.st_nlink) << c.name;
    EXPECT_EQ(after.st_uid, before.st_uid) << c.name;
    EXPECT_EQ(after.st_mode, before.st_mode) << c.name;
    EXPECT_EQ(filesIn(d), names) << c.name;  // no temporary file left, links in place
    EXPECT_EQ(fs::is_symlink(path), fs::exists(d / "prog")) << c.name;
  }
  EXPECT_EQ(readFile(dir_ / "1" / "backup.dat"), expectedAfterQuitThenSignal());
}

TEST_F(NotesTest, InPlaceOnAFullDiskLeavesTheOldFile) {
  fs::create_directory(dir_ / "prog");
  std::string path = calDatPath((dir_ / "prog").string());
  writeFile(path, kOld);
  chownTo(path, kNobody);
  std::string got = inChild(
      [&] {
        NoteStore s;
        s.load(path);
        s.store(40000, '*', std::string(4000, 'x'), path);
        return quitSave(s, path).value_or("saved");
      },
      /*asNobody=*/true, /*fileSizeLimit=*/1024);
  // The new length is reserved before a byte is written: nothing of the old file is lost.
  EXPECT_EQ(got, "Disk full");
  EXPECT_EQ(readFile(path), kOld);
}

TEST_F(NotesTest, AFileThisUserMayNotWriteIsNotReplaced) {
  struct Case {
    const char* name;
    uid_t owner;
    fs::perms mode;
  } cases[] = {
      {"mode 0444", kNobody, fs::perms(0444)},
      {"another user's file", 0, fs::perms(0644)},
  };
  for (const Case& c : cases) {
    fs::path d = dir_ / c.name;
    fs::create_directory(d);
    chownTo(d, kNobody);  // the directory may be written: a rename would work
    std::string path = (d / "CAL.DAT").string();
    writeFile(path, kOld);
    chownTo(path, c.owner);
    fs::permissions(path, c.mode);
    struct stat before = statOf(path);

    std::string got = inChild(
        [&] {
          NoteStore s;
          s.load(path);
          s.store(40000, '*', "Added", path);
          return quitSave(s, path).value_or("saved");
        },
        /*asNobody=*/true);
    EXPECT_EQ(got, "Permission denied") << c.name;
    EXPECT_EQ(readFile(path), kOld) << c.name;
    struct stat after = statOf(path);
    EXPECT_EQ(after.st_ino, before.st_ino) << c.name;
    EXPECT_EQ(after.st_uid, c.owner) << c.name;
    EXPECT_EQ(fs::status(path).permissions(), c.mode) << c.name;
    EXPECT_EQ(filesIn(d), std::set<std::string>{"CAL.DAT"}) << c.name;
  }
}

// ---- the lock ----

// Whether another process could take the lock on `path` now.
bool lockedElsewhere(const std::string& path) {
  std::string got = inChild(
      [&] {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return std::string("no file");
        bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        return std::string(busy ? "busy" : "free");
      },
      /*asNobody=*/false);
  return got == "busy";
}

TEST_F(NotesTest, ASecondLockOnTheSameNotesIsRefused) {
  writeFile(cal_, kOld);
  fs::create_symlink(cal_, dir_ / "link.dat");
  Result<NotesLock> first = NotesLock::take(cal_);
  ASSERT_TRUE(first);
  for (const std::string& path : {cal_, (dir_ / "link.dat").string()}) {
    Result<NotesLock> second = NotesLock::take(path);
    ASSERT_FALSE(second) << path;
    EXPECT_EQ(second.error().number, kFileAlreadyOpen);
  }
  NotesLock held = std::move(first).value();
  held = NotesLock{};  // let go
  EXPECT_TRUE(NotesLock::take(cal_));
}

TEST_F(NotesTest, TheLockLastsThroughLoadsAndMovesWithASave) {
  writeFile(cal_, kOld);
  NoteStore s;
  s.holdLock(std::move(NotesLock::take(cal_)).value());
  ASSERT_TRUE(s.locked());
  // The loader opens and closes the file: a lock of fcntl or lockf would be gone.
  s.load(cal_);
  EXPECT_TRUE(lockedElsewhere(cal_));
  // A save by rename puts a new file in the place, locked before it got there.
  ino_t oldInode = statOf(cal_).st_ino;
  s.store(40000, '*', "Added", cal_);
  ASSERT_TRUE(s.save(cal_));
  ASSERT_NE(statOf(cal_).st_ino, oldInode);
  EXPECT_TRUE(lockedElsewhere(cal_));
  EXPECT_FALSE(NotesLock::take(cal_));
  s.holdLock(NotesLock{});
  EXPECT_FALSE(lockedElsewhere(cal_));
}

TEST_F(NotesTest, WithoutAFileItsDirectoryIsLockedUntilASaveMakesOne) {
  NoteStore s;
  s.holdLock(std::move(NotesLock::take(cal_)).value());
  EXPECT_EQ(filesIn(dir_), std::set<std::string>{});  // no file made just to be locked
  EXPECT_FALSE(NotesLock::take(cal_));
  EXPECT_FALSE(NotesLock::take((dir_ / "other.dat").string()));  // the directory stands for both

  s.store(35250, '*', "First note", cal_);
  ASSERT_TRUE(s.save(cal_));
  EXPECT_TRUE(lockedElsewhere(cal_));
  EXPECT_FALSE(NotesLock::take(cal_));
  EXPECT_TRUE(NotesLock::take((dir_ / "other.dat").string()));  // the directory is let go
}

TEST_F(NotesTest, AFileOfMode0444IsLocked) {
  writeFile(cal_, kOld);
  chownTo(cal_, kNobody);
  fs::permissions(cal_, fs::perms(0444));
  EXPECT_EQ(inChild([&] { return NotesLock::take(cal_) ? "locked" : "not locked"; }, true), "locked");
}

TEST_F(NotesTest, TheLockNeverLeaksIntoAnotherProgram) {
  writeFile(cal_, kOld);
  Result<NotesLock> lock = NotesLock::take(cal_);
  ASSERT_TRUE(lock);
  int found = 0;
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (fs::read_symlink(e.path(), ec) != fs::path(cal_)) continue;
    ++found;
    int fd = std::stoi(e.path().filename().string());
    EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC) << fd;
  }
  EXPECT_EQ(found, 1);
}

// ---- start-up's claim ----

TEST_F(NotesTest, ASecondCopyIsToldTheNotesAreInUse) {
  writeFile(cal_, kOld);
  NotesClaim first = claimNotes(cal_);
  ASSERT_EQ(first.problem, "");
  ASSERT_TRUE(first.lock.held());
  NotesClaim second = claimNotes(cal_);
  EXPECT_EQ(second.problem, "daylo: the notes in " + cal_ + " are in use by another copy of DAYLO\n");
  EXPECT_FALSE(second.lock.held());
  EXPECT_EQ(readFile(cal_), kOld);
}

TEST_F(NotesTest, AFileFarTooBigToBeNotesIsRefusedAndNeverTouched) {
  struct Case {
    off_t size;
    bool refused;
  } cases[] = {
      {static_cast<off_t>(kMaxNotesFileSize), false},
      {static_cast<off_t>(kMaxNotesFileSize) + 1, true},
      {off_t{4} << 30, true},
  };
  for (const Case& c : cases) {
    // Sparse: the size costs no disk.
    writeFile(cal_, "");
    ASSERT_EQ(::truncate(cal_.c_str(), c.size), 0);
    struct stat before = statOf(cal_);
    NotesClaim claim = claimNotes(cal_);
    EXPECT_EQ(claim.problem.empty(), !c.refused) << c.size;
    EXPECT_EQ(claim.lock.held(), !c.refused) << c.size;
    if (c.refused) {
      EXPECT_EQ(claim.problem, "daylo: " + cal_ + " is too large to be a notes file (" +
                                   std::to_string(c.size) + " bytes, at most 256 MiB); it is left as it is\n");
    }
    struct stat after = statOf(cal_);
    EXPECT_EQ(after.st_size, c.size);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_blocks, before.st_blocks);
  }
  // The loader never reads it either, and nothing is saved over it.
  NoteStore s;
  s.load(cal_);
  EXPECT_EQ(s.count(), 0);
  s.store(35250, '*', "x", cal_);
  EXPECT_EQ(quitSave(s, cal_), "Out of memory");
  EXPECT_EQ(statOf(cal_).st_size, off_t{4} << 30);
  EXPECT_EQ(statOf(cal_).st_blocks, 0);
}

TEST_F(NotesTest, TheTemporaryFilesOfAKilledSaveAreGoneAtTheNextStart) {
  writeFile(cal_, kOld);
  // A save killed in the middle of writing its temporary file: the file-size limit
  // stops the write, and the signal it raises kills the process outright.
  std::string got = inChild(
      [&] {
        struct sigaction kill {};
        kill.sa_handler = [](int) { ::raise(SIGKILL); };
        sigemptyset(&kill.sa_mask);
        ::sigaction(SIGXFSZ, &kill, nullptr);
        NoteStore s;
        s.load(cal_);
        for (Serial d = 30000; d < 30100; ++d) s.store(d, '*', "A note that takes some room", cal_);
        return quitSave(s, cal_).value_or("saved");
      },
      /*asNobody=*/false, /*fileSizeLimit=*/2048);
  EXPECT_EQ(got, "child failed");
  std::set<std::string> left = filesIn(dir_);
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(readFile(cal_), kOld);

  // Names like the temporary files' but not theirs stay.
  const std::vector<std::string> kept = {".CAL.DAT.x.2.tmp", ".CAL.DAT.123.tmp", "CAL.DAT.1.2.tmp",
                                         ".other.1.2.tmp", ".CAL.DAT.1.2.tmp.bak"};
  for (const std::string& name : kept) writeFile(dir_ / name, "keep");
  writeFile(dir_ / ".CAL.DAT.77.88.tmp", "an older leftover");
  fs::create_directory(dir_ / ".CAL.DAT.5.6.tmp");

  NotesClaim claim = claimNotes(cal_);
  ASSERT_EQ(claim.problem, "");
  std::set<std::string> want(kept.begin(), kept.end());
  want.insert({"CAL.DAT", ".CAL.DAT.5.6.tmp"});
  EXPECT_EQ(filesIn(dir_), want);
  EXPECT_EQ(readFile(cal_), kOld);
}

}  // namespace
}  // namespace daylo::core
