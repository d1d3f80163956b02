// A file system for tests, confined to a directory of the machine.
#pragma once

#include <string>
#include <vector>

#include "platform/disk_file_system.h"

namespace daylo::tk {

// A file system confined to one directory of the machine, which it shows as "/":
// every path is made absolute and its ".." taken away before it is joined to the
// root, so no name reaches above it (symbolic links inside are followed as the
// machine follows them: the tests that use it make none that lead out).
class RootedFileSystem : public platform::DiskFileSystem {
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

}  // namespace daylo::tk
