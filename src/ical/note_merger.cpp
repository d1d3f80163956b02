#include "ical/note_merger.h"

#include <algorithm>
#include <chrono>

#include "core/notes.h"

namespace daylo::ical {

namespace {

constexpr std::string_view kParagraphBreak = "\r\n\r\n";

int monthDayOf(core::Serial s) {
  std::chrono::year_month_day d{core::toSysDays(s)};
  // A day is below 32, so no two dates share a number: 25 December gives 12 * 32 + 25 = 409.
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

// What a record takes in the notes file.
std::uint64_t fileSizeOf(std::string_view record) {
  return record.size() > core::kKeyLength + 1 ? record.size() + 1 : 0;
}

// Two independent 64-bit hashes of the bytes (FNV-1a and a multiply-rotate): no two
// paragraphs that differ share both.
std::pair<std::uint64_t, std::uint64_t> hashPair(std::string_view s) {
  std::uint64_t a = 14695981039346656037ull, b = 0x9E3779B97F4A7C15ull ^ s.size();
  for (unsigned char c : s) {
    a = (a ^ c) * 1099511628211ull;
    b = ((b ^ c) * 0xBF58476D1CE4E5B9ull);
    b ^= b >> 29;
  }
  return {a, b};
}

// Text that holdsText finds only where it stands between paragraph breaks, and that
// the split at each break gives whole: no break inside it, no line break at either end.
bool plainParagraph(std::string_view shown) {
  return !shown.empty() && shown.find(kParagraphBreak) == std::string_view::npos && shown.front() != '\r' &&
         shown.front() != '\n' && shown.back() != '\r' && shown.back() != '\n';
}

// The text as displayText shows it, without a copy's conversion where it is that already.
std::string shownText(std::string_view text) { return shownAsIs(text) ? std::string(text) : displayText(text); }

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
    fileSize_ += fileSizeOf(r);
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
  // Assignment lets a later yearly record win, while try_emplace keeps the first, so records must
  // be indexed in table order.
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
    fileSize_ += fileSizeOf(records_.back());
    return Outcome::Added;
  }
  if (holds(*found, note.text)) return Outcome::Present;
  std::string& day = records_[*found];
  const bool plainEnd = day.size() > core::kKeyLength + 1 && day.back() != '\r' && day.back() != '\n';
  fileSize_ -= fileSizeOf(day);
  day += kParagraphBreak;
  day += text;
  fileSize_ += fileSizeOf(day);
  asIs_[*found] = asIs_[*found] && asIs;
  // The paragraphs known of the record follow: those of the new text, when the
  // break before it ends the old last one where it ended; else all again.
  if (auto it = paragraphs_.find(*found); it != paragraphs_.end()) {
    std::string shown = shownText(text);
    if (plainEnd && !shown.empty() && shown[0] != '\r' && shown[0] != '\n') addParagraphs(it->second, shown);
    else paragraphs_.erase(it);
  }
  return Outcome::Joined;
}

void NoteMerger::addParagraphs(std::set<std::pair<std::uint64_t, std::uint64_t>>& into, std::string_view shown) {
  // Split at each break from the left; a run of three line breaks leaves one at the
  // start of the next part, which holdsText also finds without it.
  for (std::size_t from = 0;;) {
    std::size_t end = std::min(shown.find(kParagraphBreak, from), shown.size());
    std::string_view part = shown.substr(from, end - from);
    into.insert(hashPair(part));
    if (part.starts_with("\r\n")) into.insert(hashPair(part.substr(2)));
    if (end == shown.size()) break;
    from = end + kParagraphBreak.size();
  }
}

bool NoteMerger::holds(std::size_t i, std::string_view text) {
  std::string_view day = std::string_view(records_[i]).substr(core::kKeyLength + 1);
  std::string wanted = shownText(text);
  if (!plainParagraph(wanted)) return asIs_[i] && shownAsIs(text) ? holdsShown(day, text) : holdsText(day, text);
  auto [it, made] = paragraphs_.try_emplace(i);
  if (made) addParagraphs(it->second, asIs_[i] ? std::string(day) : displayText(day));
  return it->second.count(hashPair(wanted)) > 0;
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
