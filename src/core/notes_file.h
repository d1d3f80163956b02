// The notes file on disk: writing it so that a failure leaves the old file as it
// was, and the lock that keeps a second copy of the program off the same notes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/errors.h"

namespace daylo::core {

// A notes file larger than this is refused at start-up and never read: even one
// note on every day of the calendar takes a few megabytes.
inline constexpr std::uint64_t kMaxNotesFileSize = std::uint64_t{256} << 20;

// An advisory lock on the notes, held for the whole run. It lies on the notes
// file's final target: a write lock of the open file (F_OFD_SETLK), which only a
// user who may write the file can take, so that a user who may only read it never
// keeps the owner's copy from running (flock where this user may only read it too,
// a file of mode 0444). While there is no file yet (or one this user may not read,
// or no regular file, or one that another user holds a read lock on) a name bound
// in the abstract socket namespace, made of where the file is, stands for it, so
// that no file is made just to be locked, two copies on two new files of one
// directory both run, and two on one new file never do, however each was given its
// path. Any user may bind such a name: one bound by another user is passed over for
// the next of a few, and when every one is taken so, the run goes on without the
// stand-in. The descriptors are close-on-exec: a shell or a print job never
// inherits them.
class NotesLock {
 public:
  NotesLock() = default;
  ~NotesLock();
  NotesLock(NotesLock&& other) noexcept;
  NotesLock& operator=(NotesLock&& other) noexcept;
  NotesLock(const NotesLock&) = delete;
  NotesLock& operator=(const NotesLock&) = delete;

  // Takes the lock for the notes at `path`. Error 55 "File already open" when
  // another process holds it. Only a regular file is opened (a FIFO or a device in
  // its place is not: the stand-in name is bound for it). The file's directory
  // need not be there yet (the user's data directory is made at the first save).
  static Result<NotesLock> take(const std::string& path);

  bool held() const { return fd_ >= 0 || standIn_ >= 0; }

  // A save put a new file in the notes' place, already locked through `fd`: the
  // lock now lies on it, and the old one is let go.
  void moveTo(int fd);
  // Locks `fd`, a new file about to take the notes' place (open for writing), as
  // this lock lies on the notes: 0, or -1 with errno set.
  int lockNew(int fd) const;

 private:
  NotesLock(int fd, int standIn, bool shared = false) : fd_(fd), standIn_(standIn), flocked_(shared) {}
  int fd_ = -1;       // the file, locked
  int standIn_ = -1;  // the bound name, while there was no file to lock
  bool flocked_ = false;  // fd_ holds a flock (a file this user may only read)
};

// What a file was when the program last read or wrote it, enough to tell that
// another program has changed it since: its identity, size and times (the change
// time too, which no program can set back). `exists` false for no file.
struct FileStamp {
  bool exists = false;
  std::uint64_t device = 0, inode = 0, size = 0;
  std::int64_t modified = 0, changed = 0;  // nanoseconds since the epoch
  bool operator==(const FileStamp&) const = default;
};

// The stamp of the file at `path` now (links followed); no file gives exists false.
FileStamp stampOf(const std::string& path);
// The stamp of an open file.
FileStamp stampOfOpenFile(int fd);

// Writes `bytes` as the whole content of the file at `path` (through symbolic
// links: their final target is written, the links stay; a link that another user
// planted in a sticky directory that everyone may write, such as /tmp, is not
// followed: error 70 "Permission denied"). Only a regular file is
// ever written, and only one that this user may write (else error 70 "Permission
// denied" and the file stays as it is).
//
// The usual way: a temporary file beside the target, written, fsynced, renamed over
// it; on any failure the old file is untouched. The temporary file gets the old
// file's permission bits. When `lock` holds the notes' lock, the new file is locked
// before the rename, so the lock moves with the contents.
//
// In place, where a rename would do harm or cannot be done: the target has more
// than one hard link (a rename would break them), belongs to another user (a rename
// would change its owner), or its directory may not be written (no temporary file
// can be made). The length changes first: a longer file has the new length
// reserved, so a full disk fails before a byte of the old file is overwritten; a
// shorter one is cut to the new length (and that made durable) before a byte is
// written, so that no record of the old tail can come back after a crash or a kill
// while the new bytes are written.
//
// A file-size limit gives error 61 rather than SIGXFSZ ending the process. When
// `written` is given, it gets the stamp of the file as written.
//
// `made` says what a file that is not there yet becomes: one of the usual mode
// (0666 less the umask), one only this user may read (0600: notes), or a new
// private file that must not be there at all: then nothing at the name is
// followed or replaced, whatever it is (a link planted there, dangling or not),
// and such a name gives error 58 "File already exists".
enum class NewFile { Usual, Private, PrivateNew };
Status writeWholeFile(const std::string& path, std::string_view bytes, NotesLock* lock = nullptr,
                      FileStamp* written = nullptr, NewFile made = NewFile::Usual);

// All of `bytes` to a descriptor that need not be seekable (a pipe, a terminal):
// the error when that fails (a full disk, a closed pipe).
Status writeAll(int fd, std::string_view bytes);

// Several new files of the directory `dir` at once (`files`: each name, made of
// no slash, and its bytes), as many writeWholeFile calls would make them but with
// two waits for the disk in all rather than two for each file: every file goes
// to a temporary file beside it, all of those are made durable together (one
// syncfs of their file system; an fsync each for a few files, or where that
// fails), then each is
// renamed into place, never over a file that is there meanwhile (that one fails), and
// the directory is synced once. A kill at any moment leaves each file missing or
// whole, and temporaries that removeLeftoverTemporaries takes away. The outcome
// of each file, in the order given: the stamp of the file as written, or why not.
std::vector<Result<FileStamp>> writeNewFiles(const std::string& dir,
                                             const std::vector<std::pair<std::string, std::string_view>>& files);

// Makes the directory of the notes at `path` and its missing parents, each with
// mode 0700 (private, as the user's data directory is); nothing when it is there.
Status makeNotesDirectory(const std::string& path);

// The temporary files that saves of the notes at `path` left beside its final
// target when they were killed before their rename. Only to be removed while the
// lock is held.
Status removeLeftoverTemporaries(const std::string& path);

// What start-up does with the notes file before it takes the screen: the lock for
// the whole run, the size check, and the leftovers of killed saves removed. A file
// the user `named` (--notes) must be a regular file or a name where one can be made
// (its directory there); anything else is refused unopened.
// The checks of claimNotes without the lock, for a reader that takes none: empty
// when the notes at `path` may be read, else the line for standard error.
std::string notesProblem(const std::string& path, bool named = false);

struct NotesClaim {
  NotesLock lock;
  std::string problem;  // empty when the program may run; else the line for standard error
};
// `dataPlace`: the notes live in the user's data directory, made at the first save
// when missing; when it is there, it must be the user's and writable by no one else.
NotesClaim claimNotes(const std::string& path, bool named = false, bool dataPlace = false);

}  // namespace daylo::core
