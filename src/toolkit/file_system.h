// What the drive, directory and file lists and the windows that read and write
// the user's files see of the file system: listing, stat, the mount points, and
// regular files opened for reading or writing. It is injected, so that a test (or
// a run that must not reach the real disk) gives a tree confined to a directory.
//
// Paths are absolute, with "/" as the separator. A FIFO, a device or a socket is
// never opened, read or written ("Not a regular file"): a name is looked at with
// stat before it is opened, and every open uses O_NONBLOCK and O_NOCTTY and checks
// the file with fstat, so nothing in a list can hang the program or act on a
// device.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"

namespace daylo::tk {

struct DirEntry {
  std::string name;
  bool directory = false;  // a directory, or a symbolic link to one
  bool operator==(const DirEntry&) const = default;
};

struct FileInfo {
  enum class Kind { Regular, Directory, Other };  // Other: FIFO, device, socket
  Kind kind = Kind::Regular;
  std::uint64_t size = 0;
};

// A regular file open for reading; closed when it goes.
class OpenFile {
 public:
  OpenFile() = default;
  explicit OpenFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  ~OpenFile();
  OpenFile(OpenFile&& o) noexcept : fd_(o.fd_), size_(o.size_) { o.fd_ = -1; }
  OpenFile& operator=(OpenFile&& o) noexcept;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  // Length in bytes when it was opened.
  std::uint64_t size() const { return size_; }
  // Up to `n` bytes from the current position (fewer only at the end).
  core::Result<std::string> read(std::size_t n);
  // Closes it, with what the close reported.
  core::Status close();

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The directory the program was started in.
  virtual std::string workingDirectory() const = 0;
  // The mounted file systems a user may browse, the root first, then by path.
  virtual std::vector<std::string> mountPoints() const = 0;
  // The entries of a directory, "." and ".." left out, in no order.
  virtual core::Result<std::vector<DirEntry>> list(const std::string& dir) const = 0;
  // What a name is, following symbolic links.
  virtual core::Result<FileInfo> stat(const std::string& path) const = 0;
  // A regular file for reading.
  virtual core::Result<OpenFile> openForReading(const std::string& path) const = 0;
  // `bytes` as the whole content of a regular file, created (mode 0666 less the
  // umask) or replaced. A name that is a directory, a FIFO or a device is refused
  // before anything is opened. A failure (a full disk) leaves the old file whole.
  virtual core::Status writeFile(const std::string& path, std::string_view bytes) const = 0;
};

// The machine's own file system. On Linux the mount points come from
// /proc/self/mountinfo (mountPointsFromMountinfo), those that are directories.
class DiskFileSystem : public FileSystem {
 public:
  std::string workingDirectory() const override;
  std::vector<std::string> mountPoints() const override;
  core::Result<std::vector<DirEntry>> list(const std::string& dir) const override;
  core::Result<FileInfo> stat(const std::string& path) const override;
  core::Result<OpenFile> openForReading(const std::string& path) const override;
  // Through a temporary file beside the target, fsync and rename (in place where
  // a rename must not be done), as the notes file is written (core::writeWholeFile);
  // a symbolic link that another user planted in /tmp or the like is not followed.
  core::Status writeFile(const std::string& path, std::string_view bytes) const override;

 protected:
  // Where a path of this file system is on the machine.
  virtual std::string hostPath(const std::string& path) const { return path; }
};

// A file system confined to one directory of the machine, which it shows as "/":
// every path is made absolute and its ".." taken away before it is joined to the
// root, so no name reaches above it (symbolic links inside are followed as the
// machine follows them: the tests that use it make none that lead out).
class RootedFileSystem : public DiskFileSystem {
 public:
  explicit RootedFileSystem(std::string root, std::string workingDirectory = "/",
                            std::vector<std::string> mountPoints = {"/"});
  std::string workingDirectory() const override { return workingDirectory_; }
  std::vector<std::string> mountPoints() const override { return mountPoints_; }

 protected:
  std::string hostPath(const std::string& path) const override;

 private:
  std::string root_;
  std::string workingDirectory_;
  std::vector<std::string> mountPoints_;
};

// The mount points worth browsing in the text of /proc/self/mountinfo: the root
// first, then by path, each once. Left out: pseudo file systems (proc, sysfs,
// cgroup, devpts...), the network and automount ones whose first access can hang
// (nfs, cifs, autofs, fuse.sshfs...), and tmpfs mounted under /dev, /proc, /sys or
// /run.
std::vector<std::string> mountPointsFromMountinfo(std::string_view text);

// `path` made absolute against `base` (itself absolute), with "." and ".." and
// repeated separators taken away lexically; ".." at the root stays at the root.
std::string normalPath(std::string_view path, std::string_view base = "/");

// Whether `path` is `dir` or lies below it ("/" is only under itself, not every path).
bool pathUnder(std::string_view path, std::string_view dir);

// `dir` and `name` with one "/" between them.
std::string joinPath(std::string_view dir, std::string_view name);

}  // namespace daylo::tk
