// The real terminal: ncursesw reads its description, takes it and gives it back; the
// screen is drawn by TerminalOutput with the description's strings; input is read as
// raw bytes from the tty and decoded by KeyDecoder. The 80x25 screen is drawn at the
// top left; a terminal of fewer than 80 columns or 24 rows shows a message until it
// is made larger.
//
// Only one TerminalBackend may exist at a time: signal handlers reach it through a
// self-pipe. SIGHUP, SIGTERM, SIGQUIT and SIGINT become Event::terminate() (one per signal);
// SIGWINCH redraws at the new size; Ctrl+Z and SIGTSTP give the terminal back and
// stop the program, and it takes the terminal again when continued; a fatal signal
// restores the terminal before the program dies.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "core/errors.h"
#include "terminal/key_decoder.h"
#include "terminal/terminal_output.h"
#include "toolkit/backend.h"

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

  // The bytes of one update, gathered while one lives and sent in one write.
  class Frame {
   public:
    explicit Frame(TerminalBackend& b);
    ~Frame();
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

   private:
    TerminalBackend& b_;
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
  void drawMessage();
  void placeCursor();
  bool tooSmall() const;
  void addKeysFromTerminfo();
  TerminalCapabilities capabilities() const;

  int fd_ = -1;            // the terminal
  int wake_[2] = {-1, -1}; // self-pipe: signal handlers write, waitEvent reads
  struct screen* scr_ = nullptr;
  void* out_ = nullptr;    // FILE* ncurses writes to (starting, leaving, coming back)
  int frameDepth_ = 0;
  void* in_ = nullptr;     // FILE* ncurses reads from (never used for input)
  bool modesSaved_ = false; // gSavedModes holds the terminal's modes: put them back at the end
  bool started_ = false;
  bool suspended_ = false;
  bool closed_ = false;
  bool mouseWanted_ = true;
  bool mouse_ = false;
  int colors_ = 0;         // 0 (no colour), 8 or 16
  int pendingTerminate_ = 0;
  KeyDecoder decoder_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::optional<Screen> last_;    // what the program last presented
  // Everything drawn goes through it; it knows what the terminal shows.
  std::optional<TerminalOutput> output_;
  bool messageShown_ = false;
  std::optional<Point> cursor_;
};

}  // namespace daylo::tk
