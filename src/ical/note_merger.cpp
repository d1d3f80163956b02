#include "ical/note_merger.h"

#include <algorithm>
#include <chrono>

#include "core/notes.h"

namespace daylo::ical {

namespace {

constexpr std::string_view kParagraphBreak = "\r\n\r\n";

int monthDayOf(core::Serial s) {
  std::chrono::year_month_day d{core::toSysDays(s)};
  return static_cast<int>(static_cast<unsigned>(d.month())) * 32 + static_cast<int>(static_cast<unsigned>(d.day()));
}

// holdsText of texts that are shown as they are.
bool holdsShown(std::string_view whole, std::string_view wanted) {
  if (wanted.empty()) return true;
  for (std::size_t at = whole.find(wanted); at != std::string::npos; at = whole.find(wanted, at + 1)) {
    bool startsParagraph = at == 0 || std::string_view(whole).substr(0, at).ends_with(kParagraphBreak);
    std::size_t end = at + wanted.size();
    bool endsParagraph = end == whole.size() || std::string_view(whole).substr(end).starts_with(kParagraphBreak);
    if (startsParagraph && endsParagraph) return true;
  }
  return false;
}

}  // namespace

bool holdsText(std::string_view text, std::string_view part) {
  if (shownAsIs(text) && shownAsIs(part)) return holdsShown(text, part);
  return holdsShown(displayText(text), displayText(part));
}

NoteMerger::NoteMerger(std::vector<std::string> records) : records_(std::move(records)) {
  asIs_.reserve(records_.size());
  for (std::size_t i = 0; i < records_.size(); ++i) {
    std::string_view r = records_[i];
    asIs_.push_back(shownAsIs(r.substr(std::min(r.size(), core::kKeyLength + 1))));
    index(i);
  }
}

void NoteMerger::index(std::size_t i) {
  std::optional<Note> n = noteOfRecord(records_[i]);
  if (!n) return;
  if (n->yearly()) yearly_[monthDayOf(n->day)] = i;
  else once_.try_emplace(n->day, i);
}

NoteMerger::Outcome NoteMerger::add(const Note& note) {
  std::size_t* found = nullptr;
  if (note.yearly()) {
    auto it = yearly_.find(monthDayOf(note.day));
    if (it != yearly_.end()) found = &it->second;
  } else {
    auto it = once_.find(note.day);
    if (it != once_.end()) found = &it->second;
  }
  const std::string text = core::withoutRecordEnd(note.text);
  const bool asIs = shownAsIs(text);
  if (found == nullptr) {
    records_.push_back(core::dayKey(note.day) + note.flag + text);
    asIs_.push_back(asIs);
    index(records_.size() - 1);
    return Outcome::Added;
  }
  // A day that many series fall on grows long: its text, known to be shown as it
  // is, is searched without being converted again for each note.
  std::string& day = records_[*found];
  std::string_view held = std::string_view(day).substr(core::kKeyLength + 1);
  const bool noteAsIs = note.text.find(core::kRecordEnd) == std::string::npos ? asIs : shownAsIs(note.text);
  if (asIs_[*found] && noteAsIs ? holdsShown(held, note.text) : holdsText(held, note.text))
    return Outcome::Present;
  day += kParagraphBreak;
  day += text;
  asIs_[*found] = asIs_[*found] && asIs;
  return Outcome::Joined;
}

std::string NoteMerger::fileBytes() const {
  std::string out;
  std::size_t size = 0;
  for (const std::string& r : records_) size += r.size() + 1;
  out.reserve(size);
  for (const std::string& r : records_) {
    if (r.size() <= core::kKeyLength + 1) continue;
    out += r;
    out += core::kRecordEnd;
  }
  return out;
}

}  // namespace daylo::ical
