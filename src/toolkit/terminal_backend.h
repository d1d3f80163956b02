// The real terminal: output through ncursesw, input read as raw bytes from the tty and
// decoded by KeyDecoder. The 80x25 screen is drawn at the top left; a terminal of
// fewer than 80 columns or 24 rows shows a message until it is made larger.
//
// Only one TerminalBackend may exist at a time: signal handlers reach it through a
// self-pipe. SIGHUP, SIGTERM, SIGQUIT and SIGINT become Event::terminate() (one per signal);
// SIGWINCH redraws at the new size; Ctrl+Z and SIGTSTP give the terminal back and
// stop the program, and it takes the terminal again when continued; a fatal signal
// restores the terminal before the program dies.
#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "core/errors.h"
#include "toolkit/backend.h"
#include "toolkit/key_decoder.h"

struct screen;  // ncurses' SCREEN

namespace daylo::tk {

struct TerminalOptions {
  // False: mouse reporting is never switched on and hasMouse() is false, whatever
  // the terminal's description claims (keyboard mode).
  bool mouse = true;
};

class TerminalBackend : public Backend {
 public:
  // Takes the controlling terminal (/dev/tty, else standard input when it is a
  // terminal). When it cannot, nothing has been written to the terminal and `why`
  // (if given) says what is wrong, for standard error: "TERM is not set", "unknown
  // terminal type 'xyz'", "the terminal 'dumb' cannot place the cursor", or the
  // system's text ("Device unavailable: DAYLO runs in a terminal." when there is no
  // terminal at all).
  static core::Result<std::unique_ptr<TerminalBackend>> open(TerminalOptions options = {},
                                                             std::string* why = nullptr);

  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  void present(const Screen& screen) override;
  void setCursor(std::optional<Point> p) override;
  std::optional<Event> waitEvent(Millis timeout) override;
  Millis now() override;
  bool hasMouse() const override { return mouse_; }
  bool closed() const override { return closed_; }
  void suspend() override;
  void resume() override;

  // The message shown while the terminal is too small, wrapped to its width; the
  // short one where even that does not fit. Keys and mouse reports do nothing then.
  static constexpr const char* kTooSmallMessage =
      "DAYLO needs a terminal of at least 80 by 24 characters.";
  static constexpr const char* kTooSmallShort = "DAYLO needs 80x24.";

 private:
  struct Failure {
    core::Error error;
    std::string why;
  };

  // The output of ncurses while one lives, gathered and sent in one write.
  class Frame {
   public:
    explicit Frame(TerminalBackend& b);
    ~Frame();
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

   private:
    TerminalBackend& b_;
    bool gathering_ = false;
  };

  TerminalBackend() = default;
  std::optional<Failure> start();
  void enableModes();
  void disableModes();
  void leaveTerminal();
  void enterTerminal();
  void stopForJobControl();
  void readTerminal();
  void readWakeups(bool suspended);
  void syncSize();
  void redraw();
  void drawScreen(const Screen& s, bool full);
  bool looksAlike(const Cell& a, const Cell& b) const;
  void drawCell(int x, int y, const Cell& c, bool wide);
  void drawMessage();
  void placeCursor();
  bool tooSmall() const;
  void addKeysFromTerminfo();
  short pairFor(short fg, short bg);
  void cellStyle(const Cell& c, unsigned& attrs, short& pair);

  int fd_ = -1;            // the terminal
  int wake_[2] = {-1, -1}; // self-pipe: signal handlers write, waitEvent reads
  struct screen* scr_ = nullptr;
  void* out_ = nullptr;    // FILE* ncurses writes to
  int outFd_ = -1;         // its descriptor: the terminal, or frame_ within a Frame
  int frame_ = -1;         // memory file that gathers a frame's bytes
  int frameDepth_ = 0;
  void* in_ = nullptr;     // FILE* ncurses reads from (never used for input)
  bool modesSaved_ = false; // gSavedModes holds the terminal's modes: put them back at the end
  bool started_ = false;
  bool suspended_ = false;
  bool closed_ = false;
  bool mouseWanted_ = true;
  bool mouse_ = false;
  int colors_ = 0;         // 0 (no colour), 8 or 16+
  int pairLimit_ = 0;
  short nextPair_ = 1;
  std::array<short, 256> pairs_{};
  int pendingTerminate_ = 0;
  KeyDecoder decoder_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::optional<Screen> last_;    // what the program last presented
  // What the terminal shows of it (nullopt: unknown): the same, but a blank may have
  // taken the foreground colour that the terminal had when it was drawn.
  std::optional<Screen> shown_;
  bool messageShown_ = false;
  std::optional<Point> cursor_;
  int cursorState_ = -1;  // last curs_set value
};

}  // namespace daylo::tk
