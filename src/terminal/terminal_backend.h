// The real terminal, owned by this class alone: its description is read through the
// terminfo layer (TerminalDescription), its modes are set with the program's own
// termios calls, and every byte for it goes out through one write path. The screen
// is drawn by TerminalOutput with the description's strings; input is read as raw
// bytes from the tty and decoded by KeyDecoder. The 80x25 screen is drawn at the top
// left; a terminal of fewer than 80 columns or 24 rows shows a message until it is
// made larger. A mode (mouse reporting, bracketed paste, the meta key sending Esc) is
// switched on only where the description declares it, and only what was switched on
// is switched off again.
//
// Only one TerminalBackend may exist at a time: signal handlers reach it through a
// self-pipe. SIGHUP, SIGTERM, SIGQUIT and SIGINT become Event::terminate() (one per
// signal); SIGWINCH redraws at the new size; Ctrl+Z and SIGTSTP give the terminal
// back and stop the program, and it takes the terminal again when continued; a fatal
// signal restores the terminal before the program dies. A terminal that is not read
// never holds a stop signal: a write that cannot go on gives way to it.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/errors.h"
#include "terminal/key_decoder.h"
#include "terminal/terminal_description.h"
#include "terminal/terminal_output.h"
#include "toolkit/backend.h"

namespace daylo::tk {

struct TerminalOptions {
  // False: mouse reporting is never switched on and hasMouse() is false, whatever
  // the terminal's description claims (keyboard mode).
  bool mouse = true;
  // Asked on the Linux console, whose description always declares a mouse: whether a
  // mouse daemon serves it (without one the console reports nothing).
  std::function<bool()> consoleMouse;
};

class TerminalBackend : public Backend {
 public:
  // Takes the controlling terminal (/dev/tty, else standard input when it is a
  // terminal) in the modes its description declares and that `options` allow. When it
  // cannot, nothing has been written to the terminal and `why`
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
  // What the user is told on standard error once the terminal is given back: inside
  // tmux or GNU screen, where Alt came as a letter with the meta bit (the outer
  // terminal sends 8-bit meta characters, and the multiplexer passes them on as
  // Latin-1 letters, never as a button's Alt key) and never as Esc first, how to make
  // it send Esc. Empty otherwise.
  std::string advice() const;
  static constexpr const char* kMetaAdvice =
      "daylo: Alt arrived as accented letters (the terminal around tmux or screen sends "
      "8-bit meta characters); to have Alt press the buttons, make it send Esc first: "
      "in xterm the resource metaSendsEscape: true (or Ctrl+left click, \"Meta Sends Escape\").\n";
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
  void rawModes();
  void takeTerminal();
  void takeTerminalBack();
  void leaveTerminal();
  void stopForJobControl();
  void readTerminal();
  void drainWakeups();
  void actOnWakeups();
  void syncSize();
  void redraw();
  void drawMessage();
  void placeCursor();
  bool tooSmall() const;
  void addKeysFromTerminfo();
  void noteAlt(const KeyEvent& k);
  void chooseModes(const TerminalOptions& options);
  TerminalCapabilities capabilities(const LocaleCharset& charset) const;
  // Every byte for the terminal goes through here. It waits while the terminal takes
  // no more, but gives way to a stop signal: with one pending, or once the program is
  // ending, what is left unwritten is dropped and what the terminal shows forgotten.
  void write(std::string_view bytes);

  int fd_ = -1;            // the terminal
  int outFd_ = -1;         // the terminal again, not blocking: for writes
  int wake_[2] = {-1, -1}; // self-pipe: signal handlers write, waitEvent reads
  std::unique_ptr<TerminalDescription> description_;
  bool modesSaved_ = false; // gSavedModes holds the terminal's modes: put them back at the end
  bool started_ = false;
  bool suspended_ = false;
  bool closed_ = false;
  bool mouse_ = false;
  bool multiplexer_ = false; // inside tmux or GNU screen
  bool altAsEsc_ = false;    // an Alt key came as Esc and the key
  bool altAsMeta_ = false;   // a letter came that Alt with the meta bit makes
  bool modesOn_ = false;     // the modes are switched on (and the user's saved)
  bool stalled_ = false;   // a write gave way: the terminal is not read
  bool stopping_ = false;  // a stop signal came: the program is ending
  int frameDepth_ = 0;
  std::string frame_;      // the bytes of the update being gathered
  int columns_ = 0, lines_ = 0;
  // What is sent on taking the terminal and on giving it back, from its description.
  std::string enter_, leave_;
  std::string saveModes_;  // what saves the user's modes before they are switched on
  int pendingTerminate_ = 0;
  int pendingInterrupt_ = 0;
  bool pendingResize_ = false, pendingStop_ = false, pendingContinue_ = false;
  KeyDecoder decoder_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::optional<Screen> last_;    // what the program last presented
  // Everything drawn goes through it; it knows what the terminal shows.
  std::optional<TerminalOutput> output_;
  bool messageShown_ = false;
  std::optional<Point> cursor_;
};

}  // namespace daylo::tk
