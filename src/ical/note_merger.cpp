#include "ical/note_merger.h"

#include <chrono>

#include "core/notes.h"

namespace daylo::ical {

namespace {

constexpr std::string_view kParagraphBreak = "\r\n\r\n";

int monthDayOf(core::Serial s) {
  std::chrono::year_month_day d{core::toSysDays(s)};
  return static_cast<int>(static_cast<unsigned>(d.month())) * 32 + static_cast<int>(static_cast<unsigned>(d.day()));
}

}  // namespace

bool holdsText(std::string_view text, std::string_view part) {
  std::string whole = displayText(text), wanted = displayText(part);
  if (wanted.empty()) return true;
  for (std::size_t at = whole.find(wanted); at != std::string::npos; at = whole.find(wanted, at + 1)) {
    bool startsParagraph = at == 0 || std::string_view(whole).substr(0, at).ends_with(kParagraphBreak);
    std::size_t end = at + wanted.size();
    bool endsParagraph = end == whole.size() || std::string_view(whole).substr(end).starts_with(kParagraphBreak);
    if (startsParagraph && endsParagraph) return true;
  }
  return false;
}

namespace {

// What a record takes in the notes file.
std::uint64_t fileSizeOf(std::string_view record) {
  return record.size() > core::kKeyLength + 1 ? record.size() + 1 : 0;
}

}  // namespace

NoteMerger::NoteMerger(std::vector<std::string> records) : records_(std::move(records)) {
  for (std::size_t i = 0; i < records_.size(); ++i) {
    index(i);
    fileSize_ += fileSizeOf(records_[i]);
  }
}

std::uint64_t NoteMerger::mostAdded(const Note& note) {
  // A 0xEE of the text may become two bytes (withoutRecordEnd); a joined text comes
  // after a blank line.
  return core::kKeyLength + 1 + 2 * std::uint64_t{note.text.size()} + kParagraphBreak.size() + 1;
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
  if (found == nullptr) {
    records_.push_back(note.record());
    index(records_.size() - 1);
    fileSize_ += fileSizeOf(records_.back());
    return Outcome::Added;
  }
  std::string& day = records_[*found];
  std::string_view text = std::string_view(day).substr(core::kKeyLength + 1);
  if (holdsText(text, note.text)) return Outcome::Present;
  fileSize_ -= fileSizeOf(day);
  day += kParagraphBreak;
  day += core::withoutRecordEnd(note.text);
  fileSize_ += fileSizeOf(day);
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
