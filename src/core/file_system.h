// What the drive, directory and file lists and the windows that read and write
// the user's files see of the file system: listing, stat, the mount points,
// regular files opened for reading, and whole files written. It is injected, so that a test (or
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

namespace daylo::core {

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
  Result<std::string> read(std::size_t n);
  // Closes it, with what the close reported.
  Status close();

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
  virtual Result<std::vector<DirEntry>> list(const std::string& dir) const = 0;
  // What a name is, following symbolic links.
  virtual Result<FileInfo> stat(const std::string& path) const = 0;
  // A regular file for reading.
  virtual Result<OpenFile> openForReading(const std::string& path) const = 0;
  // `bytes` as the whole content of a regular file, created (mode 0666 less the
  // umask) or replaced. A name that is a directory, a FIFO or a device is refused
  // before anything is opened. A failure (a full disk) leaves the old file whole.
  virtual Status writeFile(const std::string& path, std::string_view bytes) const = 0;
};

// `path` made absolute against `base` (itself absolute), with "." and ".." and
// repeated separators taken away lexically; ".." at the root stays at the root.
std::string normalPath(std::string_view path, std::string_view base = "/");

// Whether `path` is `dir` or lies below it ("/" is only under itself, not every path).
bool pathUnder(std::string_view path, std::string_view dir);

// `dir` and `name` with one "/" between them.
std::string joinPath(std::string_view dir, std::string_view name);

}  // namespace daylo::core
