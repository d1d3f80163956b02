#include "platform/user_shell.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

extern char** environ;

namespace daylo::platform {

namespace {

// The terminal DAYLO runs in, opened for the length of one shell.
class Terminal {
 public:
  Terminal() {
    fd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0 && isatty(STDIN_FILENO)) fd_ = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    // Job control only when it is our controlling terminal and ours to give.
    ownsForeground_ = fd_ >= 0 && tcgetpgrp(fd_) == getpgrp();
  }
  ~Terminal() {
    if (fd_ >= 0) ::close(fd_);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  int fd() const { return fd_; }
  bool ownsForeground() const { return ownsForeground_; }

  // Makes `group` the terminal's foreground process group. From a background group
  // tcsetpgrp raises SIGTTOU, which would stop DAYLO: it is blocked meanwhile.
  void giveTo(pid_t group) const {
    sigset_t ttou, old;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &old);
    while (tcsetpgrp(fd_, group) != 0 && errno == EINTR) {
    }
    sigprocmask(SIG_SETMASK, &old, nullptr);
  }

 private:
  int fd_ = -1;
  bool ownsForeground_ = false;
};

// SIGINT and SIGQUIT ignored for as long as it lives, as system(3) does.
class InterruptsIgnored {
 public:
  InterruptsIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &oldInt_);
    sigaction(SIGQUIT, &ignore, &oldQuit_);
  }
  ~InterruptsIgnored() {
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGQUIT, &oldQuit_, nullptr);
  }
  InterruptsIgnored(const InterruptsIgnored&) = delete;
  InterruptsIgnored& operator=(const InterruptsIgnored&) = delete;

 private:
  struct sigaction oldInt_ {}, oldQuit_ {};
};

// SIGHUP, SIGTERM and SIGCHLD blocked for as long as it lives, and read from a
// signalfd instead: the wait for the shell sees a stop signal the moment it comes,
// with no window between a check and the wait in which it could slip by. The stop
// signals taken in are raised again when it goes, with the old mask back, so that
// their handlers act on them as they would have.
class StopSignalsTaken {
 public:
  StopSignalsTaken() {
    sigemptyset(&set_);
    for (int sig : {SIGHUP, SIGTERM, SIGCHLD}) sigaddset(&set_, sig);
    sigprocmask(SIG_BLOCK, &set_, &old_);
    fd_ = signalfd(-1, &set_, SFD_CLOEXEC | SFD_NONBLOCK);
  }
  ~StopSignalsTaken() {
    if (fd_ >= 0) ::close(fd_);
    sigprocmask(SIG_SETMASK, &old_, nullptr);
    for (int sig : {SIGHUP, SIGTERM})
      if (sigismember(&taken_, sig) == 1) raise(sig);
  }
  StopSignalsTaken(const StopSignalsTaken&) = delete;
  StopSignalsTaken& operator=(const StopSignalsTaken&) = delete;

  // Waits until a signal of the set comes (a child changed state, or a stop
  // signal); true when a stop signal came for the first time.
  bool waitForSignal() {
    bool firstStop = false;
    if (fd_ < 0) {
      // No signalfd: the stop signals wait in the mask, and the wait is a poll.
      ::poll(nullptr, 0, 50);
      return false;
    }
    pollfd p{fd_, POLLIN, 0};
    while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
    signalfd_siginfo info {};
    while (::read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
      int sig = static_cast<int>(info.ssi_signo);
      if (sig != SIGHUP && sig != SIGTERM) continue;
      firstStop = firstStop || !stopped_;
      stopped_ = true;
      sigaddset(&taken_, sig);
    }
    return firstStop;
  }

 private:
  sigset_t set_ {}, old_ {}, taken_ = emptySet();
  int fd_ = -1;
  bool stopped_ = false;

  static sigset_t emptySet() {
    sigset_t s;
    sigemptyset(&s);
    return s;
  }
};

// How the shell is started.
struct SpawnSetup {
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;

  explicit SpawnSetup(const Terminal& tty) {
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_init(&actions);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    // Every signal at its default: DAYLO ignores some (SIGPIPE once it has printed,
    // SIGINT and SIGQUIT now), and ignored signals stay ignored across exec.
    sigset_t all, none;
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setsigmask(&attr, &none);
    if (tty.ownsForeground()) {
      flags |= POSIX_SPAWN_SETPGROUP;
      posix_spawnattr_setpgroup(&attr, 0);
      // The child takes the terminal before it runs the shell, so the shell never
      // finds itself in the background (it would stop itself with SIGTTIN).
      posix_spawn_file_actions_addtcsetpgrp_np(&actions, tty.fd());
    }
    posix_spawnattr_setflags(&attr, flags);
    if (tty.fd() >= 0) {
      for (int target : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        posix_spawn_file_actions_adddup2(&actions, tty.fd(), target);
    }
    // Nothing of DAYLO's beyond the three: not the notes file, its lock, the
    // terminal's other descriptors or a printer connection.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace

std::string chooseShell(const char* shellVariable, const char* loginShell) {
  if (shellVariable != nullptr && *shellVariable != '\0') return shellVariable;
  if (loginShell != nullptr && *loginShell != '\0') return loginShell;
  return "/bin/sh";
}

core::Status UserShell::runInteractiveShell(const std::function<void()>& onStopSignal) {
  const char* variable = std::getenv("SHELL");
  const passwd* account = variable != nullptr && *variable != '\0' ? nullptr : getpwuid(getuid());
  std::string path = chooseShell(variable, account != nullptr ? account->pw_shell : nullptr);
  std::string name = path.substr(path.rfind('/') + 1);  // argv[0]: the shell's own name
  char* argv[] = {name.data(), nullptr};

  Terminal tty;
  SpawnSetup setup(tty);
  InterruptsIgnored interrupts;  // before the shell exists, so no Ctrl+C slips through
  StopSignalsTaken stops;        // likewise for a stop signal
  pid_t pid = 0;
  if (int rc = posix_spawn(&pid, path.c_str(), &setup.actions, &setup.attr, argv, environ); rc != 0) {
    // The child took the terminal before its exec failed: it is ours again.
    if (tty.ownsForeground()) tty.giveTo(getpgrp());
    return core::errorFromErrno(rc);
  }

  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WUNTRACED | WNOHANG);
    if (r < 0 && errno == EINTR) continue;
    if (r == 0) {  // still running: wait for its next change, or a stop signal
      if (stops.waitForSignal() && onStopSignal) onStopSignal();
      continue;
    }
    if (r == pid && WIFSTOPPED(status)) {
      if (tty.ownsForeground()) tty.giveTo(pid);
      kill(tty.ownsForeground() ? -pid : pid, SIGCONT);
      continue;
    }
    break;  // ended, killed, or nothing left to wait for
  }
  if (tty.ownsForeground()) tty.giveTo(getpgrp());
  return {};
}

}  // namespace daylo::platform
