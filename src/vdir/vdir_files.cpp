/*
 * Lists, reads, writes and removes the item files of a directory, and checks that the directory
 * can be used at all. A scan collects names first, stats them afterwards and returns them sorted;
 * the leftovers it gathers are the list that removeLeftoverTemporaries takes. Reading is done here
 * with plain system calls, while both write functions hand the bytes to core's writers and convert
 * the stamps that come back. Nothing is remembered between calls, so a caller compares stamps
 * itself to learn what changed.
 */
#include "vdir/vdir_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <system_error>
#include <thread>

namespace daylo::vdir {

namespace {

// Call it straight after the system call that failed: any call in between, even a close, may
// change errno.
core::Error lastError() { return core::errorFromErrno(errno); }

// Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005. Scans, single stats and
// reads all build their stamps here, so the stamps of an untouched file compare equal.
FileStamp stampFrom(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
          static_cast<std::uint64_t>(st.st_ino)};
}

// The length test comes first, so name[0] is never read from an empty name. The ending is matched
// by case: "a.ICS" is no item.
bool isItemName(std::string_view name) {
  return name.size() > 4 && name[0] != '.' && name.ends_with(".ics");
}

bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The file a temporary of the notes writer stands for: ".<base>.<pid>.<n>.tmp"
// gives <base>; anything else "".
std::string temporaryBase(std::string_view name) {
  if (name.size() < 2 || name[0] != '.' || !name.ends_with(".tmp")) return {};
  // Takes off the leading dot and ".tmp": ".a.ics.12.3.tmp" leaves "a.ics.12.3", and the loop then
  // strips "3" and "12" to give "a.ics". For ".tmp" alone the length wraps round to a huge one,
  // which substr cuts to "tmp"; that has no dot and gives "".
  name = name.substr(1, name.size() - 5);
  for (int part = 0; part < 2; ++part) {
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos || !allDigits(name.substr(dot + 1))) return {};
    name = name.substr(0, dot);
  }
  return std::string(name);
}

}  // namespace

core::Result<DirScan> scanItems(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return lastError();
  const int fd = ::dirfd(d);
  DirScan scan;
  std::set<std::string> bases;
  // A listing cut short by a read error is no listing: the items it missed would
  // look removed, and their notes would leave the table.
  for (;;) {
    // readdir returns null both at the end and on an error; only an errno cleared beforehand tells
    // the two apart.
    errno = 0;
    const dirent* e = ::readdir(d);
    if (e == nullptr) {
      if (errno == 0) break;
      // Kept before closedir, which may overwrite errno.
      core::Error failed = lastError();
      ::closedir(d);
      return failed;
    }
    if (isItemName(e->d_name)) {
      // Some file systems report no type, and a link may lead to a regular file, so both are let
      // through here and the stat below decides.
      if (e->d_type == DT_REG || e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) scan.items.push_back({e->d_name, {}});
    } else if (std::string base = temporaryBase(e->d_name); !base.empty()) {
      bases.insert(std::move(base));
    }
  }
  scan.leftovers.assign(bases.begin(), bases.end());
  // Each thread stats its own stretch of the names; one that is not a regular file
  // (any more) keeps an empty name and is dropped after.
  std::vector<DirEntry>& items = scan.items;
  // The threads share the vector without a lock: each touches only the elements of its own
  // stretch, and the vector is not resized until they are joined. Links are followed, so a
  // dangling one is dropped.
  auto statRange = [&items, fd](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      struct stat st {};
      if (::fstatat(fd, items[i].name.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode)) items[i].stamp = stampFrom(st);
      else items[i].name.clear();
    }
  };
  constexpr std::size_t kPerThread = 1024;
  // One thread per started 1024 names, at most 8 and at most one per core (hardware_concurrency
  // may return 0, hence the 1). With 2500 names and enough cores that is 3 threads and a step of
  // 834: 0-834, 834-1668 and 1668-2500, the last end held to the size.
  const std::size_t threads =
      std::min<std::size_t>({8, std::max(1u, std::thread::hardware_concurrency()), items.size() / kPerThread + 1});
  std::vector<std::thread> helpers;
  const std::size_t step = (items.size() + threads - 1) / threads;
  auto stretch = [&](std::size_t t) {
    return std::pair{std::min(items.size(), t * step), std::min(items.size(), (t + 1) * step)};
  };
  try {
    for (std::size_t t = 1; t < threads; ++t) {
      auto [from, to] = stretch(t);
      helpers.emplace_back(statRange, from, to);
    }
  } catch (const std::system_error&) {
    // No more threads to be had: this one does the stretches left.
  }
  for (std::size_t t = 0; t < threads; ++t) {
    // Helper t has stretch t. If 4 were planned and only one helper started, this thread does
    // stretches 0, 2 and 3.
    if (t >= 1 && t <= helpers.size()) continue;
    auto [from, to] = stretch(t);
    statRange(from, to);
  }
  // Joined before the directory is closed and the list is changed, as the helpers use both.
  for (std::thread& h : helpers) h.join();
  ::closedir(d);
  std::erase_if(items, [](const DirEntry& e) { return e.name.empty(); });
  std::sort(items.begin(), items.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return scan;
}

core::Result<FileStamp> stampOf(const std::string& dir, const std::string& name) {
  struct stat st {};
  if (::stat((dir + "/" + name).c_str(), &st) != 0) return lastError();
  return stampFrom(st);
}

core::Result<bool> nameTaken(const std::string& dir, const std::string& name) {
  struct stat st {};
  if (::lstat((dir + "/" + name).c_str(), &st) == 0) return true;
  if (errno == ENOENT) return false;
  return lastError();
}

core::Status directoryUsable(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return lastError();
  ::close(fd);
  // Checked with the effective user's rights; making or renaming a file in the directory needs
  // write and search permission together.
  if (::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return lastError();
  return {};
}

core::Result<ItemBytes> readItem(const std::string& dir, const std::string& name, std::uint64_t limit) {
  // Looked at before it is opened: opening a FIFO wakes a writer waiting on it, and
  // opening a device can act on it. O_NONBLOCK: one put there in between must not
  // hang the start.
  const std::string path = dir + "/" + name;
  struct stat named {};
  if (::stat(path.c_str(), &named) != 0) return lastError();
  if (!S_ISREG(named.st_mode)) return core::Error{core::kNotRegularFile};
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return lastError();
  ItemBytes item;
  struct stat st {};
  core::Status status;
  // Checked again on the open descriptor, since the name may have come to mean another file after
  // the stat above.
  if (::fstat(fd, &st) != 0) status = lastError();
  else if (!S_ISREG(st.st_mode)) status = core::Error{core::kNotRegularFile};
  else if (static_cast<std::uint64_t>(st.st_size) > limit) status = core::Error{core::kOutOfMemory};
  if (status.ok()) {
    // Taken before the bytes are read, so a write that lands during the read leaves the file with
    // a newer stamp than the one returned.
    item.stamp = stampFrom(st);
    item.bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buf[16384];
    for (;;) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        status = lastError();
        break;
      }
      if (n == 0) break;
      item.bytes.append(buf, static_cast<std::size_t>(n));
      // The file may grow after fstat, so the limit is also held against what was really read;
      // exactly `limit` bytes still pass.
      if (item.bytes.size() > limit) {
        status = core::Error{core::kOutOfMemory};
        break;
      }
    }
  }
  ::close(fd);
  if (!status.ok()) return status.error();
  return item;
}

core::Result<FileStamp> writeItem(const std::string& dir, const std::string& name, std::string_view bytes,
                                  core::NotesLock* lock, bool fresh) {
  core::FileStamp written;
  const core::NewFile made = fresh ? core::NewFile::PrivateNew : core::NewFile::Private;
  if (core::Status s = core::writeWholeFile(dir + "/" + name, bytes, lock, &written, made); !s.ok()) return s.error();
  return FileStamp{written.size, written.modified, written.inode};
}

std::vector<core::Result<FileStamp>> writeNewItems(const std::string& dir,
                                                   const std::vector<std::pair<std::string, std::string_view>>& items) {
  std::vector<core::Result<FileStamp>> out;
  out.reserve(items.size());
  for (core::Result<core::FileStamp>& w : core::writeNewFiles(dir, items)) {
    // A failed item keeps its place in the list as an error, so later results do not shift.
    if (w) out.emplace_back(FileStamp{w->size, w->modified, w->inode});
    else out.emplace_back(w.error());
  }
  return out;
}

bool lastRenamedWas(const std::string& dir, const std::string& name) {
  struct stat d {}, f {};
  if (::stat(dir.c_str(), &d) != 0 || ::lstat((dir + "/" + name).c_str(), &f) != 0 || !S_ISREG(f.st_mode)) return false;
  // Rests on the file system giving both the same time at a rename; where it does not, the answer
  // is false. Another item rewritten in place does not move the directory's mtime and so does not
  // show here.
  return d.st_mtim.tv_sec == f.st_ctim.tv_sec && d.st_mtim.tv_nsec == f.st_ctim.tv_nsec;
}

void markTouched(const std::string& dir, const std::string& name) {
  struct stat f {};
  std::string path = dir + "/" + name;
  // Setting the mode the file already has moves its ctime but not its size, mtime or inode, so its
  // FileStamp stays equal. The mask drops the file type bits from st_mode.
  if (::lstat(path.c_str(), &f) == 0 && S_ISREG(f.st_mode)) (void)::chmod(path.c_str(), f.st_mode & 07777);
}

core::Status removeItem(const std::string& dir, const std::string& name) {
  // A symbolic link is itself removed, not the file it leads to.
  if (::unlink((dir + "/" + name).c_str()) != 0 && errno != ENOENT) return lastError();
  return {};
}

void removeLeftoverTemporaries(const std::string& dir, const std::vector<std::string>& leftovers) {
  for (const std::string& base : leftovers) (void)core::removeLeftoverTemporaries(dir + "/" + base);
}

std::string collectionsIn(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return {};
  const int fd = ::dirfd(d);
  std::vector<std::string> subdirs;
  bool items = false;
  // The usual vdir ends at its first name: an item. Only other names are looked at.
  while (const dirent* e = ::readdir(d)) {
    std::string_view name = e->d_name;
    if (name.empty() || name[0] == '.') continue;
    if (isItemName(name)) {
      items = true;
      break;
    }
    struct stat st {};
    if (e->d_type == DT_DIR || (e->d_type == DT_UNKNOWN && ::fstatat(fd, e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode)))
      subdirs.emplace_back(name);
  }
  ::closedir(d);
  // A single item is enough to make it a calendar, whatever directories lie beside it; an empty
  // directory passes as well.
  if (items || subdirs.empty()) return {};
  std::sort(subdirs.begin(), subdirs.end());
  auto holdsItems = [&dir](const std::string& sub) {
    core::Result<DirScan> scan = scanItems(dir + "/" + sub);
    return scan && !scan->items.empty();
  };
  // Subdirectories are scanned in name order only until one holds items; one that cannot be read
  // counts as holding none. If none does, the first name is suggested.
  auto named = std::find_if(subdirs.begin(), subdirs.end(), holdsItems);
  const std::string& one = named != subdirs.end() ? *named : subdirs.front();
  std::string list;
  // At most three names are listed: a, b, c and d give "a, b, c, ...".
  for (std::size_t i = 0; i < subdirs.size() && i < 3; ++i) list += (i ? ", " : "") + core::printable(subdirs[i]);
  if (subdirs.size() > 3) list += ", ...";
  return "daylo: the vdir " + core::printable(dir) + " holds no items but calendars, each a directory of its own (" +
         list + "): name the one for the notes, as in --vdir " + core::printable(dir + "/" + one) + "\n";
}

std::string prepareDirectory(const std::string& dir) {
  const std::string shown = core::printable(dir);
  if (dir.size() > kMaxDirectoryPath)
    return "daylo: the vdir " + shown + " has too long a path (" + std::to_string(dir.size()) +
           " bytes, at most " + std::to_string(kMaxDirectoryPath) + ")\n";
  // Each missing part of the path is made, private to the user like the notes.
  for (std::size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
    std::string part = dir.substr(0, slash);
    if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      return "daylo: the vdir " + shown + " cannot be created: " + std::string(lastError().text()) + "\n";
    }
    if (slash == std::string::npos) break;
  }
  struct stat st {};
  // mkdir's EEXIST is also what a plain file at that path gives, so only this stat tells that a
  // directory is there.
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return "daylo: the vdir " + shown + " is not a directory\n";
  if (::access(dir.c_str(), W_OK | X_OK) != 0)
    return "daylo: the vdir " + shown + " cannot be written: " + std::string(lastError().text()) + "\n";
  return {};
}

}  // namespace daylo::vdir
