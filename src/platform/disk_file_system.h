// The machine's own file system behind core::FileSystem.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/file_system.h"

namespace daylo::platform {

// The machine's own file system. On Linux the mount points come from
// /proc/self/mountinfo (mountPointsFromMountinfo), those that are directories.
class DiskFileSystem : public core::FileSystem {
 public:
  std::string workingDirectory() const override;
  std::vector<std::string> mountPoints() const override;
  core::Result<std::vector<core::DirEntry>> list(const std::string& dir) const override;
  core::Result<core::FileInfo> stat(const std::string& path) const override;
  core::Result<core::OpenFile> openForReading(const std::string& path) const override;
  // Through a temporary file beside the target, fsync and rename (in place where
  // a rename must not be done), as the notes file is written (core::writeWholeFile);
  // a symbolic link that another user planted in /tmp or the like is not followed.
  core::Status writeFile(const std::string& path, std::string_view bytes) const override;

 protected:
  // Where a path of this file system is on the machine.
  virtual std::string hostPath(const std::string& path) const { return path; }
};

// The mount points worth browsing in the text of /proc/self/mountinfo: the root
// first, then by path, each once. Left out: pseudo file systems (proc, sysfs,
// cgroup, devpts...), the network and automount ones whose first access can hang
// (nfs, cifs, autofs, fuse.sshfs...), and tmpfs mounted under /dev, /proc, /sys or
// /run.
std::vector<std::string> mountPointsFromMountinfo(std::string_view text);

}  // namespace daylo::platform
