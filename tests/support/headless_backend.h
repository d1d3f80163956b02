// The backend for tests: events are queued by the test, time is virtual, and the
// last screen shown can be read back cell by cell. Bytes typed or pasted go through
// the real KeyDecoder, as the terminal's do.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "terminal/key_decoder.h"
#include "toolkit/backend.h"

namespace daylo::tk {

class HeadlessBackend final : public Backend {
 public:
  explicit HeadlessBackend(bool mouse = true) : mouse_(mouse) {}

  void push(Event e) { queue_.emplace_back(std::move(e)); }
  void pushKey(int code, int shiftState = 0, std::string text = {});
  // Bytes as a terminal sends them (typed text, escape sequences), decoded by the
  // KeyDecoder. When they leave an unfinished sequence (a lone Esc), the typist is
  // taken to pause: virtual time moves on until the decoder decides.
  void pushBytes(std::string_view bytes) { queue_.emplace_back(std::string(bytes)); }
  // A bracketed paste of `text`, as a terminal sends it.
  void pushPaste(std::string_view text);
  void pushClick(int x, int y, int button = 1);
  void pushMouse(MouseEvent::Action action, int x, int y, int button = 1, int shiftState = 0);
  bool pending() const { return !queue_.empty() || decoder_.deadline().has_value(); }

  // Called when the loop waits and no event is queued; it may push more.
  std::function<void()> onIdle;

  void present(const Screen& s) override {
    shown_ = s;
    ++presents_;
  }
  void setCursor(std::optional<Point> p) override { cursor_ = p; }
  std::optional<Event> waitEvent(Millis timeout) override;
  Millis now() override { return now_; }
  void advance(Millis d) { now_ += d; }
  bool hasMouse() const override { return mouse_; }
  bool closed() const override { return closed_; }
  void suspend() override { ++suspends_; }
  void resume() override { ++resumes_; }
  void messageShown(std::string_view text) override { messages_.emplace_back(text); }

  const Screen& shown() const { return shown_; }
  std::optional<Point> cursor() const { return cursor_; }
  int presents() const { return presents_; }
  int suspends() const { return suspends_; }
  int resumes() const { return resumes_; }
  // The text of every message box shown, in order.
  const std::vector<std::string>& messages() const { return messages_; }

 private:
  bool mouse_;
  std::deque<std::variant<Event, std::string>> queue_;
  KeyDecoder decoder_;
  Screen shown_;
  std::optional<Point> cursor_;
  Millis now_{0};
  bool closed_ = false;
  int presents_ = 0, suspends_ = 0, resumes_ = 0;
  std::vector<std::string> messages_;
};

}  // namespace daylo::tk
