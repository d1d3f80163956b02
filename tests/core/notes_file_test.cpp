#include "core/notes_file.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <tuple>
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

// ---- several new files at once ----

// Each file whole under its name with the stamp it has; a file put there meanwhile
// is left as it is and that one fails; one that cannot be made fails alone; no
// temporary file stays.
TEST_F(NotesTest, NewFilesWrittenTogether) {
  // A few files, each synced; and many, synced together.
  for (int more : {0, 40}) {
    const fs::path d = dir_ / ("items" + std::to_string(more));
    fs::create_directory(d);
    writeFile(d / "there.ics", "Another program's");
    const std::string big(70000, 'x');
    std::vector<std::string> names;
    for (int n = 0; n < more; ++n) names.push_back("n" + std::to_string(n) + ".ics");
    std::vector<std::pair<std::string, std::string_view>> files = {
        {"a.ics", "First"}, {"there.ics", "Not over it"}, {"b.ics", big}, {"no/such.ics", "Nowhere"}, {"c.ics", ""}};
    for (const std::string& n : names) files.emplace_back(n, n);
    std::vector<Result<FileStamp>> w = writeNewFiles(d.string(), files);
    ASSERT_EQ(w.size(), files.size());
    std::set<std::string> want = {"there.ics"};
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (i == 1 || i == 3) continue;
      want.insert(files[i].first);
      ASSERT_TRUE(w[i]) << files[i].first;
      const fs::path p = d / files[i].first;
      EXPECT_EQ(readFile(p), files[i].second);
      FileStamp now = stampOf(p.string());
      EXPECT_EQ(std::tie(w[i]->inode, w[i]->size, w[i]->modified), std::tie(now.inode, now.size, now.modified))
          << files[i].first;
    }
    EXPECT_FALSE(w[1]);
    EXPECT_EQ(readFile(d / "there.ics"), "Another program's");
    EXPECT_FALSE(w[3]);
    std::set<std::string> there;
    for (const auto& e : fs::directory_iterator(d)) there.insert(e.path().filename().string());
    EXPECT_EQ(there, want) << "no temporary file stays";
  }
}

// ---- where a rename cannot be done, or must not be ----

TEST_F(NotesTest, SavedInPlaceWhereARenameCannotOrMustNotBeDone) {
  DAYLO_NEEDS_ROOT("to give files to other users and run as user nobody");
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
  DAYLO_NEEDS_ROOT("to give files to other users and run as user nobody");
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
        int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return std::string("no file");
        struct flock l {};
        l.l_type = F_WRLCK;
        bool busy = ::fcntl(fd, F_OFD_SETLK, &l) != 0 && (errno == EAGAIN || errno == EACCES);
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
  ASSERT_TRUE(s.save(cal_).ok());
  ASSERT_NE(statOf(cal_).st_ino, oldInode);
  EXPECT_TRUE(lockedElsewhere(cal_));
  EXPECT_FALSE(NotesLock::take(cal_));
  s.holdLock(NotesLock{});
  EXPECT_FALSE(lockedElsewhere(cal_));
}

TEST_F(NotesTest, WithoutAFileItsNameIsLockedUntilASaveMakesOne) {
  NoteStore s;
  s.holdLock(std::move(NotesLock::take(cal_)).value());
  EXPECT_EQ(filesIn(dir_), std::set<std::string>{});  // no file made just to be locked
  fs::create_symlink(cal_, dir_ / "link.dat");
  fs::create_directory(dir_ / "sub");
  for (const std::string& same : {cal_, (dir_ / "link.dat").string(), (dir_ / "sub/../CAL.DAT").string()}) {
    Result<NotesLock> second = NotesLock::take(same);
    ASSERT_FALSE(second) << same;
    EXPECT_EQ(second.error().number, kFileAlreadyOpen) << same;
  }
  // Another new file of the same directory is another lock, and so is the same name
  // in another directory.
  Result<NotesLock> other = NotesLock::take((dir_ / "other.dat").string());
  EXPECT_TRUE(other);
  EXPECT_TRUE(NotesLock::take((dir_ / "sub/CAL.DAT").string()));
  EXPECT_FALSE(NotesLock::take((dir_ / "other.dat").string()));

  s.store(35250, '*', "First note", cal_);
  ASSERT_TRUE(s.save(cal_).ok());
  EXPECT_TRUE(lockedElsewhere(cal_));
  EXPECT_FALSE(NotesLock::take(cal_));
  s.holdLock(NotesLock{});
  EXPECT_TRUE(NotesLock::take(cal_));  // both let go
  fs::remove(cal_);
  EXPECT_TRUE(NotesLock::take(cal_));
}

// Start-up takes a file named on the command line only when it is a regular file,
// or a name where one can be made; the rest is refused before anything opens it
// (the kernel reports no open of a FIFO).
TEST_F(NotesTest, NotesThatAreNoRegularFileAreRefusedUnopened) {
  fs::create_directory(dir_ / "dir");
  ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0644), 0);
  fs::create_symlink(dir_ / "pipe", dir_ / "to-pipe");
  writeFile(dir_ / "plain", kOld);
  int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, (dir_ / "pipe").c_str(), IN_OPEN), 0);
  struct Case {
    std::string path;
    std::string problem;  // after "daylo: the notes file PATH"
  } cases[] = {
      {(dir_ / "dir").string(), " is a directory\n"},
      {(dir_ / "dir/").string(), " is a directory\n"},
      {"/dev/null", " is not a regular file\n"},
      {"/dev/zero", " is not a regular file\n"},
      {(dir_ / "pipe").string(), " is not a regular file\n"},
      {(dir_ / "to-pipe").string(), " is not a regular file\n"},
      {(dir_ / "missing/notes.dat").string(), " cannot be made: Path not found\n"},
      {(dir_ / "plain/notes.dat").string(), " cannot be made: Path not found\n"},
      {(dir_ / "plain").string(), ""},
      {(dir_ / "new.dat").string(), ""},
  };
  for (const Case& c : cases) {
    NotesClaim claim = claimNotes(c.path, /*named=*/true);
    EXPECT_EQ(claim.problem, c.problem.empty() ? "" : "daylo: the notes file " + c.path + c.problem) << c.path;
    EXPECT_EQ(claim.lock.held(), c.problem.empty()) << c.path;
  }
  // CAL.DAT beside the program, unnamed, is not refused for what it is (a save
  // says what is wrong), but it is not opened either: a name stands for it in the lock.
  for (const char* name : {"pipe", "to-pipe", "dir"}) {
    NotesClaim claim = claimNotes((dir_ / name).string());
    EXPECT_EQ(claim.problem, "") << name;
    EXPECT_TRUE(claim.lock.held()) << name;
    EXPECT_EQ(claimNotes((dir_ / name).string()).problem,
              "daylo: the notes in " + (dir_ / name).string() + " are in use by another copy of DAYLO\n")
        << name;
  }
  alignas(inotify_event) char events[4096];
  EXPECT_LT(::read(watch, events, sizeof events), 0) << "the FIFO was opened";
  ::close(watch);
  EXPECT_EQ(readFile(dir_ / "plain"), kOld);
  EXPECT_FALSE(fs::exists(dir_ / "new.dat"));
}

// A new file where this user cannot make one (a directory of another user's) is
// refused at the start, whether --notes named it or it is CAL.DAT beside the
// program, or every note of the run would be lost at quit; a file that is there and
// the user's own directory are not.
TEST_F(NotesTest, ANamedNewFileWhereNoneCanBeMadeIsRefused) {
  DAYLO_NEEDS_ROOT("to give files to other users and run as user nobody");
  fs::permissions(dir_, fs::perms(0755));
  fs::create_directory(dir_ / "root");  // root's, mode 0755
  fs::create_directory(dir_ / "mine");
  chownTo(dir_ / "mine", kNobody);
  writeFile(dir_ / "root" / "there.dat", kOld);
  chownTo(dir_ / "root" / "there.dat", kNobody);
  struct Case {
    std::string path;
    bool named;
    std::string problem;
  } cases[] = {
      {(dir_ / "root/new.dat").string(), true,
       "daylo: the notes file " + (dir_ / "root/new.dat").string() + " cannot be made: Permission denied\n"},
      {(dir_ / "root/new.dat").string(), false,
       "daylo: the notes file " + (dir_ / "root/new.dat").string() + " cannot be made: Permission denied\n"},
      {(dir_ / "root/there.dat").string(), true, ""},
      {(dir_ / "mine/new.dat").string(), true, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(inChild([&] { return claimNotes(c.path, c.named).problem; }, /*asNobody=*/true), c.problem)
        << c.path << (c.named ? " named" : "");
  EXPECT_EQ(filesIn(dir_ / "mine"), std::set<std::string>{});
}

// In a sticky directory that everyone may write, a symbolic link is followed only
// when it is the writer's own or the directory owner's, whatever the machine's
// protected_symlinks says; a save through another user's link is refused and the
// file it names stays as it was.
TEST_F(NotesTest, NoWritingThroughAnotherUsersLinkInASharedDirectory) {
  DAYLO_NEEDS_ROOT("to plant links of other users");
  const uid_t kPlanter = 4242, kVictim = 4343;
  fs::path shared = dir_ / "shared", open = dir_ / "open";
  fs::create_directory(shared);
  fs::create_directory(open);
  fs::permissions(shared, fs::perms(01777));
  fs::permissions(open, fs::perms(0777));  // not sticky: the rule does not apply
  fs::path victim = dir_ / "victim.txt";
  writeFile(victim, "the victim's own text");
  ASSERT_EQ(::chown(victim.c_str(), kVictim, kVictim), 0);
  fs::create_directory(dir_ / "real");
  struct Case {
    fs::path link;
    fs::path target;
    uid_t owner;
    fs::path written;  // what the path names
    bool refused;
  } cases[] = {
      {shared / "NOTES.TXT", victim, kPlanter, shared / "NOTES.TXT", true},
      {shared / "mine.txt", victim, 0, shared / "mine.txt", false},          // the writer's own
      {shared / "d", dir_ / "real", kPlanter, shared / "d/NOTES.TXT", true}, // a directory on the way
      {open / "NOTES.TXT", victim, kPlanter, open / "NOTES.TXT", false},
  };
  for (const Case& c : cases) {
    fs::create_symlink(c.target, c.link);
    chownTo(c.link, c.owner);
    Status st = writeWholeFile(c.written.string(), "Planted\r\n");
    EXPECT_EQ(st.ok() ? "written" : std::string(st.error().text()), c.refused ? "Permission denied" : "written")
        << c.link;
    EXPECT_TRUE(fs::is_symlink(c.link)) << c.link;
    fs::remove(c.link);
    if (!c.refused) writeFile(victim, "the victim's own text");
  }
  EXPECT_EQ(readFile(victim), "the victim's own text");
  EXPECT_EQ(filesIn(dir_ / "real"), std::set<std::string>{});
  // The directory's owner may link in it as its owner wishes.
  ASSERT_EQ(::chown(shared.c_str(), kPlanter, kPlanter), 0);
  fs::create_symlink(victim, shared / "NOTES.TXT");
  chownTo(shared / "NOTES.TXT", kPlanter);
  EXPECT_TRUE(writeWholeFile((shared / "NOTES.TXT").string(), "By the owner's link").ok());
  EXPECT_EQ(readFile(victim), "By the owner's link");
}

// The user's data directory is checked at the start as a named file is: under a
// path that is a file, under a directory this user may not write (HOME=/nonexistent
// as a user who may not write /), or one of another user's or that others may
// write, no notes could be kept, or others could read or replace them: refused
// before the screen is taken. A missing one under the user's own home is fine.
TEST_F(NotesTest, ADataPlaceWhereNotesCannotBeKeptIsRefusedAtTheStart) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to act as user nobody and to make another user's directory";
  fs::permissions(dir_, fs::perms(0755));
  writeFile(dir_ / "xdg-file", "not a directory");
  fs::create_directories(dir_ / "shared" / "daylo");
  fs::permissions(dir_ / "shared" / "daylo", fs::perms(0777));  // root's, open to all
  fs::create_directories(dir_ / "lax" / "daylo");
  fs::permissions(dir_ / "lax" / "daylo", fs::perms(0777));
  chownTo(dir_ / "lax", kNobody);
  chownTo(dir_ / "lax" / "daylo", kNobody);  // nobody's own, but writable by all
  fs::create_directories(dir_ / "home");
  chownTo(dir_ / "home", kNobody);
  const std::string kNoDir = "daylo: the directory of the notes file ";
  struct Case {
    fs::path path;
    std::string problem;
  } cases[] = {
      {dir_ / "xdg-file" / "daylo" / "CAL.DAT", "cannot be made: Path not found"},
      {fs::path("/nonexistent-home/.local/share/daylo/CAL.DAT"), "cannot be made: Permission denied"},
      {dir_ / "shared" / "daylo" / "CAL.DAT", "belongs to another user or may be written by others; it is not used"},
      {dir_ / "lax" / "daylo" / "CAL.DAT", "belongs to another user or may be written by others; it is not used"},
      {dir_ / "home" / ".local" / "share" / "daylo" / "CAL.DAT", ""},
  };
  for (const Case& c : cases) {
    std::string want;
    if (c.problem.starts_with("cannot"))
      want = "daylo: the notes file " + c.path.string() + " " + c.problem + "\n";
    else if (!c.problem.empty())
      want = kNoDir + c.path.string() + " " + c.problem + "\n";
    EXPECT_EQ(inChild([&] { return claimNotes(c.path.string(), false, /*dataPlace=*/true).problem; },
                      /*asNobody=*/true),
              want)
        << c.path;
  }
  EXPECT_EQ(filesIn(dir_ / "home"), std::set<std::string>{});
  // And a save does not write into another user's directory made meanwhile.
  EXPECT_EQ(inChild(
                [&] {
                  Status s = makeNotesDirectory((dir_ / "shared" / "daylo" / "CAL.DAT").string());
                  return s.ok() ? std::string("made") : std::string(s.error().text());
                },
                true),
            "Permission denied");
}

// The user's data directory: nothing is made at the start; a name made of where the
// file will be stands for the notes, and keeps a second copy off them before the first save
// and after it, when the directories are made (0700 each) and the file is locked.
TEST_F(NotesTest, ADataDirectoryIsMadeAtTheFirstSave) {
  const fs::path data = dir_ / "home" / ".local" / "share" / "daylo";
  const std::string notes = (data / "CAL.DAT").string();
  fs::create_directory(dir_ / "home");
  NotesClaim claim = claimNotes(notes, false, /*dataPlace=*/true);
  ASSERT_EQ(claim.problem, "");
  EXPECT_EQ(filesIn(dir_ / "home"), std::set<std::string>{});
  EXPECT_FALSE(NotesLock::take(notes));  // a second copy is refused
  EXPECT_EQ(claimNotes(notes, false, true).problem,
            "daylo: the notes in " + notes + " are in use by another copy of DAYLO\n");

  NoteStore s;
  s.load(notes);
  s.holdLock(std::move(claim.lock));
  s.makeDirectoryAtSave(true);
  s.store(35250, '*', "First note", notes);
  ASSERT_TRUE(s.save(notes).ok());
  EXPECT_EQ(readFile(notes), "35250*First note\xEE");
  for (const fs::path& d : {data.parent_path().parent_path(), data.parent_path(), data})
    EXPECT_EQ(statOf(d.string()).st_mode & 07777, 0700u) << d;
  EXPECT_TRUE(lockedElsewhere(notes));
  EXPECT_FALSE(NotesLock::take(notes));

  // A directory that is there keeps its mode; a file in a directory's place fails.
  fs::permissions(data, fs::perms(0750));
  ASSERT_TRUE(makeNotesDirectory(notes).ok());
  EXPECT_EQ(statOf(data.string()).st_mode & 07777, 0750u);
  writeFile(dir_ / "plain", "x");
  EXPECT_FALSE(makeNotesDirectory((dir_ / "plain" / "daylo" / "CAL.DAT").string()).ok());
}

// While there is no file yet, two copies on it are still refused whichever way each
// was told of it: the packaged copy's own place (its directory perhaps not made yet),
// --notes with the same path, through a linked directory, written otherwise, or
// relative to the directory a copy started in; in either order.
TEST_F(NotesTest, OneNewFileIsOneLockHoweverItsPathIsGiven) {
  const fs::path home = dir_ / "home";
  const fs::path data = home / ".local" / "share" / "daylo";
  const std::string own = (data / "CAL.DAT").string();
  fs::create_directory(home);
  struct Way {
    std::string path;
    bool named;
  };
  const Way packaged{own, false};
  const std::vector<Way> named = {
      {own, true},
      {(dir_ / "alias" / "CAL.DAT").string(), true},
      {(data / "." / "CAL.DAT").string(), true},
      {(home / ".local/share//daylo/CAL.DAT").string(), true},
  };
  auto refused = [](const Way& w) {
    return claimNotes(w.path, w.named).problem ==
           "daylo: the notes in " + printable(w.path) + " are in use by another copy of DAYLO\n";
  };
  {
    // The packaged copy started before its directory was there.
    NotesClaim held = claimNotes(own, false, /*dataPlace=*/true);
    ASSERT_EQ(held.problem, "");
    fs::create_directories(data);
    fs::create_directory_symlink(data, dir_ / "alias");
    for (const Way& w : named) EXPECT_TRUE(refused(w)) << w.path;
  }
  std::vector<Way> ways = named;
  ways.push_back(packaged);
  for (const Way& first : ways)
    for (const Way& second : ways) {
      NotesClaim held = claimNotes(first.path, first.named);
      ASSERT_EQ(held.problem, "") << first.path;
      EXPECT_TRUE(refused(second)) << first.path << " then " << second.path;
      EXPECT_EQ(inChild(
                    [&] {
                      if (::chdir(data.c_str()) != 0) return std::string("no directory");
                      return claimNotes("CAL.DAT", true).problem;
                    },
                    false),
                "daylo: the notes in CAL.DAT are in use by another copy of DAYLO\n")
          << first.path;
    }
  EXPECT_EQ(filesIn(data), std::set<std::string>{});
}

// Runs `hold` as user nobody in a child that keeps what it took until the returned
// function is called (which then waits for the child): "" when it holds, else why not.
std::function<void()> heldByNobody(const std::function<bool()>& hold, std::string& why) {
  int ready[2], done[2];
  if (::pipe(ready) != 0 || ::pipe(done) != 0) {
    why = "no pipe";
    return [] {};
  }
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[0]);
    ::close(done[1]);
    bool ok = ::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, kNobody) == 0 &&
              ::setresuid(kNobody, kNobody, kNobody) == 0 && hold();
    char c = ok ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    (void)!::read(done[0], &c, 1);  // until the parent is done
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(done[0]);
  char c = 'n';
  if (::read(ready[0], &c, 1) != 1 || c != 'y') why = "nobody could not take it";
  ::close(ready[0]);
  return [pid, fd = done[1]] {
    ::close(fd);
    ::waitpid(pid, nullptr, 0);
  };
}

// The abstract socket names bound now whose text begins with `prefix`.
std::set<std::string> boundNames(const std::string& prefix) {
  std::set<std::string> names;
  std::ifstream in("/proc/net/unix");
  for (std::string line; std::getline(in, line);)
    if (std::size_t at = line.find(" @" + prefix); at != std::string::npos) names.insert(line.substr(at + 2));
  return names;
}

// No other user can keep this user's copy from running: a user who may read the
// notes (0644) takes every lock a reader can (a read lock of the open file, a
// flock), or binds the name that stands for a notes file not made yet, as a copy of
// DAYLO's or a mere bind: this user's first copy still runs, and its second copy
// is still refused.
TEST_F(NotesTest, NoOtherUserCanKeepTheNotesFromBeingLocked) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to act as user nobody";
  writeFile(cal_, kOld);
  fs::permissions(cal_, fs::perms(0644));
  auto firstThenSecond = [&](const std::string& path, const std::string& what) {
    Result<NotesLock> first = NotesLock::take(path);
    ASSERT_TRUE(first) << what << ": " << first.error().text();
    EXPECT_TRUE(first->held()) << what;
    Result<NotesLock> second = NotesLock::take(path);
    ASSERT_FALSE(second) << what;
    EXPECT_EQ(second.error().number, kFileAlreadyOpen) << what;
  };

  std::string why;
  std::function<void()> release = heldByNobody(
      [&] {
        int fd = ::open(cal_.c_str(), O_RDONLY | O_CLOEXEC);
        struct flock l {};
        l.l_type = F_RDLCK;
        return fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &l) == 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
      },
      why);
  EXPECT_EQ(why, "");
  firstThenSecond(cal_, "the file read-locked by nobody");
  release();

  // A notes file not made yet, in a directory nobody may look into.
  const std::string fresh = (dir_ / "NEW.DAT").string();
  std::set<std::string> before = boundNames("daylo-notes/");
  std::string name;
  {
    Result<NotesLock> probe = NotesLock::take(fresh);
    ASSERT_TRUE(probe);
    std::set<std::string> now = boundNames("daylo-notes/");
    for (const std::string& n : now)
      if (!before.count(n)) name = n;
  }
  ASSERT_NE(name, "");
  release = heldByNobody([&] { return NotesLock::take(fresh) && true; }, why);
  EXPECT_EQ(why, "");
  firstThenSecond(fresh, "the stand-in held by nobody's copy");
  release();
  release = heldByNobody(
      [&] {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + 1, name.data(), name.size());
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        return fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), size) == 0;
      },
      why);
  EXPECT_EQ(why, "");
  firstThenSecond(fresh, "the stand-in's name bound by nobody");
  release();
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
