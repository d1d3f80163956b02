#include "program/reports.h"

#include <optional>

#include "core/agenda.h"
#include "toolkit/app.h"
#include "toolkit/text.h"

namespace daylo::program {

namespace {

// A backend with no device behind it: the forms are drawn into the App's cell
// screen and nothing is shown; no input ever comes.
class NoDisplay final : public tk::Backend {
 public:
  void present(const tk::Screen&) override {}
  void setCursor(std::optional<tk::Point>) override {}
  std::optional<tk::Event> waitEvent(tk::Millis) override { return std::nullopt; }
  tk::Millis now() override { return tk::Millis{0}; }
  bool hasMouse() const override { return false; }
  bool closed() const override { return true; }
  void suspend() override {}
  void resume() override {}
};

// Stored bytes as the screen shows them.
void appendShown(std::string& out, std::string_view bytes) {
  tk::forEachGlyph(bytes, [&](const tk::Glyph& g) { out += tk::encodeUtf8(g.ch); });
}

// The lines of a note's text: CR LF, CR and LF each end one, as in the notepad.
std::vector<std::string_view> textLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  lines.push_back(text.substr(start));
  while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace

std::string monthText(const Platform& platform, int year, int month) {
  NoDisplay display;
  tk::App app(display);
  Platform offScreen = platform;
  offScreen.mouseReset = [] { return -1; };  // no keyboard selection to place
  offScreen.keyboardOnly = false;
  Program calendar(app, offScreen);
  calendar.startUp();
  core::CalendarState& state = calendar.state();
  if (year != 0 && (year != state.curYear || month != state.curMonth)) {
    state.curYear = year;
    state.curMonth = month;
    (void)state.holidays.compute(year);
    calendar.monthView().drawMonth();
  }
  std::string text;
  for (const std::string& line : calendar.monthView().printedPage()) text += line + "\n";
  return text;
}

std::string agendaText(const core::NoteStore& notes, core::Serial first, int days) {
  std::string out;
  for (const core::AgendaItem& item : core::agenda(notes, first, days)) {
    std::string head = core::agendaDate(item.day) + "  ";
    const std::string indent(head.size(), ' ');
    bool firstLine = true;
    for (std::string_view line : textLines(item.text)) {
      if (firstLine || !line.empty()) out += firstLine ? head : indent;
      appendShown(out, line);
      out += '\n';
      firstLine = false;
    }
  }
  return out;
}

}  // namespace daylo::program
