// Compiled for speed (-O2): every frame goes to the terminal through here.

#include "terminal/terminal_backend.h"

#include "toolkit/text_layout.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include "terminal/terminal_description.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

namespace daylo::tk {

namespace {

// What the signal handlers need, and nothing else: they may only touch these. Set
// while a TerminalBackend exists, -1 / empty otherwise.
int gWakeFd = -1;          // write end of the self-pipe
int gTtyFd = -1;           // the terminal, for the fatal-signal reset
termios gSavedModes{};     // the terminal's modes before the program took it
char gResetBytes[256];     // precomputed: leave the alternate screen, modes off
std::size_t gResetLength = 0;

// SIGQUIT stops the program as SIGINT does (the notes are saved, the terminal restored;
// both are passed over while a shell has the terminal).
constexpr int kSignals[] = {SIGHUP, SIGTERM, SIGQUIT, SIGINT, SIGWINCH, SIGTSTP, SIGCONT};
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGXCPU};
struct sigaction gOldActions[NSIG];

// Wake-up bytes in the self-pipe.
constexpr char kWakeTerminate = 'T', kWakeInterrupt = 'I', kWakeResize = 'W', kWakeStop = 'S',
               kWakeContinue = 'C';

void onSignal(int sig) {
  int saved = errno;
  char c = sig == SIGWINCH ? kWakeResize
           : sig == SIGTSTP ? kWakeStop
           : sig == SIGCONT ? kWakeContinue
           : sig == SIGINT || sig == SIGQUIT ? kWakeInterrupt
                            : kWakeTerminate;
  if (gWakeFd >= 0) {
    ssize_t n = write(gWakeFd, &c, 1);
    (void)n;
  }
  errno = saved;
}

void onFatalSignal(int sig) {
  // Async-signal-safe only: write(2) and tcsetattr(3).
  if (gTtyFd >= 0) {
    ssize_t n = write(gTtyFd, gResetBytes, gResetLength);
    (void)n;
    tcsetattr(gTtyFd, TCSANOW, &gSavedModes);
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

// A terminfo string, or empty (absent or cancelled).
std::string capability(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return s;
}

// Terminfo padding ($<5>) means nothing to a terminal written to directly.
std::string withoutPadding(std::string s) {
  for (std::size_t p; (p = s.find("$<")) != std::string::npos;) {
    std::size_t e = s.find('>', p);
    if (e == std::string::npos) break;
    s.erase(p, e - p + 1);
  }
  return s;
}

// A parameterless terminfo string as it is sent: without padding.
std::string plainCapability(const char* name) { return withoutPadding(capability(name)); }

bool flag(const char* name) { return tigetflag(name) > 0; }

// A parameterised terminfo string with its parameters filled in, without padding.
std::string expanded(const std::string& cap, int a, int b = 0) {
  char* s = tiparm(cap.c_str(), a, b);
  return s ? withoutPadding(s) : std::string();
}

std::string decimal(int n) {
  char buf[12];
  int len = std::snprintf(buf, sizeof buf, "%d", n);
  return std::string(buf, static_cast<std::size_t>(len));
}

void writeAll(int fd, std::string_view s) {
  while (!s.empty()) {
    ssize_t n = write(fd, s.data(), s.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    s.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Mouse reporting (all kinds) and bracketed paste off.
constexpr std::string_view kModesOff = "\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1006l\x1b[?2004l";

}  // namespace

core::Result<std::unique_ptr<TerminalBackend>> TerminalBackend::open(TerminalOptions options,
                                                                    std::string* why) {
  std::unique_ptr<TerminalBackend> b;
  std::optional<Failure> failed;
  if (gWakeFd >= 0) {
    failed = Failure{core::Error{core::kDeviceUnavailable}, "the terminal is taken already"};
  } else {
    b.reset(new TerminalBackend());
    b->mouseWanted_ = options.mouse;
    failed = b->start();
  }
  if (!failed) return b;
  if (why) *why = failed->why;
  return failed->error;
}

std::optional<TerminalBackend::Failure> TerminalBackend::start() {
  // The system's text for what went wrong with the last call.
  auto systemFailure = [] {
    core::Error e = core::errorFromErrno(errno);
    return Failure{e, std::string(e.text())};
  };
  // ncursesw needs a UTF-8 character type to draw the box glyphs.
  const char* current = std::setlocale(LC_ALL, nullptr);
  if (current == nullptr || std::strcmp(current, "C") == 0 || std::strcmp(current, "POSIX") == 0)
    std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");

  // Everything that can refuse the terminal is asked before a byte is written to it.
  if (std::getenv("TERM") == nullptr || *std::getenv("TERM") == '\0')
    return Failure{core::Error{core::kDeviceUnavailable}, "TERM is not set"};
  fd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) {
    bool outOfFiles = errno == EMFILE || errno == ENFILE;
    if (isatty(STDIN_FILENO)) fd_ = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    outOfFiles = outOfFiles || (fd_ < 0 && (errno == EMFILE || errno == ENFILE));
    if (fd_ < 0 && outOfFiles) {
      errno = EMFILE;
      return systemFailure();
    }
    if (fd_ < 0)
      return Failure{core::Error{core::kDeviceUnavailable},
                     "Device unavailable: DAYLO runs in a terminal."};
  }
  // Drawn on the terminal while the input or the output goes elsewhere, the
  // calendar would be typed into blind or leave its drawing in a file.
  if (!isatty(STDIN_FILENO))
    return Failure{core::Error{core::kDeviceUnavailable}, "standard input is not a terminal"};
  if (!isatty(STDOUT_FILENO))
    return Failure{core::Error{core::kDeviceUnavailable}, "standard output is not a terminal"};
  if (std::string problem = terminalTypeProblem(fd_); !problem.empty())
    return Failure{core::Error{core::kDeviceUnavailable}, std::move(problem)};
  if (tcgetattr(fd_, &gSavedModes) != 0) return systemFailure();
  modesSaved_ = true;
  if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) return systemFailure();

  // Handlers go in before newterm, so ncurses installs none of its own.
  gWakeFd = wake_[1];
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: poll() must see EINTR
  for (int sig : kSignals) sigaction(sig, &sa, &gOldActions[sig]);

  int outFd = fcntl(fd_, F_DUPFD_CLOEXEC, 0), inFd = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  FILE* out = outFd >= 0 ? fdopen(outFd, "w") : nullptr;
  FILE* in = inFd >= 0 ? fdopen(inFd, "r") : nullptr;
  out_ = out;
  in_ = in;
  if (out == nullptr || in == nullptr) return systemFailure();
  scr_ = newterm(nullptr, out, in);
  if (scr_ == nullptr)
    return Failure{core::Error{core::kDeviceUnavailable},
                   "unknown terminal type '" + core::printable(std::getenv("TERM")) + "'"};
  set_term(scr_);
  started_ = true;

  raw();
  noecho();
  nonl();
  keypad(stdscr, FALSE);  // the decoder reads the raw bytes
  intrflush(stdscr, FALSE);
  typeahead(-1);  // ncurses never reads the input; it must not hold output back for it
  if (has_colors()) {
    int n = tigetnum("colors");
    colors_ = n >= 16 ? 16 : n >= 8 ? 8 : 0;
  }
  mouseinterval(0);
  if (mouseWanted_) {
    mousemask(ALL_MOUSE_EVENTS, nullptr);
    mouse_ = has_mouse();
  }
  addKeysFromTerminfo();

  std::string reset = std::string(kModesOff) + "\x1b[0m" + plainCapability("rmcup") +
                      plainCapability("cnorm");
  gResetLength = std::min(reset.size(), sizeof gResetBytes);
  std::memcpy(gResetBytes, reset.data(), gResetLength);
  gTtyFd = fd_;
  struct sigaction fatal {};
  fatal.sa_handler = onFatalSignal;
  sigemptyset(&fatal.sa_mask);
  fatal.sa_flags = SA_RESETHAND;
  for (int sig : kFatalSignals) sigaction(sig, &fatal, &gOldActions[sig]);

  output_.emplace(capabilities());
  doupdate();  // what ncurses has to send on taking the terminal goes out before the screen
  enableModes();
  syncSize();
  redraw();
  return std::nullopt;
}

TerminalCapabilities TerminalBackend::capabilities() const {
  TerminalCapabilities c;
  c.clear = plainCapability("clear");
  c.resetStyle = plainCapability("sgr0");
  c.bold = plainCapability("bold");
  c.reverse = plainCapability("rev");
  c.underline = plainCapability("smul");
  c.hideCursor = plainCapability("civis");
  c.showCursor = plainCapability("cnorm");
  c.wrapOff = plainCapability("rmam");
  c.wrapOn = plainCapability("smam");
  std::string setaf = capability("setaf"), setab = capability("setab");
  std::string setf = capability("setf"), setb = capability("setb");
  bool ansi = !setaf.empty() && !setab.empty();
  if (ansi || (!setf.empty() && !setb.empty())) {
    // The order of the older setf and setb strings is the PC's own.
    for (int i = 0; i < colors_; ++i) {
      c.foreground.push_back(ansi ? expanded(setaf, i) : expanded(setf, kAnsiColor[i]));
      c.background.push_back(ansi ? expanded(setab, i) : expanded(setb, kAnsiColor[i]));
    }
    c.colors = colors_;
  }
  // The usual ECMA-48 motions are written directly; any other goes through tiparm.
  std::string cup = capability("cup"), hpa = capability("hpa");
  if (cup == "\x1b[%i%p1%d;%p2%dH")
    c.moveTo = [](int y, int x) { return "\x1b[" + decimal(y + 1) + ";" + decimal(x + 1) + "H"; };
  else
    c.moveTo = [cup](int y, int x) { return expanded(cup, y, x); };
  if (hpa == "\x1b[%i%p1%dG")
    c.moveToColumn = [](int x) { return "\x1b[" + decimal(x + 1) + "G"; };
  else if (!hpa.empty())
    c.moveToColumn = [hpa](int x) { return expanded(hpa, x); };
  c.backColorErase = flag("bce");
  c.moveInStyle = flag("msgr");
  c.autoMargin = flag("am");
  c.lateWrap = flag("xenl");
  return c;
}

TerminalBackend::~TerminalBackend() {
  if (started_) {
    if (!suspended_) leaveTerminal();
    delscreen(scr_);
  }
  if (gWakeFd == wake_[1] && wake_[1] >= 0) {
    for (int sig : kFatalSignals) sigaction(sig, &gOldActions[sig], nullptr);
    for (int sig : kSignals) sigaction(sig, &gOldActions[sig], nullptr);
    gWakeFd = -1;
    gTtyFd = -1;
  }
  if (out_) fclose(static_cast<FILE*>(out_));
  if (in_) fclose(static_cast<FILE*>(in_));
  if (fd_ >= 0) {
    // A start refused before the modes were read leaves them as they are.
    if (modesSaved_) tcsetattr(fd_, TCSADRAIN, &gSavedModes);
    close(fd_);
  }
  for (int fd : wake_)
    if (fd >= 0) close(fd);
}

void TerminalBackend::addKeysFromTerminfo() {
  struct Entry {
    const char* cap;
    int code;
    int shift;
  };
  static constexpr Entry kEntries[] = {
      {"kcuu1", keys::Up, 0},       {"kcud1", keys::Down, 0},     {"kcub1", keys::Left, 0},
      {"kcuf1", keys::Right, 0},    {"kri", keys::Up, 1},         {"kind", keys::Down, 1},
      {"kLFT", keys::Left, 1},      {"kRIT", keys::Right, 1},     {"khome", keys::Home, 0},
      {"kend", keys::End, 0},       {"kpp", keys::PgUp, 0},       {"knp", keys::PgDn, 0},
      {"kich1", keys::Insert, 0},   {"kdch1", keys::Delete, 0},   {"kIC", keys::Insert, 1},
      {"kDC", keys::Delete, 1},     {"kIC5", keys::Insert, 2},    {"kcbt", keys::Tab, 1},
      {"kf1", keys::F1, 0},         {"kf2", keys::F2, 0},         {"kf3", keys::F3, 0},
      {"kf4", keys::F4, 0},         {"kf5", keys::F5, 0},         {"kf6", keys::F6, 0},
      {"kf7", keys::F7, 0},         {"kf8", keys::F8, 0},         {"kf9", keys::F9, 0},
      {"kf10", keys::F10, 0},       {"kf11", keys::F11, 0},       {"kf12", keys::F12, 0},
  };
  for (const Entry& e : kEntries) {
    std::string s = capability(e.cap);
    // Mouse and paste reports are the decoder's own business.
    if (s.starts_with("\x1b[M") || s.starts_with("\x1b[<") || s.starts_with("\x1b[20")) continue;
    decoder_.addSequence(s, KeyEvent{e.code, e.shift, ""});
  }
}

void TerminalBackend::enableModes() {
  // Written straight to the terminal: ncurses' putp() may go to stdout instead.
  if (mouse_) {
    mousemask(ALL_MOUSE_EVENTS, nullptr);
    // Drag reporting (motion while a button is held: 1002, which replaces ncurses'
    // 1000), SGR reports (releases name their button).
    writeAll(fd_, "\x1b[?1002h\x1b[?1006h");
  }
  writeAll(fd_, "\x1b[?2004h");  // bracketed paste
}

void TerminalBackend::disableModes() {
  if (mouse_) mousemask(0, nullptr);
  writeAll(fd_, kModesOff);
}

void TerminalBackend::leaveTerminal() {
  {
    Frame frame(*this);
    output_->release();
  }
  disableModes();
  mvcur(-1, -1, LINES - 1, 0);  // ncurses leaves from where the cursor really is
  endwin();
  output_->forget();
}

void TerminalBackend::enterTerminal() {
  reset_prog_mode();
  // What came while the terminal was handed over (the other program's Ctrl+C, stops)
  // is not ours. Read only now: until the modes above were set, a Ctrl+C or Ctrl+Z
  // typed became a signal rather than a byte, and the signal has been handled by the
  // time the change returned. Read any earlier, such a signal would end the program.
  readWakeups(true);
  doupdate();  // back into curses mode (alternate screen, keypad state)
  enableModes();
  syncSize();
  redraw();
}

void TerminalBackend::suspend() {
  if (suspended_ || !started_) return;
  leaveTerminal();
  suspended_ = true;
}

void TerminalBackend::resume() {
  if (!suspended_) return;
  suspended_ = false;
  enterTerminal();
}

void TerminalBackend::stopForJobControl() {
  // Started as its session's first group (by tmux, ssh or a shell without job control),
  // the program has no shell that could continue it, and the kernel drops the stop.
  // The terminal stays as it is: handed over for nothing, the keys typed meanwhile
  // would be turned into signals, a Ctrl+C into the end of the program.
  if (getpgrp() == getsid(0)) return;
  leaveTerminal();
  struct sigaction dfl {}, mine {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, &mine);
  kill(0, SIGTSTP);  // the whole job stops; returns once continued
  sigaction(SIGTSTP, &mine, nullptr);
  enterTerminal();
}

Millis TerminalBackend::now() {
  return std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now() - start_);
}

std::optional<Event> TerminalBackend::waitEvent(Millis timeout) {
  if (timeout < Millis(0)) timeout = Millis(0);
  Millis end = now() + timeout;
  bool polled = false;
  for (;;) {
    if (pendingTerminate_ > 0) {
      --pendingTerminate_;
      return Event::terminate();
    }
    if (auto e = decoder_.next(now())) {
      if (e->type == Event::Type::Key && e->key.code == 'Z' && e->key.shift == shift::Ctrl) {
        stopForJobControl();  // Ctrl+Z: raw mode hands it over as a byte
        continue;
      }
      // Without a mouse the windows keep a keyboard selection; a stray report (a
      // program before us left reporting on, pasted bytes) must not move the focus.
      if (e->type == Event::Type::Mouse && !mouse_) continue;
      // Behind the too-small message nothing may act unseen (Esc would quit).
      if (tooSmall()) continue;
      return e;
    }
    Millis t = now();
    if (polled && t >= end) return std::nullopt;
    Millis wait = end > t ? end - t : Millis(0);
    if (auto d = decoder_.deadline()) wait = std::min(wait, *d > t ? *d - t : Millis(0));
    pollfd fds[2] = {{wake_[0], POLLIN, 0}, {closed_ ? -1 : fd_, POLLIN, 0}};
    int n = poll(fds, 2, static_cast<int>(wait.count()));
    polled = true;
    if (n < 0) continue;  // EINTR: the handler's byte is in the pipe
    if (fds[0].revents & POLLIN) readWakeups(false);
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) readTerminal();
  }
}

void TerminalBackend::readTerminal() {
  char buf[4096];
  ssize_t n = read(fd_, buf, sizeof buf);
  if (n > 0) {
    decoder_.feed(std::string_view(buf, static_cast<std::size_t>(n)), now());
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    closed_ = true;  // the terminal is gone (hang-up)
    ++pendingTerminate_;
  }
}

void TerminalBackend::readWakeups(bool suspended) {
  char buf[64];
  bool resized = false, stop = false, continued = false;
  for (ssize_t n; (n = read(wake_[0], buf, sizeof buf)) > 0;) {
    for (ssize_t i = 0; i < n; ++i) {
      switch (buf[i]) {
        case kWakeTerminate:
          ++pendingTerminate_;
          break;
        case kWakeInterrupt:
          if (!suspended && !suspended_) ++pendingTerminate_;
          break;
        case kWakeResize:
          resized = true;
          break;
        case kWakeStop:
          stop = true;
          break;
        case kWakeContinue:
          continued = true;
          break;
        default:
          break;
      }
    }
  }
  if (suspended || suspended_) return;  // the size is read again on resume
  if (stop) {
    stopForJobControl();
  } else if (continued) {
    // Stopped from outside (SIGSTOP): the shell may have changed the modes meanwhile.
    reset_prog_mode();
    enableModes();
    syncSize();
    redraw();
  } else if (resized) {
    syncSize();
    redraw();
  }
}

void TerminalBackend::syncSize() {
  winsize ws{};
  if (ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
      (ws.ws_row != LINES || ws.ws_col != COLS))
    resize_term(ws.ws_row, ws.ws_col);
  output_->setSize(COLS, LINES);
}

bool TerminalBackend::tooSmall() const { return COLS < Screen::kWidth || LINES < Screen::kHeight - 1; }

// One update goes out in one write: the terminal handles it (and a reader wakes for
// it) once.
TerminalBackend::Frame::Frame(TerminalBackend& b) : b_(b) { ++b_.frameDepth_; }

TerminalBackend::Frame::~Frame() {
  if (--b_.frameDepth_ == 0) writeAll(b_.fd_, b_.output_->take());
}

void TerminalBackend::redraw() {
  Frame frame(*this);
  output_->forget();
  messageShown_ = false;
  if (tooSmall() || !last_) {
    drawMessage();
  } else {
    output_->draw(*last_);
    placeCursor();
  }
}

void TerminalBackend::present(const Screen& screen) {
  if (suspended_) {
    last_ = screen;
    return;
  }
  Frame frame(*this);
  if (last_ && *last_ == screen && output_->showsScreen()) {
    placeCursor();
    return;
  }
  last_ = screen;
  if (tooSmall()) {
    if (!messageShown_) drawMessage();
    return;
  }
  output_->draw(screen);
  messageShown_ = false;
  placeCursor();
}

void TerminalBackend::drawMessage() {
  std::vector<std::string> lines;
  int top = 0;
  if (tooSmall()) {
    // Word-wrapped into the width there is (with a margin when it fits), centred; the
    // short message where the long one does not fit.
    auto rows = static_cast<std::size_t>(std::max(LINES, 1));
    auto cols = static_cast<std::size_t>(std::max(COLS, 1));
    lines = wrapText(kTooSmallMessage, static_cast<int>(cols > 2 ? cols - 2 : cols));
    if (lines.size() > rows) lines = wrapText(kTooSmallMessage, static_cast<int>(cols));
    if (lines.size() > rows) lines = wrapText(kTooSmallShort, static_cast<int>(cols));
    top = std::max(0, (LINES - static_cast<int>(lines.size())) / 2);
  }
  std::vector<TerminalOutput::TextLine> text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    int left = std::max(0, (COLS - static_cast<int>(lines[i].size())) / 2);
    text.push_back({left, top + static_cast<int>(i), lines[i]});
  }
  output_->message(text);
  messageShown_ = tooSmall();
  placeCursor();
}

void TerminalBackend::setCursor(std::optional<Point> p) {
  if (p == cursor_) return;
  cursor_ = p;
  if (suspended_) return;
  Frame frame(*this);
  placeCursor();
}

void TerminalBackend::placeCursor() {
  std::optional<Point> at = tooSmall() ? std::nullopt : cursor_;
  if (last_)
    output_->placeCursor(at, *last_);
  else
    output_->placeCursor(std::nullopt, Screen{});
}

}  // namespace daylo::tk
