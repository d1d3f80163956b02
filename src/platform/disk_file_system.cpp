#include "platform/disk_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <iterator>
#include <optional>
#include <set>

#include "core/notes_file.h"

namespace daylo::platform {

using core::DirEntry;
using core::FileInfo;
using core::OpenFile;
using core::pathUnder;

namespace {

core::Error lastError(bool directoryMissing = false) {
  return core::errorFromErrno(errno, directoryMissing);
}

FileInfo infoOf(const struct stat& st) {
  FileInfo info;
  info.kind = S_ISREG(st.st_mode)   ? FileInfo::Kind::Regular
              : S_ISDIR(st.st_mode) ? FileInfo::Kind::Directory
                                    : FileInfo::Kind::Other;
  info.size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
  return info;
}

// What refuses a name that is not a regular file: a directory has the system's
// own error, the rest the program's.
core::Error notRegular(FileInfo::Kind kind) {
  return kind == FileInfo::Kind::Directory ? core::errorFromErrno(EISDIR)
                                           : core::Error{core::kNotRegularFile};
}

// A name that is there and no regular file, refused by what it is before anything
// opens it: opening a device can act on it (a watchdog starts, a tape rewinds) and
// opening a FIFO wakes a writer waiting on it.
std::optional<core::Error> notRegularByName(const std::string& host) {
  struct stat st {};
  if (::stat(host.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return notRegular(infoOf(st).kind);
  return std::nullopt;
}

// An fd just opened, checked to be a regular file; closed otherwise.
core::Result<OpenFile> regularFile(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    core::Error e = lastError();
    ::close(fd);
    return e;
  }
  FileInfo info = infoOf(st);
  if (info.kind != FileInfo::Kind::Regular) {
    ::close(fd);
    return notRegular(info.kind);
  }
  return OpenFile(fd, info.size);
}

// A mountinfo field with its octal escapes (\040 for a blank) turned back.
std::string unescape(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() &&
        std::all_of(field.begin() + static_cast<long>(i) + 1, field.begin() + static_cast<long>(i) + 4,
                    [](char c) { return c >= '0' && c <= '7'; })) {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

// Pseudo file systems, and the network and automount ones whose first access can
// hang. A constant table: nothing of it is built when the program starts.
constexpr std::string_view kLeftOut[] = {
    "proc",       "sysfs",      "cgroup",     "cgroup2",     "devpts",     "devtmpfs",
    "mqueue",     "debugfs",    "tracefs",    "securityfs",  "pstore",     "bpf",
    "configfs",   "fusectl",    "hugetlbfs",  "binfmt_misc", "efivarfs",   "selinuxfs",
    "rpc_pipefs", "nsfs",       "autofs",     "nfs",         "nfs4",       "cifs",
    "smb3",       "smbfs",      "ncpfs",      "afs",         "ceph",       "fuse.sshfs",
    "fuse.glusterfs", "fuse.gvfsd-fuse", "fuse.rclone", "fuse.s3fs", "davfs",
};

}  // namespace

// --- mount points -------------------------------------------------------------------

std::vector<std::string> mountPointsFromMountinfo(std::string_view text) {
  std::set<std::string> found;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    // ID PARENT MAJ:MIN ROOT MOUNTPOINT OPTIONS [OPTIONAL...] - FSTYPE SOURCE SUPER
    std::vector<std::string_view> fields;
    while (!line.empty()) {
      size_t sp = line.find(' ');
      if (sp != 0) fields.push_back(line.substr(0, sp));
      line = sp == std::string_view::npos ? std::string_view{} : line.substr(sp + 1);
    }
    auto dash = std::find(fields.begin(), fields.end(), "-");
    if (fields.size() < 5 || dash == fields.end() || dash + 1 == fields.end() ||
        dash - fields.begin() < 6)
      continue;
    std::string point = unescape(fields[4]);
    std::string_view type = *(dash + 1);
    if (!point.starts_with('/') || std::ranges::find(kLeftOut, type) != std::end(kLeftOut))
      continue;
    if (type == "tmpfs" && (pathUnder(point, "/dev") || pathUnder(point, "/proc") ||
                            pathUnder(point, "/sys") || pathUnder(point, "/run")))
      continue;
    found.insert(point);
  }
  std::vector<std::string> out;
  if (found.erase("/")) out.push_back("/");
  out.insert(out.end(), found.begin(), found.end());
  return out;
}

// --- the machine's file system ----------------------------------------------------------

std::string DiskFileSystem::workingDirectory() const {
  std::string buf(PATH_MAX, '\0');
  if (::getcwd(buf.data(), buf.size()) == nullptr || buf[0] != '/') return "/";
  buf.resize(std::char_traits<char>::length(buf.c_str()));
  return buf;
}

std::vector<std::string> DiskFileSystem::mountPoints() const {
  std::string text;
  int fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    OpenFile f(fd, 0);
    for (;;) {
      auto chunk = f.read(65536);
      if (!chunk || chunk->empty()) break;
      text += *chunk;
    }
  }
  std::vector<std::string> out;
  for (const std::string& p : mountPointsFromMountinfo(text)) {
    auto info = stat(p);  // a file bound over a file (/etc/hosts in a container) is no drive
    if (info && info->kind == FileInfo::Kind::Directory) out.push_back(p);
  }
  if (out.empty() || out.front() != "/") out.insert(out.begin(), "/");
  return out;
}

core::Result<std::vector<DirEntry>> DiskFileSystem::list(const std::string& dir) const {
  std::string host = hostPath(dir);
  int fd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return lastError(true);
  DIR* d = ::fdopendir(fd);
  if (!d) {
    core::Error e = lastError();
    ::close(fd);
    return e;
  }
  std::vector<DirEntry> out;
  errno = 0;
  while (dirent* e = ::readdir(d)) {
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    // The entry's own type where the file system gives it; a symbolic link (or an
    // unknown type) is looked at through stat, which follows it.
    bool isDir = e->d_type == DT_DIR;
    if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
      struct stat st {};
      isDir = ::fstatat(::dirfd(d), e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    out.push_back({std::string(name), isDir});
    errno = 0;
  }
  int err = errno;
  ::closedir(d);
  if (err != 0) return core::errorFromErrno(err);
  return out;
}

core::Result<FileInfo> DiskFileSystem::stat(const std::string& path) const {
  struct stat st {};
  if (::stat(hostPath(path).c_str(), &st) != 0) return lastError();
  return infoOf(st);
}

core::Result<OpenFile> DiskFileSystem::openForReading(const std::string& path) const {
  std::string host = hostPath(path);
  if (auto refused = notRegularByName(host)) return *refused;
  int fd = ::open(host.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return lastError();
  return regularFile(fd);
}

core::Status DiskFileSystem::writeFile(const std::string& path, std::string_view bytes) const {
  std::string host = hostPath(path);
  if (auto refused = notRegularByName(host)) return *refused;
  return core::writeWholeFile(host, bytes);
}

}  // namespace daylo::platform
