// Shows a fixed 80x25 picture through the terminal backend and logs every event it
// receives on rows 14-23, for the tmux tests. Esc or a terminate event ends it.
//
//   row 0      title on blue
//   row 2      the 16 colours: cells 2+3i..4+3i have background i, foreground 15-i
//   rows 4-8   a single-line box (columns 2-31) and a double-line box (40-61)
//   row 10     "mouse: yes" / "mouse: no", and a control character cell shown as '?'
//   row 12     "events: N"
//   rows 14-23 the last ten events, newest at the bottom ("KEY 33 0 -", "MOUSE P 1 10 5 0",
//              "PASTE 6109" with the pasted bytes in hex)
//   row 24     "last row"
#include <cstdio>
#include <deque>
#include <string>

#include "probe_text.h"
#include "terminal/terminal_backend.h"

namespace {

using daylo::tk::Cell;
using daylo::tk::Color;
using daylo::tk::Event;
using daylo::tk::MouseEvent;
using daylo::tk::Screen;
namespace colors = daylo::tk::colors;

// Cells as the toolkit draws them: with the marks of their colours, and `extra`.
void text(Screen& s, int x, int y, std::u32string_view t, Color fg, Color bg, daylo::tk::Marks extra = 0) {
  for (char32_t ch : t) {
    if (x >= Screen::kWidth) break;
    s.at(x++, y) = Cell{ch, fg, bg, static_cast<daylo::tk::Marks>(daylo::tk::marksOf(fg, bg) | extra)};
  }
}

std::u32string widen(const std::string& s) { return {s.begin(), s.end()}; }

using daylo::probe::hexOf;

std::string describe(const Event& e) {
  char buf[96];
  if (e.type == Event::Type::Terminate) return "TERMINATE";
  if (e.type == Event::Type::Paste) return ("PASTE " + hexOf(e.text)).substr(0, 76);
  if (e.type == Event::Type::Mouse) {
    static constexpr char kActions[] = "PRMUD";  // press, release, move, wheel up, down
    std::snprintf(buf, sizeof buf, "MOUSE %c %d %d %d %d", kActions[static_cast<int>(e.mouse.action)],
                  e.mouse.button, e.mouse.x, e.mouse.y, e.mouse.shift);
    return buf;
  }
  std::string hex = hexOf(e.key.text);
  std::snprintf(buf, sizeof buf, "KEY %d %d %s", e.key.code, e.key.shift, hex.empty() ? "-" : hex.c_str());
  return buf;
}

Screen picture(bool mouse, int count, const std::deque<std::string>& log) {
  Screen s;
  s.fill(Cell{U' ', colors::LightGrey, colors::Black});
  for (int x = 0; x < Screen::kWidth; ++x) s.at(x, 0) = Cell{U' ', colors::Yellow, colors::Blue};
  text(s, 29, 0, U"DAYLO terminal probe", colors::Yellow, colors::Blue);
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int i = 0; i < 16; ++i) {
    auto bg = static_cast<Color>(i), fg = static_cast<Color>(15 - i);
    // The white ground reversed, as a window marks one that means something (the
    // month's selection), so that it stands apart from grey without colour.
    daylo::tk::Marks extra = bg == colors::White ? daylo::tk::marks::Reverse : 0;
    text(s, 2 + 3 * i, 2, std::u32string{U' ', static_cast<char32_t>(kHex[i]), U' '}, fg, bg, extra);
  }
  text(s, 2, 4, U"┌────────────────────────────┐", colors::White, colors::Blue);
  for (int y = 5; y <= 7; ++y) text(s, 2, y, U"│                            │", colors::White, colors::Blue);
  text(s, 4, 6, U"single", colors::LightCyan, colors::Blue);
  text(s, 2, 8, U"└────────────────────────────┘", colors::White, colors::Blue);
  text(s, 40, 4, U"╔════════════════════╗", colors::Black, colors::LightGrey);
  for (int y = 5; y <= 7; ++y) text(s, 40, y, U"║                    ║", colors::Black, colors::LightGrey);
  text(s, 42, 6, U"double ░▒▓█", colors::Red, colors::LightGrey);
  text(s, 40, 8, U"╚════════════════════╝", colors::Black, colors::LightGrey);
  text(s, 2, 10, mouse ? U"mouse: yes" : U"mouse: no", colors::LightGreen, colors::Black);
  text(s, 40, 10, U"control:", colors::LightGrey, colors::Black);
  s.at(49, 10) = Cell{U'\x1b', colors::LightGrey, colors::Black};  // must show as '?'
  text(s, 2, 12, widen("events: " + std::to_string(count)), colors::White, colors::Black);
  int y = 23 - static_cast<int>(log.size()) + 1;
  for (const std::string& line : log) text(s, 2, y++, widen(line), colors::LightGrey, colors::Black);
  text(s, 0, 24, U"last row", colors::Black, colors::Cyan);
  return s;
}

}  // namespace

int main() {
  auto opened = daylo::tk::TerminalBackend::open();
  if (!opened) {
    std::fprintf(stderr, "backend_probe: no terminal (error %d)\n", opened.error().number);
    return 1;
  }
  std::unique_ptr<daylo::tk::TerminalBackend> term = std::move(opened).value();
  std::deque<std::string> log;
  int count = 0;
  term->setCursor(std::nullopt);
  term->present(picture(term->hasMouse(), count, log));
  for (;;) {
    std::optional<Event> e = term->waitEvent(std::chrono::milliseconds(1000));
    if (!e) continue;
    ++count;
    log.push_back(describe(*e));
    if (log.size() > 10) log.pop_front();
    term->present(picture(term->hasMouse(), count, log));
    if (e->type == Event::Type::Terminate) return 0;
    if (e->type == Event::Type::Key && e->key.code == daylo::tk::keys::Esc && e->key.shift == 0) return 0;
    if (term->closed()) return 0;
  }
}
