#include "core/notes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <new>

namespace daylo::core {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The letter that stands for "minus, ten-thousands digit n" in a day key.
constexpr char kFirstLongKeyLetter = 'A';

// Reads a key as the old files were read: a signed decimal number up to the
// first character that cannot continue it, no number giving 0, rounded to the
// nearest whole number (halves to even).
Serial readDecimalKey(std::string_view k) {
  std::size_t i = 0;
  while (i < k.size() && k[i] == ' ') ++i;
  bool negative = false;
  if (i < k.size() && (k[i] == '-' || k[i] == '+')) negative = k[i++] == '-';
  long whole = 0;
  for (; i < k.size() && isDigit(k[i]); ++i) whole = whole * 10 + (k[i] - '0');
  if (i < k.size() && k[i] == '.') {
    std::string_view frac = k.substr(i + 1);
    std::size_t n = 0;
    while (n < frac.size() && isDigit(frac[n])) ++n;
    frac = frac.substr(0, n);
    if (!frac.empty()) {
      bool rest = frac.find_first_not_of('0', 1) != std::string_view::npos;
      if (frac[0] > '5' || (frac[0] == '5' && (rest || whole % 2 == 1))) ++whole;
    }
  }
  return static_cast<Serial>(negative ? -whole : whole);
}

bool isContinuationByte(char c) {
  auto b = static_cast<unsigned char>(c);
  return b >= 0x80 && b <= 0xBF;
}

const std::string kSaveWarning = " Error.   We will save your work up to this point to disk.";
const std::string kOpenProblem = " Problem opening CAL.DAT.";

}  // namespace

// ---- records and keys ----

NoteEntry NoteEntry::fromRecord(std::string record) {
  NoteEntry e;
  e.record = std::move(record);
  Serial s = keySerial(e.record);
  if (inRange(s)) {
    e.year = yearOf(s).valueOr(0);
    e.month = monthOf(s).valueOr(0);
    e.day = dayOf(s).valueOr(0);
  }
  return e;
}

char NoteEntry::flag() const { return record.size() > kKeyLength ? record[kKeyLength] : '\0'; }

std::string_view NoteEntry::text() const {
  std::string_view r = record;
  return r.size() > kKeyLength + 1 ? r.substr(kKeyLength + 1) : std::string_view{};
}

bool NoteEntry::shown() const { return flag() == kOnceShown || flag() == kYearlyShown; }
bool NoteEntry::yearly() const { return flag() == kYearlyShown || flag() == kYearlyHidden; }

bool noteMatchesDay(const NoteEntry& e, int year, int month, int day) {
  if (e.yearly()) return e.month == month && e.day == day;
  return e.year == year && e.month == month && e.day == day;
}

// Day keys. A serial that is five characters wide is written as its decimal text
// ("35250", "-1234"). Shorter serials (-999..9999, 5 April 1897 - 17 May 1927) are
// padded with zeros after the sign: 123 -> "00123", -45 -> "-0045"; they read back
// as decimal numbers. Six-character serials (-53688..-10000, 1 January 1753 -
// 13 August 1872) are written as a letter that stands for the minus sign and the
// ten-thousands digit (A = 1 ... E = 5) and the last four digits: -10000 ->
// "A0000", -53688 -> "E3688". No decimal number begins with a letter, so these
// keys never read as another day. keySerial reads all three forms.
std::string dayKey(Serial s) {
  if (s >= 10000 && s <= 99999) return std::to_string(s);
  if (s >= 0 && s < 10000) {
    std::string digits = std::to_string(s);
    return std::string(kKeyLength - digits.size(), '0') + digits;
  }
  if (s < 0 && s > -10000) {
    std::string digits = std::to_string(-s);
    return "-" + std::string(kKeyLength - 1 - digits.size(), '0') + digits;
  }
  if (s <= -10000 && s >= -59999) {
    std::string low = std::to_string(-s % 10000);
    char letter = static_cast<char>(kFirstLongKeyLetter + (-s / 10000) - 1);
    return letter + std::string(4 - low.size(), '0') + low;
  }
  return std::to_string(s);  // outside the calendar's range: never a five-character key
}

Serial keySerial(std::string_view record) {
  std::string_view k = record.substr(0, std::min(record.size(), kKeyLength));
  if (k.size() == kKeyLength && k[0] >= kFirstLongKeyLetter && k[0] <= kFirstLongKeyLetter + 4 &&
      isDigit(k[1]) && isDigit(k[2]) && isDigit(k[3]) && isDigit(k[4])) {
    int ten = k[0] - kFirstLongKeyLetter + 1;
    return -(ten * 10000 + readDecimalKey(k.substr(1)));
  }
  return readDecimalKey(k);
}

std::string withoutRecordEnd(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != kRecordEnd) {
      out += text[i];
      continue;
    }
    out += "\xEF\xBF\xBD";
    // 0xEE leads a three-byte character: take its continuation bytes with it.
    for (int k = 0; k < 2 && i + 1 < text.size() && isContinuationByte(text[i + 1]); ++k) ++i;
  }
  return out;
}

std::string calDatPath(const std::string& programDir) { return programDir + "/CAL.DAT"; }

// ---- the file ----

void NoteStore::load(const std::string& path) {
  entries_.clear();
  firstOfKey_.clear();
  unread_ = Status{};
  changed_ = false;
  // O_NONBLOCK: a FIFO in the file's place must not hang the start.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno != ENOENT) unread_ = errorFromErrno(errno);
    return;
  }
  std::string bytes;
  bool ok = false;
  try {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
      // A file far too big to be notes (start-up refuses it) is never read, and the
      // table is never saved over it.
      const auto tooBig = [](std::uint64_t size) { return size > kMaxNotesFileSize; };
      if (tooBig(static_cast<std::uint64_t>(st.st_size))) unread_ = Error{kOutOfMemory};
      else bytes.reserve(static_cast<std::size_t>(st.st_size));
      char buf[1 << 16];
      while (unread_) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) {
          ok = true;
          break;
        }
        if (n < 0) {
          unread_ = errorFromErrno(errno);
          break;
        }
        bytes.append(buf, static_cast<std::size_t>(n));
        if (tooBig(bytes.size())) unread_ = Error{kOutOfMemory};  // it grew meanwhile
      }
    }
  } catch (const std::bad_alloc&) {
    unread_ = Error{kOutOfMemory};
  }
  ::close(fd);
  if (ok) parse(bytes);
}

void NoteStore::parse(std::string_view bytes) {
  entries_.clear();
  changed_ = false;
  try {
    for (std::size_t end; (end = bytes.find(kRecordEnd)) != std::string_view::npos;) {
      entries_.push_back(NoteEntry::fromRecord(std::string(bytes.substr(0, end))));
      bytes.remove_prefix(end + 1);
    }
    reindex();
  } catch (const std::bad_alloc&) {
    entries_.clear();
    firstOfKey_.clear();
    unread_ = Error{kOutOfMemory};  // the file's notes must not be written over
  }
}

std::string NoteStore::serialize() const {
  std::string out;
  for (const NoteEntry& e : entries_) {
    if (e.record.size() <= kKeyLength + 1) continue;  // key and flag alone: nothing to keep
    out += e.record;
    out += kRecordEnd;
  }
  return out;
}

Status NoteStore::save(const std::string& path) {
  // A file that is there but could not be read is never replaced by what little
  // the table holds: its notes would be gone.
  if (!unread_) return unread_;
  Status s;
  try {
    s = writeNotesFile(path, serialize(), lock_.held() ? &lock_ : nullptr);
  } catch (const std::bad_alloc&) {
    return Error{kOutOfMemory};
  }
  if (s) changed_ = false;
  return s;
}

Status NoteStore::saveChanges(const std::string& path) {
  if (!changed_) return {};
  return save(path);
}

// ---- the table ----

void NoteStore::reindex() {
  firstOfKey_.clear();
  for (int i = 0; i < count(); ++i) {
    const std::string& r = entries_[static_cast<std::size_t>(i)].record;
    if (r.size() >= kKeyLength) firstOfKey_.emplace(r.substr(0, kKeyLength), i);
  }
}

std::optional<int> NoteStore::find(Serial s) const {
  auto it = firstOfKey_.find(dayKey(s));
  if (it == firstOfKey_.end()) return std::nullopt;
  return it->second;
}

Status NoteStore::append(NoteEntry entry) {
  if (count() == std::numeric_limits<int>::max()) return Error{kOutOfMemory};
  std::string key = entry.record.substr(0, kKeyLength);
  entries_.push_back(std::move(entry));
  try {
    if (key.size() == kKeyLength) firstOfKey_.emplace(std::move(key), count() - 1);
  } catch (...) {
    entries_.pop_back();
    throw;
  }
  return {};
}

StoreOutcome NoteStore::store(Serial s, char flag, std::string_view text,
                              const std::string& path) {
  StoreOutcome out;
  std::optional<int> found = find(s);
  if (text.empty()) {
    if (found) {
      if (entries_[static_cast<std::size_t>(*found)].record.size() > kKeyLength + 1) changed_ = true;
      entries_.erase(entries_.begin() + *found);
      reindex();
      out.action = StoreAction::Deleted;
    }
    return out;
  }
  out.textReplaced = text.find(kRecordEnd) != std::string_view::npos;
  Status st;
  try {
    std::string key = dayKey(s);
    std::size_t size = key.size() + 1 + text.size();
    if (check_) st = check_(size);
    if (st) {
      std::string record = key + flag + withoutRecordEnd(text);
      if (found) {
        std::string& old = entries_[static_cast<std::size_t>(*found)].record;
        if (old != record) changed_ = true;
        old = std::move(record);
        out.action = StoreAction::Replaced;
      } else {
        st = append(NoteEntry::fromRecord(std::move(record)));
        if (st) changed_ = true;
        out.action = StoreAction::Appended;
      }
    }
  } catch (const std::bad_alloc&) {
    st = Error{kOutOfMemory};
  } catch (const std::length_error&) {
    st = Error{kOutOfMemory};
  }
  if (st) return out;

  // The note could not be stored: keep what is already there on disk.
  out.messages.push_back(std::string(st.error().text()) + kSaveWarning);
  Status saved = saveChanges(path);
  if (saved) {
    out.action = StoreAction::Failed;
  } else {
    out.action = StoreAction::FailedUnsaved;
    out.messages.push_back(std::string(saved.error().text()) + kOpenProblem);
  }
  return out;
}

bool StoreOutcome::redrawGrid() const {
  return action != StoreAction::Unchanged && action != StoreAction::FailedUnsaved;
}
bool StoreOutcome::closeNotepad() const { return action != StoreAction::FailedUnsaved; }
bool StoreOutcome::clearText() const {
  return action != StoreAction::Unchanged && action != StoreAction::Deleted;
}

// ---- quitting ----

std::optional<std::string> quitSave(NoteStore& store, const std::string& path) {
  Status s = store.saveChanges(path);
  if (s) return std::nullopt;
  return std::string(s.error().text());
}

std::optional<std::string> signalSave(NoteStore& store, const std::string& path) {
  Status s = store.saveChanges(path);
  if (s) return std::nullopt;
  // The line goes to a terminal: no control character of the path may reach it.
  return "daylo: the notes could not be saved to " + printable(path) + ": " +
         std::string(s.error().text()) + "\n";
}

}  // namespace daylo::core
