// The user's shell in DAYLO's terminal, run for real in a pseudo-terminal: which
// shell, what it is given (its own process group in the foreground, the terminal as
// its three descriptors and nothing else, signals at their defaults), and the
// terminal taken back however it ends. The "shell" is this test program itself,
// started with DAYLO_TEST_SHELL set: it writes what it finds and does what it is told.
#include "platform/user_shell.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <string>

#include "child_process.h"

namespace daylo::test {
namespace {

std::string disposition(int sig) {
  struct sigaction sa {};
  sigaction(sig, nullptr, &sa);
  return sa.sa_handler == SIG_IGN ? "ignored" : sa.sa_handler == SIG_DFL ? "default" : "caught";
}

// The shell's side: runs before main() when this program is started as the shell.
// DAYLO_TEST_SHELL is "REPORT_FILE ACTION", ACTION one of exit, kill, stop, signal-daylo.
[[maybe_unused]] const bool kActingAsShell = [] {
  const char* how = getenv("DAYLO_TEST_SHELL");
  if (how == nullptr) return false;
  std::string order = how;
  std::string file = order.substr(0, order.find(' ')), action = order.substr(order.find(' ') + 1);
  std::string fds;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.' && std::stoi(e->d_name) != dirfd(d)) fds += std::string(e->d_name) + " ";
    closedir(d);
  }
  sigset_t blocked;
  sigprocmask(SIG_BLOCK, nullptr, &blocked);
  bool anyBlocked = false;
  for (int s = 1; s < NSIG; ++s) anyBlocked = anyBlocked || sigismember(&blocked, s) == 1;
  char self[PATH_MAX] = {};
  std::ifstream cmdline("/proc/self/cmdline");
  cmdline.getline(self, sizeof self, '\0');
  std::ofstream(file) << "argv0=" << self << " own-group=" << (getpgrp() == getpid())
                      << " foreground=" << (tcgetpgrp(0) == getpgrp()) << " tty=" << isatty(0)
                      << isatty(1) << isatty(2) << " fds=" << fds << "SIGINT=" << disposition(SIGINT)
                      << " SIGPIPE=" << disposition(SIGPIPE) << " blocked=" << anyBlocked;
  if (action == "kill") raise(SIGKILL);
  if (action == "stop") raise(SIGSTOP);  // DAYLO must continue it, or wait for ever
  if (action == "signal-daylo") {
    kill(getppid(), SIGINT);  // a Ctrl+C meant for the shell, or a stray one
    kill(getppid(), SIGQUIT);
  }
  if (action == "stop-daylo") {
    // A shutdown's stop signals; the save they bring must come while this shell
    // still runs (it waits for it, at most five seconds).
    kill(getppid(), SIGTERM);
    kill(getppid(), SIGHUP);
    bool seen = false;
    for (int i = 0; i < 500 && !seen; ++i) {
      seen = access((file + ".saved").c_str(), F_OK) == 0;
      if (!seen) usleep(10000);
    }
    std::ofstream(file + ".seen") << (seen ? "saved while the shell ran" : "not saved while the shell ran");
  }
  _exit(0);
}();

std::string selfPath() {
  char buf[PATH_MAX] = {};
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string{};
}

std::string readAll(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ChooseShell, TheVariableThenTheLoginShellThenBinSh) {
  EXPECT_EQ(platform::chooseShell("/bin/zsh", "/bin/bash"), "/bin/zsh");
  EXPECT_EQ(platform::chooseShell("", "/bin/bash"), "/bin/bash");
  EXPECT_EQ(platform::chooseShell(nullptr, "/bin/bash"), "/bin/bash");
  EXPECT_EQ(platform::chooseShell(nullptr, ""), "/bin/sh");
  EXPECT_EQ(platform::chooseShell(nullptr, nullptr), "/bin/sh");
}

TEST(UserShell, GetsTheTerminalAndNothingElseAndGivesItBackHoweverItEnds) {
  struct Case {
    const char* action;
  };
  const Case cases[] = {{"exit"}, {"kill"}, {"stop"}, {"signal-daylo"}};
  std::string report = ::testing::TempDir() + "daylo-shell-report";
  for (const Case& c : cases) {
    Pty tty;
    ASSERT_TRUE(tty.ok());
    ::unlink(report.c_str());
    ChildOutcome child = runInChild([&] {
      if (!tty.becomeControlling()) return std::string("no terminal");
      // A descriptor of DAYLO's opened carelessly (no close-on-exec) stays DAYLO's.
      int mine = ::open("/dev/null", O_RDONLY);
      if (mine < 0 || dup2(mine, 7) < 0) return std::string("no descriptor");
      signal(SIGPIPE, SIG_IGN);  // as the printer leaves it
      setenv("SHELL", selfPath().c_str(), 1);
      setenv("DAYLO_TEST_SHELL", (report + " " + c.action).c_str(), 1);
      platform::UserShell shell;
      core::Status ran = shell.runInteractiveShell([] {});
      return std::to_string(ran.error().number) + " back=" +
             std::to_string(tcgetpgrp(0) == getpgrp()) + " SIGINT=" + disposition(SIGINT) +
             " SIGQUIT=" + disposition(SIGQUIT);
    });
    ASSERT_TRUE(child.ok()) << c.action << ": ended by signal " << child.signal;
    EXPECT_EQ(child.output, "0 back=1 SIGINT=default SIGQUIT=default") << c.action;
    EXPECT_EQ(readAll(report), "argv0=" + selfPath().substr(selfPath().rfind('/') + 1) +
                                   " own-group=1 foreground=1 tty=111 fds=0 1 2 SIGINT=default"
                                   " SIGPIPE=default blocked=0")
        << c.action;
  }
  ::unlink(report.c_str());
}

volatile sig_atomic_t gStopsActedOn = 0;

// SIGTERM and SIGHUP while the shell runs: the caller is told at once, once, and
// the signals reach their handlers when the shell has ended, not before.
TEST(UserShell, AStopSignalWhileTheShellRunsIsToldAtOnceAndActedOnAfterIt) {
  std::string report = ::testing::TempDir() + "daylo-shell-stop";
  for (const char* name : {"", ".saved", ".seen"}) ::unlink((report + name).c_str());
  Pty tty;
  ASSERT_TRUE(tty.ok());
  ChildOutcome child = runInChild([&] {
    if (!tty.becomeControlling()) return std::string("no terminal");
    struct sigaction count {};
    count.sa_handler = [](int) { gStopsActedOn = gStopsActedOn + 1; };
    sigemptyset(&count.sa_mask);
    sigaction(SIGTERM, &count, nullptr);
    sigaction(SIGHUP, &count, nullptr);
    setenv("SHELL", selfPath().c_str(), 1);
    setenv("DAYLO_TEST_SHELL", (report + " stop-daylo").c_str(), 1);
    int told = 0;
    sig_atomic_t actedWhenTold = -1;
    core::Status ran = platform::UserShell().runInteractiveShell([&] {
      ++told;
      actedWhenTold = gStopsActedOn;
      std::ofstream(report + ".saved") << "saved";
    });
    return std::to_string(ran.error().number) + " told=" + std::to_string(told) +
           " acted-on-when-told=" + std::to_string(actedWhenTold) + " acted-on-after=" +
           std::to_string(gStopsActedOn) + " back=" + std::to_string(tcgetpgrp(0) == getpgrp());
  });
  ASSERT_TRUE(child.ok()) << "ended by signal " << child.signal;
  EXPECT_EQ(child.output, "0 told=1 acted-on-when-told=0 acted-on-after=2 back=1");
  EXPECT_EQ(readAll(report + ".seen"), "saved while the shell ran");
  for (const char* name : {"", ".saved", ".seen"}) ::unlink((report + name).c_str());
}

TEST(UserShell, AShellThatCannotStartIsTheSystemsErrorAtOnce) {
  struct Case {
    const char* what;
    std::string shell;
    int error;
  };
  std::string notExecutable = ::testing::TempDir() + "daylo-not-a-shell";
  std::ofstream(notExecutable) << "plain text\n";
  chmod(notExecutable.c_str(), 0644);
  const Case cases[] = {
      {"no such file", "/nonexistent/sh", 53},
      {"not executable", notExecutable, 70},
  };
  for (const Case& c : cases) {
    Pty tty;
    ASSERT_TRUE(tty.ok());
    ChildOutcome child = runInChild([&] {
      if (!tty.becomeControlling()) return std::string("no terminal");
      setenv("SHELL", c.shell.c_str(), 1);
      core::Status ran = platform::UserShell().runInteractiveShell([] {});
      return std::to_string(ran.error().number) + " back=" + std::to_string(tcgetpgrp(0) == getpgrp());
    });
    ASSERT_TRUE(child.ok()) << c.what;
    EXPECT_EQ(child.output, std::to_string(c.error) + " back=1") << c.what;
  }
  ::unlink(notExecutable.c_str());
}

}  // namespace
}  // namespace daylo::test
