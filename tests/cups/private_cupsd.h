// A private CUPS scheduler for one test (tests/cups/private_cupsd.sh): started in a
// temporary directory, reached through its own socket, ended and removed with the
// object. It dies with the test runner too (PR_SET_PDEATHSIG).
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#ifndef DAYLO_PRIVATE_CUPSD
#error "DAYLO_PRIVATE_CUPSD names tests/cups/private_cupsd.sh"
#endif

namespace daylo::test {

class PrivateCupsd {
 public:
  // `option`: "" (the test queues), "--no-printers" or "--password".
  explicit PrivateCupsd(std::string option = "") {
    std::string tmpl = (std::filesystem::temp_directory_path() / "daylo-cups-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) return;
    dir_ = tmpl;
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      std::string log = dir_ + "/private_cupsd.log";
      if (std::freopen(log.c_str(), "w", stdout) == nullptr) _exit(127);
      dup2(STDOUT_FILENO, STDERR_FILENO);
      const char* script = DAYLO_PRIVATE_CUPSD;
      if (option.empty())
        execl("/bin/bash", "bash", script, dir_.c_str(), static_cast<char*>(nullptr));
      else
        execl("/bin/bash", "bash", script, dir_.c_str(), option.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // Up as soon as its socket is there: it listens before it serves.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      struct stat st {};
      if (::stat(socket().c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
        up_ = true;
        return;
      }
      if (!running()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ~PrivateCupsd() {
    stop(SIGTERM);
    if (!dir_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(dir_, ec);
    }
  }
  PrivateCupsd(const PrivateCupsd&) = delete;
  PrivateCupsd& operator=(const PrivateCupsd&) = delete;

  bool up() const { return up_; }
  const std::string& dir() const { return dir_; }
  std::string socket() const { return dir_ + "/cups.sock"; }
  pid_t pid() const { return pid_; }
  std::string log() const { return read(dir_ + "/private_cupsd.log") + read(dir_ + "/log/error_log"); }

  // Ends the scheduler now.
  void stop(int sig) {
    if (pid_ <= 0) return;
    kill(pid_, sig);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = 0;
  }

  // The bytes the device received for job `id`, once the job has been printed.
  std::optional<std::string> job(int id, std::chrono::milliseconds wait = std::chrono::seconds(10)) const {
    std::string path = dir_ + "/jobs/job-" + std::to_string(id);
    auto end = std::chrono::steady_clock::now() + wait;
    do {
      if (std::filesystem::exists(path)) return read(path);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < end);
    return std::nullopt;
  }
  bool anyJobPrinted() const {
    std::error_code ec;
    return !std::filesystem::is_empty(dir_ + "/jobs", ec);
  }

  // `lpstat ARGS` against this scheduler, standard output and error.
  std::string lpstat(const std::string& args) const {
    std::string cmd = "CUPS_SERVER='" + socket() + "' HOME='" + dir_ + "' lpstat " + args + " 2>&1";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
      char buf[1024];
      for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
      pclose(p);
    }
    return out;
  }

  // In a child that is to print here: libcups finds this scheduler and nothing of
  // the user's (their lpoptions could name another default).
  void useInThisProcess(const char* lpdest = nullptr) const { useServer(socket(), dir_, lpdest); }
  static void useServer(const std::string& socket, const std::string& home, const char* lpdest) {
    setenv("CUPS_SERVER", socket.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
    unsetenv("PRINTER");
    if (lpdest != nullptr)
      setenv("LPDEST", lpdest, 1);
    else
      unsetenv("LPDEST");
  }

 private:
  bool running() {
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) != 0) pid_ = 0;  // it ended
    return pid_ > 0;
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::string dir_;
  pid_t pid_ = 0;
  bool up_ = false;
};

}  // namespace daylo::test
