#include "core/notes_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace daylo::core {

namespace {

// errno of the last call, as one of the program's errors.
Error lastError(bool directoryMissing = false) {
  return errorFromErrno(errno, directoryMissing && errno == ENOENT);
}

FileStamp stampFrom(const struct stat& st) {
  constexpr std::int64_t kNs = 1000000000;
  return {true,
          static_cast<std::uint64_t>(st.st_dev),
          static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::uint64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * kNs + st.st_mtim.tv_nsec,
          static_cast<std::int64_t>(st.st_ctim.tv_sec) * kNs + st.st_ctim.tv_nsec};
}

// The stamp of an open file, when it can be had.
void stampOpenFile(int fd, FileStamp* out) {
  struct stat st {};
  if (out && ::fstat(fd, &st) == 0) *out = stampFrom(st);
}

std::string directoryOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Temporary files are named ".<name>.<pid>.<number>.tmp" beside the file <name>.
std::string temporaryName(const std::string& target, long number) {
  auto slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  return dir + "." + baseNameOf(target) + "." + std::to_string(::getpid()) + "." +
         std::to_string(number) + ".tmp";
}

bool isTemporaryOf(std::string_view name, const std::string& base) {
  std::string head = "." + base + ".";
  constexpr std::string_view kTail = ".tmp";
  if (name.size() <= head.size() + kTail.size() || !name.starts_with(head) || !name.ends_with(kTail))
    return false;
  std::string_view middle = name.substr(head.size(), name.size() - head.size() - kTail.size());
  auto dot = middle.find('.');
  auto digits = [](std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  return dot != std::string_view::npos && digits(middle.substr(0, dot)) && digits(middle.substr(dot + 1));
}

// A new, empty file beside `target`, created with the usual mode (0666 less the
// umask): its descriptor, or -1 with errno set. `name` is its path.
int createTemporary(const std::string& target, std::string& name, mode_t mode = 0666) {
  struct timespec ts {};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = temporaryName(target, (ts.tv_nsec + attempt * 7919L) % 1000000000L);
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

Status writeAt(int fd, std::string_view bytes, off_t offset) {
  while (!bytes.empty()) {
    ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return lastError();
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    offset += n;
  }
  return {};
}

}  // namespace

Status writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return lastError();
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

namespace {

// A file-size limit raises SIGXFSZ, which by default ends the process; ignored,
// the write fails with EFBIG instead and the save reports "Disk full".
void ignoreFileSizeSignal() {
  struct sigaction old {};
  if (::sigaction(SIGXFSZ, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) {
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    ::sigaction(SIGXFSZ, &ign, nullptr);
  }
}

// Puts `temp` in the place of `target`, which must not be there: error EEXIST when
// anything is, a symbolic link too (it is not followed).
int renameNoReplace(const std::string& temp, const std::string& target) {
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // A file system without it: a hard link is never made over a name either.
  if (::link(temp.c_str(), target.c_str()) != 0) return -1;
  ::unlink(temp.c_str());
  return 0;
}

// Writes the temporary file and puts it in the target's place.
Status replaceWith(int fd, const std::string& temp, const std::string& target,
                   const struct stat* old, std::string_view bytes, NotesLock* lock, FileStamp* written,
                   bool noReplace = false) {
  if (old) {
    ::fchmod(fd, old->st_mode & 07777);
    if (::geteuid() == 0) (void)!::fchown(fd, old->st_uid, old->st_gid);
  }
  if (Status s = writeAt(fd, bytes, 0); !s.ok()) return s;
  if (::fsync(fd) != 0) return lastError();
  int keep = -1;  // the new file's lock, once it is the notes
  if (lock && lock->held()) {
    if (lock->lockNew(fd) != 0) return lastError();
    keep = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (keep < 0) return lastError();
  }
  if ((noReplace ? renameNoReplace(temp, target) : ::rename(temp.c_str(), target.c_str())) != 0) {
    Status s = lastError();
    if (keep >= 0) ::close(keep);
    return s;
  }
  if (keep >= 0) lock->moveTo(keep);
  stampOpenFile(fd, written);
  // Make the rename itself durable; a failure here no longer risks the old file.
  int dir = ::open(directoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

// The new contents over the old ones in the same file, `oldSize` bytes long. The
// length changes first, in one step: a longer file has its room reserved (so a full
// disk fails before a byte of the old file is overwritten), a shorter one loses its
// old tail at once, durably, so that no record of it can load again whenever the
// writing stops. Only then are the new bytes written over the old ones.
Status overwrite(int fd, off_t oldSize, std::string_view bytes) {
  auto size = static_cast<off_t>(bytes.size());
  if (size > oldSize) {
    int e;
    while ((e = ::posix_fallocate(fd, 0, size)) == EINTR) {
    }
    if (e != 0) return errorFromErrno(e);
  } else if (size < oldSize) {
    if (::ftruncate(fd, size) != 0) return lastError();
    if (::fsync(fd) != 0) return lastError();
  }
  if (Status s = writeAt(fd, bytes, 0); !s.ok()) return s;
  if (::fsync(fd) != 0) return lastError();
  return {};
}

Status writeInPlace(const std::string& target, std::string_view bytes, FileStamp* written) {
  int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return lastError();
  struct stat st {};
  Status s;
  if (::fstat(fd, &st) != 0) s = lastError();
  else if (!S_ISREG(st.st_mode)) s = errorFromErrno(EISDIR);
  else s = overwrite(fd, st.st_size, bytes);
  if (s.ok()) stampOpenFile(fd, written);
  if (::close(fd) != 0 && s.ok()) s = lastError();
  return s;
}

// Whether a symbolic link (`link`, its lstat) found in the directory `dir` may be
// followed. In a sticky directory that everyone may write (/tmp), only a link of
// this user's or of the directory's owner is: anyone could have planted the others,
// to make a save write into a file of the victim's choosing. This is the kernel's
// protected_symlinks rule, kept here whatever the machine's setting.
bool mayFollow(const struct stat& link, const std::string& dir) {
  struct stat d {};
  if (::stat(dir.c_str(), &d) != 0) return true;  // the kernel has the last word then
  bool open = (d.st_mode & S_ISVTX) && (d.st_mode & S_IWOTH);
  return !open || link.st_uid == ::geteuid() || link.st_uid == d.st_uid;
}

// A directory for the notes that another user made or may write: the notes put
// there could be read or replaced by them.
bool othersMayWrite(const struct stat& st) {
  return st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// Follows the symbolic links of `path`, in its directories and at its end, to the
// file they finally name (which need not exist yet), so that a link itself is left
// in place. The parts that are no links are kept as they were written. A link that
// may not be followed gives error 70 "Permission denied".
Result<std::string> finalTarget(std::string path) {
  int hops = 0;
  std::size_t done = 0;  // path[0, done) names no link
  for (;;) {
    std::size_t start = done;
    while (start < path.size() && path[start] == '/') ++start;
    if (start >= path.size()) return path;
    std::size_t end = std::min(path.find('/', start), path.size());
    struct stat st {};
    // A name that is not there (or not to be looked at) ends the walk: what lies
    // beyond is the system's to refuse.
    if (::lstat(path.substr(0, end).c_str(), &st) != 0) return path;
    if (!S_ISLNK(st.st_mode)) {
      done = end;
      continue;
    }
    if (++hops > 40) return errorFromErrno(ELOOP);
    if (!mayFollow(st, start == 0 ? "." : path.substr(0, start))) return errorFromErrno(EACCES);
    std::string link(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 4096, '\0');
    ssize_t n = ::readlink(path.substr(0, end).c_str(), link.data(), link.size());
    if (n < 0) return lastError();
    link.resize(static_cast<std::size_t>(n));
    if (!link.empty() && link[0] == '/') {
      path = link + path.substr(end);
      done = 0;
    } else {
      path = path.substr(0, start) + link + path.substr(end);
      done = start;
    }
  }
}

}  // namespace

// ---- the lock ----

namespace {

// Where the notes file `target` is, as one text that is the same however its path
// was written (relative or whole, through a linked directory, with "." or doubled
// slashes) and whether its directories are there yet: the real path of its nearest
// directory that is there, then the names below it that are not.
std::string placeOf(const std::string& target) {
  std::string dir = directoryOf(target);
  std::string below = baseNameOf(target);
  for (;;) {
    if (char* real = ::realpath(dir.c_str(), nullptr)) {
      std::string place = real;
      std::free(real);
      if (place != "/") place += '/';
      // The names that are not there yet, without empty or "." ones.
      std::size_t from = 0;
      while (from <= below.size()) {
        std::size_t to = std::min(below.find('/', from), below.size());
        std::string_view name(below.data() + from, to - from);
        if (!name.empty() && name != ".") place.append(name).push_back('/');
        from = to + 1;
      }
      if (place.size() > 1) place.pop_back();
      return place;
    }
    if (dir == "/" || dir == ".") return target;  // not even the root: the path as it is
    below = baseNameOf(dir) + "/" + below;
    dir = directoryOf(dir);
  }
}

// A name in the abstract socket namespace that stands for the notes file `target`
// while the file itself cannot be locked (there is none yet, or this user may not
// read it): bound for the whole run, let go by the kernel however the process ends,
// and no file is made for it. It is made of a hash of the file's place (placeOf), so
// that each file has a name of its own, the same for every copy on that file, before
// its directory is made and after. The socket listens, so that another copy can ask
// whose it is (SO_PEERCRED): a name bound by another user, or by a program that does
// not listen, is no copy of this user's and is passed over for the next one. The
// descriptor; -1 with errno EADDRINUSE when a copy of this user's holds it, another
// errno when it cannot be bound; -2 when every name was taken by others.
constexpr int kStandInNames = 8;

// Whether the bound name at `address` is held by a process of this user that
// listens on it (a copy of DAYLO's); false for another user's or a mere bind.
bool heldByThisUser(const sockaddr_un& address, socklen_t size) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return true;  // cannot tell: taken as a copy's, never two copies
  bool mine = true;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), size) == 0) {
    ucred peer {};
    socklen_t len = sizeof peer;
    mine = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.uid == ::geteuid();
  } else {
    // Refused: bound, but nobody listens (no copy does that). A full backlog
    // (EAGAIN) is a listening copy's.
    mine = errno != ECONNREFUSED;
  }
  ::close(fd);
  return mine;
}

int bindStandIn(const std::string& target) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (unsigned char c : placeOf(target)) hash = (hash ^ c) * 1099511628211ull;
  for (int n = 0; n < kStandInNames; ++n) {
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // sun_path[0] stays 0: the abstract namespace.
    int length = n == 0 ? std::snprintf(address.sun_path + 1, sizeof address.sun_path - 1, "daylo-notes/%016llx",
                                        static_cast<unsigned long long>(hash))
                        : std::snprintf(address.sun_path + 1, sizeof address.sun_path - 1, "daylo-notes/%016llx-%d",
                                        static_cast<unsigned long long>(hash), n);
    auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + static_cast<std::size_t>(length));
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), size) == 0 && ::listen(fd, 4) == 0) return fd;
    int e = errno;
    ::close(fd);
    if (e != EADDRINUSE) {
      errno = e;
      return -1;
    }
    if (heldByThisUser(address, size)) {
      errno = EADDRINUSE;
      return -1;
    }
  }
  return -2;
}

// A write lock of the whole open file, of the open file description itself: not
// let go when another descriptor of the file is closed (the loader's, a save's).
int lockWhole(int fd, short type, int command = F_OFD_SETLK) {
  struct flock l {};
  l.l_type = type;
  l.l_whence = SEEK_SET;
  int r;
  while ((r = ::fcntl(fd, command, &l)) != 0 && errno == EINTR) {
  }
  return r;
}

// The kind of lock that keeps `fd`'s file from a write lock of ours (F_WRLCK: a
// copy's), or F_UNLCK.
short conflictingLock(int fd) {
  struct flock l {};
  l.l_type = F_WRLCK;
  l.l_whence = SEEK_SET;
  if (::fcntl(fd, F_OFD_GETLK, &l) != 0) return F_WRLCK;
  return l.l_type;
}

}  // namespace

NotesLock::~NotesLock() {
  if (fd_ >= 0) ::close(fd_);
  if (standIn_ >= 0) ::close(standIn_);
}

NotesLock::NotesLock(NotesLock&& other) noexcept
    : fd_(other.fd_), standIn_(other.standIn_), flocked_(other.flocked_) {
  other.fd_ = other.standIn_ = -1;
}

NotesLock& NotesLock::operator=(NotesLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    if (standIn_ >= 0) ::close(standIn_);
    fd_ = other.fd_;
    standIn_ = other.standIn_;
    flocked_ = other.flocked_;
    other.fd_ = other.standIn_ = -1;
  }
  return *this;
}

void NotesLock::moveTo(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

int NotesLock::lockNew(int fd) const {
  if (flocked_) return ::flock(fd, LOCK_EX | LOCK_NB);
  return lockWhole(fd, F_WRLCK);
}

Result<NotesLock> NotesLock::take(const std::string& path) {
  // A lock of the open file, never a plain fcntl or lockf lock: those go at any
  // close of the file, and the loader and the saves open and close it.
  auto standIn = [](const std::string& target) -> Result<NotesLock> {
    int fd = bindStandIn(target);
    if (fd == -2) return NotesLock{};  // every name another user's: the run goes on
    if (fd < 0) return errno == EADDRINUSE ? Error{kFileAlreadyOpen} : lastError(true);
    return NotesLock(-1, fd);
  };
  for (int attempt = 0; attempt < 100; ++attempt) {
    Result<std::string> target = finalTarget(path);
    if (!target) return target.error();
    struct stat named {};
    bool there = ::stat(target->c_str(), &named) == 0;
    // Looked at before it is opened: opening a FIFO wakes a writer waiting on it,
    // and opening a device can act on it. Only a regular file is opened.
    bool regular = there && S_ISREG(named.st_mode);
    // For writing where this user may, for reading else (a file of mode 0444 is
    // locked too); O_NONBLOCK: a FIFO put in the file's place meanwhile must not
    // hang the start.
    bool writable = true;
    int fd = regular ? ::open(target->c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC) : -1;
    if (regular && fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
      writable = false;
      fd = ::open(target->c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    }
    if (fd < 0) {
      bool absent = !there || (regular && errno == ENOENT);
      if (regular && !absent && errno != EACCES) return lastError();
      Result<NotesLock> lock = standIn(*target);
      // A file that came meanwhile is locked itself.
      if (lock && absent && ::stat(target->c_str(), &named) == 0) continue;
      return lock;
    }
    NotesLock lock(fd, -1, !writable);
    struct stat locked {};
    if (::fstat(fd, &locked) != 0) return lastError();
    if (!S_ISREG(locked.st_mode)) continue;  // put there meanwhile: looked at again
    if (writable) {
      if (lockWhole(fd, F_WRLCK) != 0) {
        if (errno != EAGAIN && errno != EACCES) return lastError();
        // Another copy's write lock; else a read lock that a user who may only read
        // the file took: that keeps no copy out, the stand-in does.
        if (conflictingLock(fd) != F_RDLCK) return Error{kFileAlreadyOpen};
        lock = NotesLock{};
        return standIn(*target);
      }
    } else {
      int r;
      while ((r = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
      }
      if (r != 0) return errno == EWOULDBLOCK ? Error{kFileAlreadyOpen} : lastError();
    }
    // Another copy's save may have put a new file in the place meanwhile: the lock
    // must lie on what the path names now.
    if (::stat(target->c_str(), &named) == 0 && locked.st_dev == named.st_dev &&
        locked.st_ino == named.st_ino)
      return Result<NotesLock>(std::move(lock));
  }
  return Error{kFileAlreadyOpen};  // it kept changing under our hands
}

// ---- writing ----

FileStamp stampOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return stampFrom(st);
}

FileStamp stampOfOpenFile(int fd) {
  FileStamp out;
  stampOpenFile(fd, &out);
  return out;
}

Status writeWholeFile(const std::string& path, std::string_view bytes, NotesLock* lock,
                      FileStamp* written, NewFile made) {
  ignoreFileSizeSignal();
  const mode_t mode = made == NewFile::Usual ? 0666 : 0600;
  if (made == NewFile::PrivateNew) {
    std::string temp;
    int fd = createTemporary(path, temp, mode);
    if (fd < 0) return lastError(true);
    Status s = replaceWith(fd, temp, path, nullptr, bytes, lock, written, true);
    if (::close(fd) != 0 && s.ok()) s = lastError();
    if (!s.ok()) ::unlink(temp.c_str());
    return s;
  }
  Result<std::string> target = finalTarget(path);
  if (!target) return target.error();
  struct stat old {};
  bool exists = ::stat(target->c_str(), &old) == 0;
  if (exists) {
    // Only a file is replaced: a link to a device or a pipe (say /dev/null) is left alone.
    if (!S_ISREG(old.st_mode)) return errorFromErrno(EISDIR);
    // Nor is a file that this user may not write (mode 0444, or another user's).
    if (::faccessat(AT_FDCWD, target->c_str(), W_OK, AT_EACCESS) != 0) return lastError();
    bool othersFile = old.st_uid != ::geteuid() && ::geteuid() != 0;
    if (old.st_nlink > 1 || othersFile) return writeInPlace(*target, bytes, written);
  }
  std::string temp;
  int fd = createTemporary(*target, temp, mode);
  if (fd < 0) {
    // A directory this user may not write, holding a file this user may write.
    if (exists && (errno == EACCES || errno == EPERM)) return writeInPlace(*target, bytes, written);
    return lastError(true);
  }
  Status s = replaceWith(fd, temp, *target, exists ? &old : nullptr, bytes, lock, written);
  if (::close(fd) != 0 && s.ok()) s = lastError();
  if (!s.ok()) ::unlink(temp.c_str());
  return s;
}

std::vector<Result<FileStamp>> writeNewFiles(const std::string& dir,
                                             const std::vector<std::pair<std::string, std::string_view>>& files) {
  ignoreFileSizeSignal();
  std::vector<Result<FileStamp>> out(files.size(), Result<FileStamp>(Error{kOutOfMemory}));
  std::vector<std::string> temps(files.size());
  std::vector<FileStamp> stamps(files.size());
  std::vector<bool> written(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string target = dir + "/" + files[i].first;
    int fd = createTemporary(target, temps[i]);
    if (fd < 0) {
      out[i] = lastError(true);
      continue;
    }
    Status s = writeAt(fd, files[i].second, 0);
    if (s.ok()) stampOpenFile(fd, &stamps[i]);
    if (::close(fd) != 0 && s.ok()) s = lastError();
    if (!s.ok()) {
      ::unlink(temps[i].c_str());
      out[i] = s.error();
      continue;
    }
    written[i] = true;
  }
  // All of them durable before any takes its name. A few files get an fsync
  // each: a syncfs also waits for whatever else the file system holds unwritten.
  constexpr std::size_t kFewFiles = 16;
  int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0 || files.size() < kFewFiles || ::syncfs(dirFd) != 0) {
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (!written[i]) continue;
      int fd = ::open(temps[i].c_str(), O_WRONLY | O_CLOEXEC);
      if (fd >= 0 && ::fsync(fd) == 0) {
        ::close(fd);
        continue;
      }
      out[i] = lastError();
      if (fd >= 0) ::close(fd);
      ::unlink(temps[i].c_str());
      written[i] = false;
    }
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!written[i]) continue;
    const std::string target = dir + "/" + files[i].first;
    int r = ::renameat2(AT_FDCWD, temps[i].c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
    if (r != 0 && errno == EINVAL) {
      // A file system without RENAME_NOREPLACE: a file made meanwhile is looked for first.
      struct stat st {};
      if (::lstat(target.c_str(), &st) == 0) errno = EEXIST;
      else r = ::rename(temps[i].c_str(), target.c_str());
    }
    if (r != 0) {
      out[i] = lastError();
      ::unlink(temps[i].c_str());
      continue;
    }
    out[i] = stamps[i];
  }
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return out;
}

Status makeNotesDirectory(const std::string& path) {
  Result<std::string> target = finalTarget(path);
  if (!target) return target.error();
  const std::string dir = directoryOf(*target);
  // Each missing directory from the top down; one made meanwhile by another is fine.
  for (std::size_t end = 1; end <= dir.size(); ++end) {
    if (end < dir.size() && dir[end] != '/') continue;
    const std::string part = dir.substr(0, end);
    struct stat st {};
    if (::stat(part.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return errorFromErrno(ENOTDIR);
      continue;
    }
    if (errno != ENOENT) return lastError();
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return lastError(true);
  }
  // Made by this user now or before: another user's directory in its place (made in
  // the moment between two steps, in a shared directory) is not written to.
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) return lastError(true);
  if (!S_ISDIR(st.st_mode)) return errorFromErrno(ENOTDIR);
  if (othersMayWrite(st)) return errorFromErrno(EACCES);
  return {};
}

Status removeLeftoverTemporaries(const std::string& path) {
  Result<std::string> target = finalTarget(path);
  if (!target) return target.error();
  const std::string base = baseNameOf(*target);
  DIR* dir = ::opendir(directoryOf(*target).c_str());
  if (dir == nullptr) return lastError(true);
  int dirFd = ::dirfd(dir);
  Status s;
  errno = 0;
  while (const dirent* e = ::readdir(dir)) {
    if (!isTemporaryOf(e->d_name, base)) continue;
    struct stat st {};
    if (::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::unlinkat(dirFd, e->d_name, 0) != 0 && s.ok()) s = lastError();
  }
  ::closedir(dir);
  return s;
}

std::string notesProblem(const std::string& path, bool named) {
  const std::string shown = printable(path);
  Result<std::string> target = finalTarget(path);
  if (!target) return "daylo: the notes file " + shown + " cannot be used: " + std::string(target.error().text()) + "\n";
  // A file the user named holds notes only when it is a regular file, or a name
  // where one can be made: a directory, a device or a FIFO would lose every note at
  // the first save (and a FIFO is never opened, which would wake a writer waiting
  // on it).
  struct stat st {};
  bool there = ::stat(target->c_str(), &st) == 0;
  bool missing = !there && (errno == ENOENT || errno == ENOTDIR);
  if (named && there && !S_ISREG(st.st_mode))
    return "daylo: the notes file " + shown + (S_ISDIR(st.st_mode) ? " is a directory\n" : " is not a regular file\n");
  struct stat dir {};
  if (named && missing && (::stat(directoryOf(*target).c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode)))
    return "daylo: the notes file " + shown + " cannot be made: " + std::string(errorFromErrno(ENOENT, true).text()) + "\n";
  if (there && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > kMaxNotesFileSize)
    return "daylo: " + shown + " is too large to be a notes file (" + std::to_string(st.st_size) +
           " bytes, at most 256 MiB); it is left as it is\n";
  return {};
}

namespace {

// Why no notes file can be made at `target`, which is not there, or ok: the nearest
// directory of its path that is there must be one this user may write and search,
// and no part of the path a file; the directories below it are made at the first
// save (`makeDirectory`), else the file's own directory must be there.
Status whyNotMade(const std::string& target, bool makeDirectory) {
  std::string dir = directoryOf(target);
  for (int depth = 0; depth < 4096; ++depth) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return errorFromErrno(ENOTDIR);
      if (::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return lastError(true);
      return {};
    }
    if (errno != ENOENT) return lastError(true);
    if (!makeDirectory) return errorFromErrno(ENOENT, true);
    if (dir == "/" || dir == ".") break;
    dir = directoryOf(dir);
  }
  return errorFromErrno(ENOENT, true);
}

}  // namespace

NotesClaim claimNotes(const std::string& path, bool named, bool dataPlace) {
  NotesClaim claim;
  claim.problem = notesProblem(path, named);
  if (!claim.problem.empty()) return claim;
  const std::string shown = printable(path);
  // A new file must be one this user can make, whichever rule chose its place: in
  // a directory of another user's, or under a path that is a file, the run's notes
  // would be lost at quit.
  if (Result<std::string> target = finalTarget(path); target) {
    struct stat st {};
    if (::stat(target->c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
      if (Status made = whyNotMade(*target, dataPlace); !made.ok()) {
        claim.problem = "daylo: the notes file " + shown + " cannot be made: " + std::string(made.error().text()) + "\n";
        return claim;
      }
    }
    // The user's own data directory, when it is there, must be the user's alone.
    struct stat dir {};
    if (dataPlace && ::stat(directoryOf(*target).c_str(), &dir) == 0 && S_ISDIR(dir.st_mode) &&
        othersMayWrite(dir)) {
      claim.problem = "daylo: the directory of the notes file " + shown +
                      " belongs to another user or may be written by others; it is not used\n";
      return claim;
    }
  }
  Result<NotesLock> lock = NotesLock::take(path);
  if (!lock) {
    claim.problem = lock.error().number == kFileAlreadyOpen
                        ? "daylo: the notes in " + shown + " are in use by another copy of DAYLO\n"
                        : "daylo: the notes in " + shown + " cannot be locked: " +
                              std::string(lock.error().text()) + "\n";
    return claim;
  }
  claim.lock = std::move(lock).value();
  (void)removeLeftoverTemporaries(path);
  return claim;
}

}  // namespace daylo::core
