// A private directory tree for the tests of the file lists and the file window:
// files, directories, FIFOs and modes made by the test, removed afterwards, and a
// file system confined to it.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/rooted_file_system.h"

namespace daylo::test {

namespace fs = std::filesystem;

class FileTree {
 public:
  FileTree() {
    std::string tmpl = (fs::temp_directory_path() / "daylo-files-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) ADD_FAILURE() << "mkdtemp";
    root_ = tmpl;
    fs::permissions(root_, fs::perms(0755));  // user nobody must reach into it
  }
  ~FileTree() {
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(root_, ec))
      if (e.is_directory() && !e.is_symlink()) fs::permissions(e.path(), fs::perms(0755), ec);
    fs::remove_all(root_, ec);
  }
  FileTree(const FileTree&) = delete;
  FileTree& operator=(const FileTree&) = delete;

  // Where a path of the tree ("/docs/a.txt") is on the machine.
  std::string host(const std::string& path) const { return root_.string() + path; }

  void dir(const std::string& path, fs::perms mode = fs::perms(0755)) {
    fs::create_directories(host(path));
    fs::permissions(host(path), mode);
  }
  void file(const std::string& path, const std::string& bytes) {
    std::ofstream out(host(path), std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  void fifo(const std::string& path) { ASSERT_EQ(::mkfifo(host(path).c_str(), 0666), 0); }
  std::string read(const std::string& path) const {
    std::ifstream in(host(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  bool exists(const std::string& path) const { return fs::exists(host(path)); }

  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

}  // namespace daylo::test
