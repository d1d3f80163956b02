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
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace daylo::tk {

namespace {

// What the signal handlers need, and nothing else: they may only touch these. Set
// while a TerminalBackend exists, -1 / empty otherwise.
int gWakeFd = -1;          // write end of the self-pipe
int gTtyFd = -1;           // the terminal, for the fatal-signal reset
termios gSavedModes{};     // the terminal's modes before the program took it
char gResetBytes[512];     // precomputed: what giving the terminal back sends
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
    ssize_t n = ::write(gWakeFd, &c, 1);
    (void)n;
  }
  errno = saved;
}

void onFatalSignal(int sig) {
  // Async-signal-safe only: write(2) and tcsetattr(3).
  if (gTtyFd >= 0) {
    ssize_t n = ::write(gTtyFd, gResetBytes, gResetLength);
    (void)n;
    tcsetattr(gTtyFd, TCSANOW, &gSavedModes);
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

// The numbers of the private modes that `on` sets (CSI ? Pm h), joined by ';'.
std::string privateModes(std::string_view on) {
  std::string modes;
  for (std::size_t at = on.find("\x1b[?"); at != std::string_view::npos; at = on.find("\x1b[?", at + 1)) {
    std::size_t end = on.find_first_not_of("0123456789;", at + 3);
    if (end == std::string_view::npos || on[end] != 'h' || end == at + 3) continue;
    if (!modes.empty()) modes += ';';
    modes += on.substr(at + 3, end - at - 3);
  }
  return modes;
}

// The PC palette's colours by ANSI number, as the nearest of the 256 colours of the
// xterm family: black #000000 is 16, red #AA0000 124 (#AF0000), green 34, brown
// #AA5500 130 (#AF5F00), blue 19, magenta 127, cyan 37, light grey #AAAAAA 248
// (#A8A8A8), dark grey #555555 240 (#585858), the light ones from #55/#FF to
// #5F/#FF, white #FFFFFF 231.
constexpr int kPcColourIn256[16] = {16, 124, 34, 130, 19, 127, 37, 248, 240, 203, 83, 227, 63, 207, 87, 231};

std::string decimal(int n) {
  char buf[12];
  int len = std::snprintf(buf, sizeof buf, "%d", n);
  return std::string(buf, static_cast<std::size_t>(len));
}

}  // namespace

core::Result<std::unique_ptr<TerminalBackend>> TerminalBackend::open(TerminalOptions options,
                                                                    std::string* why) {
  std::unique_ptr<TerminalBackend> b;
  std::optional<Failure> failed;
  if (gWakeFd >= 0) {
    failed = Failure{core::Error{core::kDeviceUnavailable}, "the terminal is taken already"};
  } else {
    b.reset(new TerminalBackend());
    failed = b->start();
    if (!failed) {
      b->chooseModes(options);
      b->takeTerminal();
    }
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
  // The program measures text in a UTF-8 character type whatever the locale; what the
  // terminal speaks is taken from the locale itself (localeCharset).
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
  std::string problem;
  description_ = TerminalDescription::load(fd_, problem);
  if (!description_) return Failure{core::Error{core::kDeviceUnavailable}, std::move(problem)};
  if (tcgetattr(fd_, &gSavedModes) != 0) return systemFailure();
  modesSaved_ = true;
  if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) return systemFailure();
  // Writes go through a descriptor of their own that never blocks, so that one the
  // terminal does not take can give way to a signal. Where the terminal cannot be
  // opened again, writes block, and a signal still cuts them short.
  if (const char* name = ttyname(fd_)) outFd_ = ::open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);

  gWakeFd = wake_[1];
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: poll() and write() must see EINTR
  for (int sig : kSignals) sigaction(sig, &sa, &gOldActions[sig]);
  return std::nullopt;
}

// What the description declares, and what this program switches on of it.
void TerminalBackend::chooseModes(const TerminalOptions& options) {
  const TerminalDescription& d = *description_;
  std::string on, off;
  // The mouse: the description's own switch (XM, with the protocol it names), else
  // the xterm protocol that its mouse key (kmous) says the reports come in, switched
  // on as ncurses does for it. The Linux console declares one whether or not a mouse
  // daemon serves it.
  const std::string kmous = d.string("kmous");
  bool console = d.name().starts_with("linux");
  if (options.mouse && !kmous.empty() && (!console || (options.consoleMouse && options.consoleMouse()))) {
    std::string xm = d.string("XM"), mouseOn, mouseOff;
    if (!xm.empty()) {
      mouseOn = TerminalDescription::expand(xm, 1);
      mouseOff = TerminalDescription::expand(xm, 0);
    } else if (kmous == "\x1b[M") {
      mouseOn = "\x1b[?1000h";
      mouseOff = "\x1b[?1000l";
    } else if (kmous == "\x1b[<") {
      mouseOn = "\x1b[?1006;1000h";
      mouseOff = "\x1b[?1006;1000l";
    }
    if (!mouseOn.empty() && !mouseOff.empty()) {
      // Where the reports are xterm's (its 1000 switched, or its report form), drag
      // reports too (button-event tracking, 1002), so that a drag shows the day under
      // the held button; a terminal without 1002 ignores it and still reports the
      // release.
      bool xtermModes = xm.empty() || mouseOn.find("?1000") != std::string::npos ||
                        mouseOn.find(";1000") != std::string::npos;
      if (xtermModes) {
        mouseOn += "\x1b[?1002h";
        mouseOff = "\x1b[?1002l" + mouseOff;
      }
      on += mouseOn;
      off = mouseOff + off;
      mouse_ = true;
    }
  }
  // The xterm family, known by the meta key's mode in xterm's private modes (smm
  // \E[?1034h); rxvt-unicode by its description's name.
  const bool xterm = d.string("smm").starts_with("\x1b[?1034") && d.string("rmm").starts_with("\x1b[?1034");
  const bool urxvt = d.name().starts_with("rxvt-unicode");
  // Bracketed paste, where the description has its switch (BE, BD); rxvt-unicode
  // brackets a paste when asked (xterm's mode 2004), though its description does not
  // say so.
  std::string pasteOn = d.plain("BE"), pasteOff = d.plain("BD");
  if (pasteOn.empty() && pasteOff.empty() && urxvt) {
    pasteOn = "\x1b[?2004h";
    pasteOff = "\x1b[?2004l";
  }
  if (!pasteOn.empty() && !pasteOff.empty()) {
    on += pasteOn;
    off = pasteOff + off;
  }
  // Where the terminal does not bracket a paste, a burst of text is taken for one.
  decoder_.takeBurstsForPastes(pasteOn.empty() || pasteOff.empty());
  // The xterm family's Alt sends the 8-bit meta character by default, so that Alt+N
  // would type a letter. The meta mode's sibling 1036 makes Alt send Esc first.
  if (d.flag("km") && xterm) {
    on += "\x1b[?1036h";
    off = "\x1b[?1036l" + off;
  }
  // Inside tmux or GNU screen the modes reach the multiplexer, not the terminal around
  // it: whether Alt sends Esc there is the outer terminal's setting.
  const char* tmux = std::getenv("TMUX");
  const char* sty = std::getenv("STY");
  multiplexer_ = d.name().starts_with("screen") || d.name().starts_with("tmux") ||
                 (tmux != nullptr && *tmux != '\0') || (sty != nullptr && *sty != '\0');
  // The user's own values of the modes come back at the end: the xterm family and
  // rxvt-unicode save them (XTSAVE, CSI ? Pm s) and restore them (CSI ? Pm r). The
  // modes are switched off before they are restored, so that a terminal that does
  // not restore is left with only what the program switched on switched off.
  if (std::string modes = privateModes(on); !modes.empty() && (xterm || urxvt)) {
    saveModes_ = "\x1b[?" + modes + "s";
    off += "\x1b[?" + modes + "r";
  }
  // GNU screen hands a device control string (Esc P ... Esc \) to the terminal around
  // it untouched, and tmux does not (by default): through screen the xterm family
  // around it is asked for Esc before an Alt key, its own value saved first and
  // restored at the end, as above. A terminal without the mode ignores all three.
  const bool screen = sty != nullptr && *sty != '\0' && (tmux == nullptr || *tmux == '\0') &&
                      d.name().starts_with("screen");
  if (screen && d.flag("km")) {
    saveModes_ += "\x1bP\x1b[?1036s\x1b\\";
    on += "\x1bP\x1b[?1036h\x1b\\";
    off += "\x1bP\x1b[?1036l\x1b[?1036r\x1b\\";
  }

  LocaleCharset charset = localeCharset();
  if (!charset.utf8) decoder_.setCharset(charset.high);
  output_.emplace(capabilities(charset));
  addKeysFromTerminfo();

  // Taking the terminal: the alternate screen, the alternate character set made
  // ready where it is used, the modes. Giving it back: the modes off (and the user's
  // restored), the screen cleared and the alternate screen left. Nothing is written
  // after.
  enter_ = d.plain("smcup");
  if (!charset.utf8) enter_ += d.plain("enacs");
  enter_ += on;
  // The screen is cleared before the alternate one is left: where smcup and rmcup do
  // nothing (GNU screen's default, xterm's titeInhibit), the prompt then starts on a
  // clean screen, not over the calendar.
  leave_ = off + d.plain("clear") + d.plain("rmcup");

  std::string reset = d.plain("sgr0") + (charset.utf8 ? "" : d.plain("rmacs")) + d.plain("cnorm") + leave_;
  gResetLength = std::min(reset.size(), sizeof gResetBytes);
  std::memcpy(gResetBytes, reset.data(), gResetLength);
  gTtyFd = outFd_ >= 0 ? outFd_ : fd_;
  struct sigaction fatal {};
  fatal.sa_handler = onFatalSignal;
  sigemptyset(&fatal.sa_mask);
  fatal.sa_flags = SA_RESETHAND;
  for (int sig : kFatalSignals) sigaction(sig, &fatal, &gOldActions[sig]);
  started_ = true;
}

TerminalCapabilities TerminalBackend::capabilities(const LocaleCharset& charset) const {
  const TerminalDescription& d = *description_;
  TerminalCapabilities c;
  using Caps = TerminalCapabilities;
  static constexpr std::pair<std::string Caps::*, const char*> kStrings[] = {
      {&Caps::clear, "clear"},       {&Caps::clearToEnd, "el"},     {&Caps::resetStyle, "sgr0"},
      {&Caps::bold, "bold"},
      {&Caps::reverse, "rev"},       {&Caps::underline, "smul"},    {&Caps::hideCursor, "civis"},
      {&Caps::showCursor, "cnorm"},  {&Caps::wrapOff, "rmam"},      {&Caps::wrapOn, "smam"},
      {&Caps::insertOn, "smir"},     {&Caps::insertOff, "rmir"},    {&Caps::insertChar, "ich1"},
      {&Caps::acsOn, "smacs"},       {&Caps::acsOff, "rmacs"},
  };
  for (const auto& [member, cap] : kStrings) c.*member = d.plain(cap);
  if (c.insertChar.empty()) c.insertChar = d.expanded("ich", 1);
  // NO_COLOR (set and not empty): no colour sequence at all, the marks in attributes.
  const char* noColor = std::getenv("NO_COLOR");
  int n = noColor != nullptr && *noColor != '\0' ? 0 : d.number("colors");
  int colours = n >= 16 ? 16 : n >= 8 ? 8 : 0;
  std::string setaf = d.string("setaf"), setab = d.string("setab");
  std::string setf = d.string("setf"), setb = d.string("setb");
  bool ansi = !setaf.empty() && !setab.empty();
  if (colours > 0 && (ansi || (!setf.empty() && !setb.empty()))) {
    // The order of the older setf and setb strings is the PC's own. With 256 colours
    // the terminal's own 16 are left alone: each ANSI number is drawn as the entry of
    // the 6x6x6 cube or the grey ramp nearest the PC's value of that colour.
    const bool pcValues = ansi && n >= 256;
    for (int i = 0; i < colours; ++i) {
      int colour = pcValues ? kPcColourIn256[i] : i;
      c.foreground.push_back(ansi ? TerminalDescription::expand(setaf, colour)
                                  : TerminalDescription::expand(setf, kAnsiColor[i]));
      c.background.push_back(ansi ? TerminalDescription::expand(setab, colour)
                                  : TerminalDescription::expand(setb, kAnsiColor[i]));
    }
    c.colors = colours;
  }
  // ncv: the attributes that may not go with colours; 4 is reverse video.
  int ncv = d.number("ncv");
  c.reverseWithColour = ncv < 0 || (ncv & 4) == 0;
  // The usual ECMA-48 motions are written directly; any other goes through tiparm.
  std::string cup = d.string("cup"), hpa = d.string("hpa");
  if (cup == "\x1b[%i%p1%d;%p2%dH")
    c.moveTo = [](int y, int x) { return "\x1b[" + decimal(y + 1) + ";" + decimal(x + 1) + "H"; };
  else
    c.moveTo = [cup](int y, int x) { return TerminalDescription::expand(cup, y, x); };
  if (hpa == "\x1b[%i%p1%dG")
    c.moveToColumn = [](int x) { return "\x1b[" + decimal(x + 1) + "G"; };
  else if (!hpa.empty())
    c.moveToColumn = [hpa](int x) { return TerminalDescription::expand(hpa, x); };
  c.backColorErase = d.flag("bce");
  c.moveInStyle = d.flag("msgr");
  c.autoMargin = d.flag("am");
  c.lateWrap = d.flag("xenl");
  c.utf8 = charset.utf8;
  c.narrow = charset.narrow;
  c.acsChars = d.string("acsc");
  return c;
}

TerminalBackend::~TerminalBackend() {
  if (started_ && !suspended_) leaveTerminal();
  if (gWakeFd == wake_[1] && wake_[1] >= 0) {
    if (started_)
      for (int sig : kFatalSignals) sigaction(sig, &gOldActions[sig], nullptr);
    for (int sig : kSignals) sigaction(sig, &gOldActions[sig], nullptr);
    gWakeFd = -1;
    gTtyFd = -1;
  }
  if (fd_ >= 0) {
    // A start refused before the modes were read leaves them as they are.
    if (modesSaved_) tcsetattr(fd_, stalled_ ? TCSANOW : TCSADRAIN, &gSavedModes);
    close(fd_);
  }
  if (outFd_ >= 0) close(outFd_);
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
      {"khome", keys::Home, 0},
      {"kend", keys::End, 0},       {"kpp", keys::PgUp, 0},       {"knp", keys::PgDn, 0},
      {"kich1", keys::Insert, 0},   {"kdch1", keys::Delete, 0},   {"kcbt", keys::Tab, 1},
      {"kf1", keys::F1, 0},         {"kf2", keys::F2, 0},         {"kf3", keys::F3, 0},
      {"kf4", keys::F4, 0},         {"kf5", keys::F5, 0},         {"kf6", keys::F6, 0},
      {"kf7", keys::F7, 0},         {"kf8", keys::F8, 0},         {"kf9", keys::F9, 0},
      {"kf10", keys::F10, 0},       {"kf11", keys::F11, 0},       {"kf12", keys::F12, 0},
  };
  auto add = [this](const std::string& cap, int code, int shift) {
    std::string s = description_->string(cap.c_str());
    // Mouse and paste reports are the decoder's own business.
    if (s.starts_with("\x1b[M") || s.starts_with("\x1b[<") || s.starts_with("\x1b[20")) return;
    decoder_.addSequence(s, KeyEvent{code, shift, ""});
  };
  for (const Entry& e : kEntries) add(e.cap, e.code, e.shift);
  // The modified keys by terminfo's naming: kHOM is Shift+Home, kHOM3 to kHOM7 the
  // xterm modifier numbers 3 (Alt) to 7 (Ctrl+Alt), as the description declares them.
  static constexpr std::pair<const char*, int> kModified[] = {
      {"kHOM", keys::Home}, {"kEND", keys::End},   {"kLFT", keys::Left}, {"kRIT", keys::Right},
      {"kUP", keys::Up},    {"kDN", keys::Down},   {"kPRV", keys::PgUp}, {"kNXT", keys::PgDn},
      {"kIC", keys::Insert}, {"kDC", keys::Delete},
  };
  static constexpr int kModifiers[] = {shift::Alt,                shift::Shift | shift::Alt,
                                       shift::Ctrl,               shift::Shift | shift::Ctrl,
                                       shift::Ctrl | shift::Alt};
  for (const auto& [cap, code] : kModified) {
    add(cap, code, shift::Shift);
    for (int m = 3; m <= 7; ++m) add(cap + std::to_string(m), code, kModifiers[m - 3]);
  }
}

// The program's own modes: raw bytes in (no echo, no line editing, no signals from
// keys, no translation of CR), and out as they are written.
void TerminalBackend::rawModes() {
  termios t = gSavedModes;
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  t.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  tcsetattr(fd_, TCSADRAIN, &t);
}

// The modes, then what taking the terminal sends and the whole screen, in one write.
void TerminalBackend::takeTerminal() {
  rawModes();
  Frame frame(*this);
  output_->forget();
  // Continued after a stop from outside, the modes are switched on again; the user's
  // were saved when the terminal was taken.
  if (!modesOn_) frame_ += saveModes_;
  modesOn_ = true;
  frame_ += enter_;
  syncSize();
  redraw();
}

void TerminalBackend::leaveTerminal() {
  {
    Frame frame(*this);
    output_->release();
    frame_ += output_->take();
    frame_ += leave_;
  }
  modesOn_ = false;
  tcsetattr(fd_, stalled_ ? TCSANOW : TCSADRAIN, &gSavedModes);
  output_->forget();
}

// Back from handing the terminal over (to a shell, or to a stop). What the other
// program caused (its Ctrl+C, stops, resizes) is not ours; a terminate signal is kept.
// It is dropped only once the modes are raw again: until then a Ctrl+C or Ctrl+Z typed
// became a signal rather than a byte, and one dropped any earlier would end the program
// after its return.
void TerminalBackend::takeTerminalBack() {
  rawModes();
  drainWakeups();
  pendingInterrupt_ = 0;
  pendingResize_ = pendingStop_ = pendingContinue_ = false;
  takeTerminal();
}

void TerminalBackend::suspend() {
  if (suspended_ || !started_) return;
  leaveTerminal();
  suspended_ = true;
}

void TerminalBackend::resume() {
  if (!suspended_) return;
  suspended_ = false;
  // Keys typed while the command ran and never read by it were meant for it: taken
  // now, an Enter on Shell would run it again. The modes are raw first, so that a
  // Ctrl+C typed meanwhile is dropped as a byte and no signal comes of it after.
  rawModes();
  tcflush(fd_, TCIFLUSH);
  takeTerminalBack();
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
  takeTerminalBack();
}

// Whether Alt comes as Esc and the key, or as a letter with the meta bit: Alt+A to
// Alt+Z are U+00C1 to U+00DA and U+00E1 to U+00FA then.
void TerminalBackend::noteAlt(const KeyEvent& k) {
  if ((k.shift & shift::Alt) && !k.text.empty()) altAsEsc_ = true;
  char32_t cp = 0;
  if (k.text.size() == 2 && static_cast<unsigned char>(k.text[0]) == 0xC3)
    cp = 0xC0 + (static_cast<unsigned char>(k.text[1]) & 0x3F);
  if ((cp >= 0xC1 && cp <= 0xDA) || (cp >= 0xE1 && cp <= 0xFA)) altAsMeta_ = true;
}

std::string TerminalBackend::advice() const {
  return multiplexer_ && altAsMeta_ && !altAsEsc_ ? kMetaAdvice : "";
}

Millis TerminalBackend::now() {
  return std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now() - start_);
}

std::optional<Event> TerminalBackend::waitEvent(Millis timeout) {
  if (timeout < Millis(0)) timeout = Millis(0);
  Millis end = now() + timeout;
  bool polled = false;
  for (;;) {
    // What a write noted down while it waited for the terminal.
    if (!suspended_ && (pendingInterrupt_ > 0 || pendingResize_ || pendingStop_ || pendingContinue_))
      actOnWakeups();
    if (pendingTerminate_ > 0) {
      // The program ends on it: from now on a write that cannot go on is not waited for.
      stopping_ = true;
      --pendingTerminate_;
      return Event::terminate();
    }
    if (auto e = decoder_.next(now())) {
      if (e->type == Event::Type::Key && e->key.code == 'Z' && e->key.shift == shift::Ctrl) {
        stopForJobControl();  // Ctrl+Z: raw mode hands it over as a byte
        continue;
      }
      // Without a mouse the windows are worked by keys alone; a stray report (a
      // program before us left reporting on, pasted bytes) must not move the focus.
      if (e->type == Event::Type::Mouse && !mouse_) continue;
      // Behind the too-small message nothing may act unseen (Esc would quit).
      if (tooSmall()) continue;
      if (e->type == Event::Type::Key) noteAlt(e->key);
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
    if (fds[0].revents & POLLIN) {
      drainWakeups();
      actOnWakeups();
    }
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

// What the signal handlers said, noted down; acted on by actOnWakeups.
void TerminalBackend::drainWakeups() {
  char buf[64];
  for (ssize_t n; (n = read(wake_[0], buf, sizeof buf)) > 0;) {
    for (ssize_t i = 0; i < n; ++i) {
      switch (buf[i]) {
        case kWakeTerminate:
          ++pendingTerminate_;
          break;
        case kWakeInterrupt:
          ++pendingInterrupt_;
          break;
        case kWakeResize:
          pendingResize_ = true;
          break;
        case kWakeStop:
          pendingStop_ = true;
          break;
        case kWakeContinue:
          pendingContinue_ = true;
          break;
        default:
          break;
      }
    }
  }
}

void TerminalBackend::actOnWakeups() {
  if (suspended_) return;  // resume() decides
  pendingTerminate_ += std::exchange(pendingInterrupt_, 0);
  bool stop = std::exchange(pendingStop_, false), continued = std::exchange(pendingContinue_, false),
       resized = std::exchange(pendingResize_, false);
  if (stop) {
    stopForJobControl();
  } else if (continued) {
    // Stopped from outside (SIGSTOP): the shell may have changed the modes meanwhile.
    takeTerminal();
  } else if (resized) {
    syncSize();
    redraw();
  }
}

void TerminalBackend::syncSize() {
  winsize ws{};
  if (ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    columns_ = ws.ws_col;
    lines_ = ws.ws_row;
  } else if (columns_ == 0) {
    int c = description_->number("cols"), l = description_->number("lines");
    columns_ = c > 0 ? c : Screen::kWidth;
    lines_ = l > 0 ? l : Screen::kHeight - 1;
  }
  output_->setSize(columns_, lines_);
}

bool TerminalBackend::tooSmall() const {
  return columns_ < Screen::kWidth || lines_ < Screen::kHeight - 1;
}

void TerminalBackend::write(std::string_view bytes) {
  const int fd = outFd_ >= 0 ? outFd_ : fd_;
  auto stopPending = [this] {
    if (pendingTerminate_ > 0 || (pendingInterrupt_ > 0 && !suspended_)) stopping_ = true;
    return stopping_;
  };
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      if (!bytes.empty()) drainWakeups();  // cut short, perhaps by a signal
    } else if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
      drainWakeups();
      if (errno != EINTR && !stopPending()) {
        // The terminal takes no more for now: wait for room, or for a signal.
        pollfd fds[2] = {{fd, POLLOUT, 0}, {wake_[0], POLLIN, 0}};
        poll(fds, 2, -1);
        drainWakeups();
      }
    } else {
      break;  // the terminal is gone
    }
    if (!bytes.empty() && stopPending()) break;
  }
  if (!bytes.empty()) {
    // What the terminal shows is not known any more; the program ends or draws anew.
    stalled_ = true;
    output_->forget();
  }
}

// One update goes out in one write: the terminal handles it (and a reader wakes for
// it) once.
TerminalBackend::Frame::Frame(TerminalBackend& b) : b_(b) { ++b_.frameDepth_; }

TerminalBackend::Frame::~Frame() {
  if (--b_.frameDepth_ != 0) return;
  b_.frame_ += b_.output_->take();
  b_.write(b_.frame_);
  b_.frame_.clear();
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
    auto rows = static_cast<std::size_t>(std::max(lines_, 1));
    auto cols = static_cast<std::size_t>(std::max(columns_, 1));
    lines = wrapText(kTooSmallMessage, static_cast<int>(cols > 2 ? cols - 2 : cols));
    if (lines.size() > rows) lines = wrapText(kTooSmallMessage, static_cast<int>(cols));
    if (lines.size() > rows) lines = wrapText(kTooSmallShort, static_cast<int>(cols));
    top = std::max(0, (lines_ - static_cast<int>(lines.size())) / 2);
  }
  std::vector<TerminalOutput::TextLine> text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    int left = std::max(0, (columns_ - static_cast<int>(lines[i].size())) / 2);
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
