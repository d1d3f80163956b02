#include "program/reports.h"

#include <algorithm>
#include <optional>

#include "core/agenda.h"
#include "core/note_search.h"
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

// Stored bytes as the screen shows them. Printable ASCII is its own glyph and goes
// out as it is, a stretch at a time; only the other bytes are decoded.
void appendShown(std::string& out, std::string_view bytes) {
  auto plain = [](char c) { return c >= 0x20 && c < 0x7F; };
  while (!bytes.empty()) {
    std::size_t n = 0;
    while (n < bytes.size() && plain(bytes[n])) ++n;
    out.append(bytes.data(), n);
    bytes.remove_prefix(n);
    if (bytes.empty()) break;
    tk::Glyph g = tk::decodeGlyph(bytes);
    bytes.remove_prefix(g.bytes);
    if (g.width > 0) out += tk::encodeUtf8(g.ch);
  }
}

// Why the notes that `notes` loaded from `path` could not be read, as a line for
// standard error; empty when they were.
std::string unreadLine(const core::NoteStore& notes, const std::string& path) {
  core::Status read = notes.loadStatus();
  if (read.ok()) return {};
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

// A day's line: "2026-12-25 Fri  " and the text, its further lines indented under it.
// The lines as in the notepad: CR LF, CR and LF each end one; the empty lines at the
// end are left out, an empty line inside is printed empty.
void appendDayText(std::string& out, core::Serial day, std::string_view text) {
  const std::size_t headStart = out.size();
  out += core::agendaDate(day);
  out += "  ";
  const std::size_t headWidth = out.size() - headStart;
  const std::size_t end = text.find_last_not_of("\r\n");
  text = end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t lineEnd = std::min(text.find_first_of("\r\n", start), text.size());
    const std::string_view line = text.substr(start, lineEnd - start);
    if (start > 0 && !line.empty()) out.append(headWidth, ' ');
    appendShown(out, line);
    out += '\n';
    start = lineEnd + (lineEnd + 1 < text.size() && text[lineEnd] == '\r' && text[lineEnd + 1] == '\n' ? 2 : 1);
  }
}

}  // namespace

std::string monthText(const Platform& platform, int year, int month) {
  return monthPage(platform, year, month, nullptr);
}

std::string agendaText(const core::NoteStore& notes, core::Serial first, int days,
                       const core::HolidayChoice& holidays) {
  std::string out;
  writeAgenda(notes, first, days, holidays, [&](std::string_view lines) {
    out += lines;
    return true;
  });
  return out;
}

void writeAgenda(const core::NoteStore& notes, core::Serial first, int days, const core::HolidayChoice& holidays,
                 const std::function<bool(std::string_view)>& out) {
  std::string lines;
  core::forEachAgendaItem(notes, first, days, holidays, [&](const core::AgendaItem& item) {
    lines.clear();
    appendDayText(lines, item.day, item.text);
    return out(lines);
  });
}

std::string searchText(const core::NoteStore& notes, std::string_view words) {
  std::string out;
  for (const core::FoundText& f : core::findNoteTexts(notes, core::NoteSearch(words))) appendDayText(out, f.note.day, f.text);
  return out;
}

Report monthReport(const Platform& platform, bool named, int year, int month) {
  Report r{{}, core::notesProblem(core::notesPathOf(platform.programPath, platform.notesPath), named)};
  if (r.problem.empty()) r.text = monthPage(platform, year, month, &r.problem);
  if (!r.problem.empty()) r.text.clear();
  return r;
}

namespace {

// The notes of `platform` loaded without the lock, and `text` made of them; or the
// line that says why they cannot be used.
template <class MakeText>
Report fromNotes(const Platform& platform, bool named, MakeText text) {
  const std::string path = core::notesPathOf(platform.programPath, platform.notesPath);
  Report r{{}, core::notesProblem(path, named)};
  if (!r.problem.empty()) return r;
  core::NoteStore notes;
  notes.load(path);
  r.problem = unreadLine(notes, path);
  if (r.problem.empty() && platform.notesMirror) platform.notesMirror->takeIn(notes);
  if (r.problem.empty()) r.text = text(notes);
  return r;
}

}  // namespace

Report agendaReport(const Platform& platform, bool named, core::Serial first, int days,
                    const std::function<bool(std::string_view)>& out) {
  return fromNotes(platform, named, [&](const core::NoteStore& notes) {
    writeAgenda(notes, first, days, platform.holidays, out);
    return std::string();
  });
}

Report searchReport(const Platform& platform, bool named, std::string_view words) {
  return fromNotes(platform, named, [&](const core::NoteStore& notes) { return searchText(notes, words); });
}

}  // namespace daylo::program
