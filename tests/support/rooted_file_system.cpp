/*
 * Maps the paths tests use to host paths by normalising them and putting the root directory in
 * front.
 */
#include "support/rooted_file_system.h"

#include <utility>

namespace daylo::tk {

using core::normalPath;

RootedFileSystem::RootedFileSystem(std::string root, std::string workingDirectory,
                                   std::vector<std::string> mountPoints)
    : root_(std::move(root)), workingDirectory_(normalPath(workingDirectory)),
      mountPoints_(std::move(mountPoints)) {
  while (root_.size() > 1 && root_.ends_with('/')) root_.pop_back();
}

std::string RootedFileSystem::hostPath(const std::string& path) const {
  std::string inside = normalPath(path);
  // A path that ends in "/" keeps it: "/dir/" names a directory.
  if (path.ends_with('/') && inside != "/") inside += '/';
  // The root has lost its trailing slashes, so with root "/tmp/t/" the path "/a/../b/" becomes
  // "/tmp/t/b/".
  return root_ + inside;
}

}  // namespace daylo::tk
