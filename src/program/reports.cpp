#include "program/reports.h"

#include <optional>

#include "core/agenda.h"
#include "core/notes_file.h"
#include "core/startup.h"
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

// Why the notes that `notes` loaded from `path` could not be read, as a line for
// standard error; empty when they were.
std::string unreadLine(const core::NoteStore& notes, const std::string& path) {
  core::Status read = notes.readStatus();
  if (read) return {};
  return "daylo: the notes in " + core::printable(path) + " cannot be read: " + std::string(read.error().text()) + "\n";
}

// The month's page; `problem` gets why the notes could not be read.
std::string monthPage(const Platform& platform, int year, int month, std::string* problem) {
  NoDisplay display;
  tk::App app(display);
  Platform offScreen = platform;
  offScreen.mouseReset = [] { return -1; };  // no keyboard selection to place
  Program calendar(app, offScreen);
  calendar.startUp();
  core::CalendarState& state = calendar.state();
  if (problem) *problem = unreadLine(state.notes, state.notesPath);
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

}  // namespace

std::string monthText(const Platform& platform, int year, int month) {
  return monthPage(platform, year, month, nullptr);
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

Report monthReport(const Platform& platform, bool named, int year, int month) {
  Report r{{}, core::notesProblem(core::notesPathOf(platform.programPath, platform.notesPath), named)};
  if (r.problem.empty()) r.text = monthPage(platform, year, month, &r.problem);
  if (!r.problem.empty()) r.text.clear();
  return r;
}

Report agendaReport(const Platform& platform, bool named, core::Serial first, int days) {
  const std::string path = core::notesPathOf(platform.programPath, platform.notesPath);
  Report r{{}, core::notesProblem(path, named)};
  if (!r.problem.empty()) return r;
  core::NoteStore notes;
  notes.load(path);
  r.problem = unreadLine(notes, path);
  if (r.problem.empty() && platform.notesMirror) platform.notesMirror->takeIn(notes);
  if (r.problem.empty()) r.text = agendaText(notes, first, days);
  return r;
}

}  // namespace daylo::program
