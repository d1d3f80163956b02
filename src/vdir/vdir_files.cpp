#include "vdir/vdir_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>

namespace daylo::vdir {

namespace {

core::Error lastError() { return core::errorFromErrno(errno); }

FileStamp stampFrom(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
          static_cast<std::uint64_t>(st.st_ino)};
}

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
  name = name.substr(1, name.size() - 5);
  for (int part = 0; part < 2; ++part) {
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos || !allDigits(name.substr(dot + 1))) return {};
    name = name.substr(0, dot);
  }
  return std::string(name);
}

}  // namespace

core::Result<std::vector<DirEntry>> scanItems(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return lastError();
  int fd = ::dirfd(d);
  std::vector<DirEntry> out;
  errno = 0;
  while (const dirent* e = ::readdir(d)) {
    if (!isItemName(e->d_name) || (e->d_type != DT_REG && e->d_type != DT_UNKNOWN && e->d_type != DT_LNK))
      continue;
    struct stat st {};
    if (::fstatat(fd, e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    out.push_back({e->d_name, stampFrom(st)});
  }
  ::closedir(d);
  std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return out;
}

core::Result<FileStamp> stampOf(const std::string& dir, const std::string& name) {
  struct stat st {};
  if (::stat((dir + "/" + name).c_str(), &st) != 0) return lastError();
  return stampFrom(st);
}

core::Result<ItemBytes> readItem(const std::string& dir, const std::string& name, std::uint64_t limit) {
  // O_NONBLOCK: a FIFO put in an item's place must not hang the start.
  int fd = ::open((dir + "/" + name).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return lastError();
  ItemBytes item;
  struct stat st {};
  core::Status status;
  if (::fstat(fd, &st) != 0) status = lastError();
  else if (!S_ISREG(st.st_mode)) status = core::Error{core::kNotRegularFile};
  else if (static_cast<std::uint64_t>(st.st_size) > limit) status = core::Error{core::kOutOfMemory};
  if (status) {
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
      if (item.bytes.size() > limit) {
        status = core::Error{core::kOutOfMemory};
        break;
      }
    }
  }
  ::close(fd);
  if (!status) return status.error();
  return item;
}

core::Result<FileStamp> writeItem(const std::string& dir, const std::string& name, std::string_view bytes,
                                  core::NotesLock* lock) {
  if (core::Status s = core::writeNotesFile(dir + "/" + name, bytes, lock); !s) return s.error();
  return stampOf(dir, name);
}

core::Status removeItem(const std::string& dir, const std::string& name) {
  if (::unlink((dir + "/" + name).c_str()) != 0 && errno != ENOENT) return lastError();
  return {};
}

void removeLeftoverTemporaries(const std::string& dir) {
  std::set<std::string> bases;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d))
      if (std::string base = temporaryBase(e->d_name); !base.empty()) bases.insert(base);
    ::closedir(d);
  }
  for (const std::string& base : bases) (void)core::removeLeftoverTemporaries(dir + "/" + base);
}

std::string prepareDirectory(const std::string& dir) {
  const std::string shown = core::printable(dir);
  // Each missing part of the path is made, private to the user like the notes.
  for (std::size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
    std::string part = dir.substr(0, slash);
    if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      return "daylo: the vdir " + shown + " cannot be created: " + std::string(lastError().text()) + "\n";
    }
    if (slash == std::string::npos) break;
  }
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return "daylo: the vdir " + shown + " is not a directory\n";
  if (::access(dir.c_str(), W_OK | X_OK) != 0)
    return "daylo: the vdir " + shown + " cannot be written: " + std::string(lastError().text()) + "\n";
  return {};
}

}  // namespace daylo::vdir
