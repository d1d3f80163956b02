// Pieces of a test that must run in a process of their own: a fresh libcups, a
// session with its own controlling terminal, signals that must not reach the test
// runner. The child returns a string for the parent to check; a child that runs
// past its limit is killed, so nothing a test does can hang the suite.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>

namespace daylo::test {

struct ChildOutcome {
  std::string output;      // what the body returned
  bool inTime = false;     // ended before its limit
  bool exited = false;     // ended by _exit (not by a signal)
  int signal = 0;          // the signal that ended it, if any
  bool ok() const { return inTime && exited; }
};

inline ChildOutcome runInChild(const std::function<std::string()>& body,
                               std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  ChildOutcome out;
  int p[2];
  if (pipe2(p, O_CLOEXEC) != 0) return out;
  pid_t pid = fork();
  if (pid < 0) return out;
  if (pid == 0) {
    ::close(p[0]);
    std::string s = body();
    for (size_t done = 0; done < s.size();) {
      ssize_t n = ::write(p[1], s.data() + done, s.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    _exit(0);
  }
  ::close(p[1]);
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd fd{p[0], POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
    char buf[4096];
    ssize_t n = ::read(p[0], buf, sizeof buf);
    if (n > 0) {
      out.output.append(buf, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    out.inTime = true;  // the child closed its end: it is ending
    break;
  }
  ::close(p[0]);
  if (!out.inTime) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  out.exited = WIFEXITED(status);
  out.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return out;
}

// A pseudo-terminal whose master the test holds; a child calls becomeControlling()
// to have the slave as its controlling terminal and its standard descriptors.
struct Pty {
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) {
      const char* name = ptsname(master);
      if (name != nullptr) slaveName = name;
    }
  }
  ~Pty() {
    if (master >= 0) ::close(master);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  bool ok() const { return master >= 0 && !slaveName.empty(); }

  // In the child: a new session whose controlling terminal is the slave, which is
  // also descriptors 0, 1 and 2. False when that failed.
  bool becomeControlling() const {
    if (setsid() < 0) return false;
    int fd = ::open(slaveName.c_str(), O_RDWR);  // the first terminal opened: controlling
    if (fd < 0) return false;
    for (int target = 0; target <= 2; ++target)
      if (dup2(fd, target) < 0) return false;
    if (fd > 2) ::close(fd);
    return tcgetpgrp(0) == getpgrp();
  }

  // What the child wrote to the terminal so far (does not wait).
  std::string drain() const {
    std::string s;
    char buf[4096];
    for (;;) {
      pollfd fd{master, POLLIN, 0};
      if (poll(&fd, 1, 0) <= 0 || !(fd.revents & POLLIN)) break;
      ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) break;
      s.append(buf, static_cast<size_t>(n));
    }
    return s;
  }

  int master = -1;
  std::string slaveName;
};

}  // namespace daylo::test
