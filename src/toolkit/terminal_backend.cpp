#include "toolkit/terminal_backend.h"

#include "toolkit/text_layout.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

#include "toolkit/terminal_description.h"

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

// The PC palette on the ANSI colours: PC 1 blue is ANSI 4, PC 4 red is ANSI 1, ...
constexpr short kAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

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

// A cell's character as the terminal may be sent it: one column wide (two when `wide`
// is allowed), never a control character.
wchar_t printable(char32_t ch, bool wideAllowed) {
  if (ch < 0x20 || (ch >= 0x7F && ch <= 0x9F) || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF))
    return L'?';
  int w = wcwidth(static_cast<wchar_t>(ch));
  if (w == 1 || (w == 2 && wideAllowed)) return static_cast<wchar_t>(ch);
  return L'?';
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
  outFd_ = outFd;
  frame_ = memfd_create("daylo-frame", MFD_CLOEXEC);  // without it, each write goes out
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
  leaveok(stdscr, FALSE);
  if (has_colors() && start_color() == OK) {
    colors_ = COLORS >= 16 ? 16 : COLORS >= 8 ? 8 : 0;
    pairLimit_ = COLOR_PAIRS - 1 < 256 ? COLOR_PAIRS - 1 : 256;
  }
  mouseinterval(0);
  if (mouseWanted_) {
    mousemask(ALL_MOUSE_EVENTS, nullptr);
    mouse_ = has_mouse();
  }
  addKeysFromTerminfo();

  std::string reset = std::string(kModesOff) + "\x1b[0m" + withoutPadding(capability("rmcup")) +
                      withoutPadding(capability("cnorm"));
  gResetLength = std::min(reset.size(), sizeof gResetBytes);
  std::memcpy(gResetBytes, reset.data(), gResetLength);
  gTtyFd = fd_;
  struct sigaction fatal {};
  fatal.sa_handler = onFatalSignal;
  sigemptyset(&fatal.sa_mask);
  fatal.sa_flags = SA_RESETHAND;
  for (int sig : kFatalSignals) sigaction(sig, &fatal, &gOldActions[sig]);

  enableModes();
  syncSize();
  redraw();
  return std::nullopt;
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
  if (frame_ >= 0) close(frame_);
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
  disableModes();
  endwin();
  cursorState_ = -1;
}

void TerminalBackend::enterTerminal() {
  reset_prog_mode();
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
  readWakeups(true);  // what the other program caused (its Ctrl+C, stops) is not ours
  enterTerminal();
}

void TerminalBackend::stopForJobControl() {
  leaveTerminal();
  struct sigaction dfl {}, mine {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, &mine);
  kill(0, SIGTSTP);  // the whole job stops; returns once continued
  sigaction(SIGTSTP, &mine, nullptr);
  readWakeups(true);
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
}

bool TerminalBackend::tooSmall() const { return COLS < Screen::kWidth || LINES < Screen::kHeight - 1; }

// ncurses sends what one update changes in many writes, one for each move of the
// cursor, and the terminal handles (and a reader wakes for) each of them. Within a
// frame its output descriptor is a memory file instead; at the frame's end the
// bytes go to the terminal in one write.
TerminalBackend::Frame::Frame(TerminalBackend& b) : b_(b) {
  if (b_.frameDepth_++ > 0 || b_.frame_ < 0) return;
  std::fflush(static_cast<FILE*>(b_.out_));
  gathering_ = dup3(b_.frame_, b_.outFd_, O_CLOEXEC) >= 0;
}

TerminalBackend::Frame::~Frame() {
  --b_.frameDepth_;
  if (!gathering_) return;
  std::fflush(static_cast<FILE*>(b_.out_));
  off_t size = lseek(b_.frame_, 0, SEEK_CUR);
  if (dup3(b_.fd_, b_.outFd_, O_CLOEXEC) < 0) return;
  if (size > 0) {
    std::string bytes(static_cast<std::size_t>(size), '\0');
    ssize_t n = pread(b_.frame_, bytes.data(), bytes.size(), 0);
    if (n > 0) writeAll(b_.fd_, std::string_view(bytes.data(), static_cast<std::size_t>(n)));
  }
  // The next frame writes from the start again; what lies beyond its end is never read.
  if (lseek(b_.frame_, 0, SEEK_SET) != 0) {
    close(b_.frame_);  // never gather into a file in an unknown state
    b_.frame_ = -1;
  }
}

void TerminalBackend::redraw() {
  Frame frame(*this);
  shown_.reset();
  messageShown_ = false;
  clearok(curscr, TRUE);
  if (tooSmall() || !last_) {
    drawMessage();
  } else {
    drawScreen(*last_, true);
  }
}

void TerminalBackend::present(const Screen& screen) {
  if (suspended_) {
    last_ = screen;
    return;
  }
  Frame frame(*this);
  if (last_ && *last_ == screen && shown_) {
    placeCursor();
    return;
  }
  last_ = screen;
  if (tooSmall()) {
    if (!messageShown_) drawMessage();
    return;
  }
  drawScreen(screen, !shown_);
}

// In colour, a blank shows only its background: its foreground is whatever the
// terminal's current one is, so that drawing it needs no change of colours.
bool TerminalBackend::looksAlike(const Cell& a, const Cell& b) const {
  if (a.ch != b.ch || a.bg != b.bg) return false;
  return a.fg == b.fg || (a.ch == U' ' && colors_ >= 16);
}

void TerminalBackend::drawCell(int x, int y, const Cell& c, bool wide) {
  unsigned attrs = 0;
  short pair = 0;
  cellStyle(c, attrs, pair);
  wchar_t text[2] = {c.ch == kWideTail ? L' ' : printable(c.ch, wide), L'\0'};
  cchar_t cc;
  setcchar(&cc, text, attrs, pair, nullptr);
  mvwadd_wch(stdscr, y, x, &cc);
}

void TerminalBackend::drawScreen(const Screen& s, bool full) {
  attr_t blankAttrs = 0;
  short blankPair = 0;
  cellStyle(Cell{}, blankAttrs, blankPair);
  if (full) {
    // Outside the 80x25 screen the terminal is plain black.
    wbkgdset(stdscr, static_cast<chtype>(' ') | blankAttrs | COLOR_PAIR(blankPair));
    werase(stdscr);
  }
  const bool known = !full && shown_;
  if (!known) shown_ = s;
  std::optional<Color> lastFg;  // of the cell drawn last: the terminal's colour by then
  int rows = std::min(LINES, Screen::kHeight);
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < Screen::kWidth; ++x) {
      const Cell& c = s.at(x, y);
      bool wide = x + 1 < Screen::kWidth && s.at(x + 1, y).ch == kWideTail && c.ch != kWideTail &&
                  printable(c.ch, true) != L'?' && wcwidth(static_cast<wchar_t>(c.ch)) == 2;
      bool changed = !known || !looksAlike(shown_->at(x, y), c) ||
                     (wide && shown_->at(x + 1, y) != s.at(x + 1, y));
      if (changed) {
        Cell sent = c;
        if (lastFg && looksAlike(Cell{c.ch, *lastFg, c.bg}, c)) sent.fg = *lastFg;
        drawCell(x, y, sent, wide);
        shown_->at(x, y) = sent;
        if (wide) shown_->at(x + 1, y) = s.at(x + 1, y);
        lastFg = static_cast<Color>(sent.fg);
      }
      if (wide) ++x;  // the tail cell is covered by its character
    }
  }
  messageShown_ = false;
  placeCursor();
}

void TerminalBackend::drawMessage() {
  attr_t attrs = 0;
  short pair = 0;
  cellStyle(Cell{}, attrs, pair);
  wbkgdset(stdscr, static_cast<chtype>(' ') | attrs | COLOR_PAIR(pair));
  werase(stdscr);
  if (tooSmall()) {
    // Word-wrapped into the width there is (with a margin when it fits), centred; the
    // short message where the long one does not fit.
    auto rows = static_cast<std::size_t>(std::max(LINES, 1));
    auto cols = static_cast<std::size_t>(std::max(COLS, 1));
    std::vector<std::string> lines = wrapText(kTooSmallMessage, static_cast<int>(cols > 2 ? cols - 2 : cols));
    if (lines.size() > rows) lines = wrapText(kTooSmallMessage, static_cast<int>(cols));
    if (lines.size() > rows) lines = wrapText(kTooSmallShort, static_cast<int>(cols));
    int top = std::max(0, (LINES - static_cast<int>(lines.size())) / 2);
    for (std::size_t i = 0; i < lines.size() && top + static_cast<int>(i) < LINES; ++i) {
      const std::string& l = lines[i];
      int left = std::max(0, (COLS - static_cast<int>(l.size())) / 2);
      mvwaddnstr(stdscr, top + static_cast<int>(i), left, l.c_str(), static_cast<int>(l.size()));
    }
  }
  messageShown_ = tooSmall();
  shown_.reset();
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
  bool visible = cursor_ && shown_ && !tooSmall() && cursor_->x >= 0 && cursor_->y >= 0 &&
                 cursor_->x < Screen::kWidth && cursor_->y < std::min(LINES, Screen::kHeight);
  int state = visible ? 1 : 0;
  if (state != cursorState_) {
    curs_set(state);
    cursorState_ = state;
  }
  if (visible && last_) {
    // A terminal may draw the cursor in the colour of the character under it: a
    // blank there gets its own foreground back.
    Cell& there = shown_->at(cursor_->x, cursor_->y);
    const Cell& meant = last_->at(cursor_->x, cursor_->y);
    if (there.fg != meant.fg && looksAlike(there, meant)) {
      drawCell(cursor_->x, cursor_->y, meant, false);
      there = meant;
    }
  }
  if (visible) wmove(stdscr, cursor_->y, cursor_->x);
  wnoutrefresh(stdscr);
  doupdate();
}

short TerminalBackend::pairFor(short fg, short bg) {
  auto& slot = pairs_[static_cast<std::size_t>(fg * 16 + bg)];
  if (slot == 0 && nextPair_ <= pairLimit_) {
    if (init_pair(nextPair_, fg, bg) == OK) slot = nextPair_++;
  }
  return slot;
}

void TerminalBackend::cellStyle(const Cell& c, unsigned& attrs, short& pair) {
  short fg = kAnsi[c.fg & 15], bg = kAnsi[c.bg & 15];
  attrs = A_NORMAL;
  pair = 0;
  if (colors_ >= 16) {
    pair = pairFor(fg, bg);
    return;
  }
  bool fgBright = fg >= 8, bgBright = bg >= 8;
  if (colors_ == 8) {
    if (bgBright && (c.bg == colors::White || !fgBright)) {
      // A bright background: reverse video with bold, which brightens the swapped colour
      // (keeps white apart from light grey).
      attrs = A_REVERSE | A_BOLD;
      pair = pairFor(static_cast<short>(bg - 8), static_cast<short>(fg & 7));
    } else {
      attrs = fgBright ? A_BOLD : A_NORMAL;
      pair = pairFor(static_cast<short>(fg & 7), static_cast<short>(bg & 7));
    }
    return;
  }
  // No colour: light backgrounds in reverse video, bright text in bold.
  bool lightBg = c.bg == colors::LightGrey || c.bg == colors::White || c.bg == colors::Cyan ||
                 c.bg == colors::LightGreen || c.bg == colors::LightCyan || c.bg == colors::Yellow;
  if (lightBg) attrs |= A_REVERSE;
  if (c.bg == colors::White) attrs |= A_BOLD | A_UNDERLINE;
  if (fgBright && !lightBg) attrs |= A_BOLD;
}

}  // namespace daylo::tk
