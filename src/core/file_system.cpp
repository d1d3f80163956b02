/*
 * Implements the owner of an open file descriptor and the path helpers, which work on text alone
 * and never ask the disk. An OpenFile holds its descriptor until it is closed, moved from or
 * destroyed; -1 marks one that holds nothing.
 */
#include "core/file_system.h"

#include <unistd.h>

#include <cerrno>

namespace daylo::core {

// --- OpenFile ---------------------------------------------------------------------

OpenFile::~OpenFile() {
  if (fd_ >= 0) ::close(fd_);
}

OpenFile& OpenFile::operator=(OpenFile&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = o.fd_;
    size_ = o.size_;
    o.fd_ = -1;
  }
  return *this;
}

Result<std::string> OpenFile::read(std::size_t n) {
  if (fd_ < 0) return errorFromErrno(EBADF);
  std::string out(n, '\0');
  std::size_t got = 0;
  while (got < n) {
    ssize_t r = ::read(fd_, out.data() + got, n - got);
    // A signal interrupted the read before any byte came; the same read is tried again.
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return errorFromErrno(errno);
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  out.resize(got);
  return out;
}

Status OpenFile::close() {
  if (fd_ < 0) return {};
  int fd = fd_;
  // Given up before the close, so that the destructor cannot close the number again after a
  // failure, when it may already belong to another file.
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) return errorFromErrno(errno);
  return {};
}

// --- paths ------------------------------------------------------------------------

std::string normalPath(std::string_view path, std::string_view base) {
  std::string whole = path.starts_with('/') ? std::string(path) : std::string(base) + "/" + std::string(path);
  std::vector<std::string_view> parts;
  std::string_view rest = whole;
  while (!rest.empty()) {
    size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // "/a/./b//../c" drops b here and becomes "/a/c".
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out;
  for (std::string_view p : parts) {
    out += '/';
    out += p;
  }
  return out.empty() ? "/" : out;
}

bool pathUnder(std::string_view path, std::string_view dir) {
  // The separator test keeps "/a/bc" from counting as below "/a/b".
  return path == dir || (path.size() > dir.size() && path.starts_with(dir) && path[dir.size()] == '/');
}

std::string joinPath(std::string_view dir, std::string_view name) {
  std::string out(dir);
  if (!out.ends_with('/')) out += '/';
  out += name;
  return out;
}

}  // namespace daylo::core
