// What the note store's tests share: a private directory with CAL.DAT in it, file
// helpers, and a child process that may run as user nobody (CI runs as root, who
// may write anywhere, so a permission test needs another user).
#pragma once

#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "child_process.h"
#include "needs_root.h"
#include "core/notes.h"
#include "support/note_entries.h"

namespace daylo::core::test {

namespace fs = std::filesystem;
using daylo::test::entries;
using daylo::test::NoteEntry;
using daylo::test::noteMatchesDay;

inline constexpr uid_t kNobody = 65534;

inline std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A CAL.DAT of `size` bytes without holes in its meaning but with one on disk: the
// note "35260*" (14 July 1996) followed by zero bytes, then its record end.
inline void writeLargeCalDat(const fs::path& p, std::uint64_t size) {
  writeFile(p, "35260*");
  fs::resize_file(p, size - 1);
  std::ofstream(p, std::ios::binary | std::ios::app) << '\xEE';
}

inline std::vector<std::string> records(const NoteStore& s) {
  std::vector<std::string> r;
  for (const auto& e : entries(s)) r.push_back(e.record);
  return r;
}

inline std::set<std::string> filesIn(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// Runs `f` in a forked child (tests/child_process.h), optionally as user nobody and
// under a file-size limit. Returns what `f` returned, or "child failed".
inline std::string inChild(const std::function<std::string()>& f, bool asNobody,
                           rlim_t fileSizeLimit = 0) {
  const std::string failed = "child failed";
  daylo::test::ChildOutcome out = daylo::test::runInChild(
      [&]() -> std::string {
        if (fileSizeLimit != 0) {
          rlimit lim{fileSizeLimit, fileSizeLimit};
          if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) return failed;
        }
        if (asNobody && ::geteuid() == 0) {
          if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
              ::setresuid(kNobody, kNobody, kNobody) != 0)
            return failed;
        }
        return f();
      },
      std::chrono::minutes(2));
  return out.ok() ? out.output : failed;
}

// Runs `f` in a child process with a tmpfs mounted over `dir`, seen by that child
// alone; "skip" when this user may not mount.
inline std::string onTmpfs(const fs::path& dir, const char* options, const std::function<std::string()>& f) {
  return inChild(
      [&]() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0) return "skip";
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return "skip";
        if (::mount("daylo-test", dir.c_str(), "tmpfs", 0, options) != 0) return "skip";
        return f();
      },
      /*asNobody=*/false);
}

// Takes every block left on the file system of `file`, which it makes.
inline void fillDisk(const fs::path& file) {
  const std::string block(4096, 'f');
  FILE* filler = std::fopen(file.c_str(), "w");
  while (filler && std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
  }
  if (filler) std::fclose(filler);
}

class NotesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "daylo-notes-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    fs::permissions(dir_, fs::perms(0755));  // user nobody must reach into it
    cal_ = calDatPath(dir_.string());
  }
  void TearDown() override {
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(dir_, ec))
      if (e.is_directory() && !e.is_symlink()) fs::permissions(e.path(), fs::perms(0755), ec);
    fs::permissions(dir_, fs::perms(0755), ec);
    fs::remove_all(dir_, ec);
  }

  NoteStore loaded(const std::string& bytes) {
    writeFile(cal_, bytes);
    NoteStore s;
    s.load(cal_);
    return s;
  }

  fs::path dir_;
  std::string cal_;
};

}  // namespace daylo::core::test
