// The headless test harness: an App on the headless backend, events fed in,
// the screen read back.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>

#include "support/headless_backend.h"
#include "toolkit/app.h"
#include "toolkit/text.h"

namespace daylo::test {

// Columns [x, x + w) of row y of a screen as UTF-8 text (wide tails left out).
inline std::string screenText(const tk::Screen& s, int x, int y, int w) {
  std::string out;
  for (int i = x; i < x + w && i < tk::Screen::kWidth; ++i) {
    char32_t ch = s.at(i, y).ch;
    if (ch != tk::kWideTail) out += tk::encodeUtf8(ch);
  }
  return out;
}
inline std::string rowText(const tk::Screen& s, int y) { return screenText(s, 0, y, tk::Screen::kWidth); }

// The bytes of `s` in hexadecimal, for failure messages.
inline std::string hexBytes(std::string_view s) {
  std::string out;
  for (unsigned char b : s) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02X ", b);
    out += buf;
  }
  return out;
}

struct Harness {
  explicit Harness(bool mouse = true) : backend(mouse), app(backend) {}

  // Handles every queued event (and the timers that fall due meanwhile).
  void run() {
    app.runUntil([&] { return !backend.pending(); });
    app.compose();
  }
  void key(int code, int shiftState = 0) {
    backend.pushKey(code, shiftState);
    run();
  }
  // Bytes as typed into a terminal (escape sequences too), through the real decoder.
  void type(std::string_view bytes) {
    backend.pushBytes(bytes);
    run();
  }
  // A bracketed paste of `text`, as a terminal sends it.
  void paste(std::string_view text) {
    backend.pushPaste(text);
    run();
  }
  void click(int x, int y) {
    backend.pushClick(x, y);
    run();
  }
  // Press at `from`, move through `path`, release at the last point (or `from`).
  void drag(tk::Point from, std::initializer_list<tk::Point> path, int button = 1) {
    backend.pushMouse(tk::MouseEvent::Action::Press, from.x, from.y, button);
    tk::Point at = from;
    for (tk::Point p : path) {
      backend.pushMouse(tk::MouseEvent::Action::Move, p.x, p.y, button);
      at = p;
    }
    backend.pushMouse(tk::MouseEvent::Action::Release, at.x, at.y, button);
    run();
  }
  // Moves virtual time on and lets due timers run.
  void elapse(tk::Millis d) {
    backend.advance(d);
    app.step(tk::Millis{0});
    app.compose();
  }

  const tk::Screen& screen() { return app.compose(); }
  std::string row(int y) { return rowText(screen(), y); }
  // Text of columns [x, x + w) of a row.
  std::string text(int x, int y, int w) { return screenText(screen(), x, y, w); }
  const tk::Cell& cell(int x, int y) { return screen().at(x, y); }

  tk::HeadlessBackend backend;
  tk::App app;
};

}  // namespace daylo::test
