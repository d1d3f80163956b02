// Compiled for speed (-O2)
#include "core/note_search.h"

#include <algorithm>

#include "core/cp437.h"
#include "core/utf8.h"

namespace daylo::core {

namespace {

// The base letters of U+0100-U+017F (Latin Extended-A); '2' stands for the two
// ligatures, which fold to two letters.
constexpr std::string_view kLatinExtendedA =
    "aaaaaacccccccc" "dddd" "eeeeeeeeee" "gggggggg" "hhhh" "iiiiiiiiii" "22" "jj" "kkk"
    "llllllllll" "nnnnnnnnn" "oooooo" "22" "rrrrrr" "ssssssss" "tttttt" "uuuuuuuuuuuu"
    "ww" "yyy" "zzzzzz" "s";
static_assert(kLatinExtendedA.size() == 0x80);

// U+00C0-U+00FF: base letters; '2' for the letters that fold to two, '=' for the
// two signs (multiplication, division), which stay.
constexpr std::string_view kLatin1 =
    "aaaaaa2ceeeeiiii" "dnooooo=ouuuuy22" "aaaaaa2ceeeeiiii" "dnooooo=ouuuuy2y";
static_assert(kLatin1.size() == 0x40);

std::string_view latin1Pair(char32_t cp) {
  switch (cp | 0x20) {
    case 0xE6: return "ae";
    case 0xFE: return "th";
    default: return "ss";  // U+00DF
  }
}

// The folded form of one character.
void appendFoldedChar(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    if (cp < 0x20 || cp == 0x7F) out += ' ';
    else out += static_cast<char>(cp >= 'A' && cp <= 'Z' ? cp + 0x20 : cp);
    return;
  }
  if (cp >= 0xC0 && cp <= 0xFF) {
    char base = kLatin1[cp - 0xC0];
    if (base == '2') out += latin1Pair(cp);
    else if (base == '=') out += encodeUtf8(cp);
    else out += base;
    return;
  }
  if (cp >= 0x100 && cp <= 0x17F) {
    char base = kLatinExtendedA[cp - 0x100];
    if (base == '2') out += cp < 0x140 ? "ij" : "oe";
    else out += base;
    return;
  }
  if (cp >= 0x300 && cp <= 0x36F) return;  // a combining accent
  switch (cp) {
    case 0x2018: case 0x2019: case 0x201B: case 0x2032: out += '\''; return;
    case 0x201C: case 0x201D: case 0x201F: case 0x2033: out += '"'; return;
    case 0x00A0: out += ' '; return;  // a no-break space
    default: break;
  }
  char32_t folded = cp;
  if (cp >= 0x370 && cp <= 0x3FF) {
    // Greek: small letters without their tonos or dialytika, final sigma as sigma.
    switch (cp) {
      case 0x386: case 0x3AC: folded = 0x3B1; break;
      case 0x388: case 0x3AD: folded = 0x3B5; break;
      case 0x389: case 0x3AE: folded = 0x3B7; break;
      case 0x38A: case 0x3AF: case 0x390: case 0x3AA: case 0x3CA: folded = 0x3B9; break;
      case 0x38C: case 0x3CC: folded = 0x3BF; break;
      case 0x38E: case 0x3CD: case 0x3B0: case 0x3AB: case 0x3CB: folded = 0x3C5; break;
      case 0x38F: case 0x3CE: folded = 0x3C9; break;
      case 0x3C2: folded = 0x3C3; break;
      default:
        if (cp >= 0x391 && cp <= 0x3A9) folded = cp + 0x20;
        break;
    }
  } else if (cp >= 0x400 && cp <= 0x42F) {
    folded = cp < 0x410 ? cp + 0x50 : cp + 0x20;  // Cyrillic capitals
  }
  if (folded == 0x451) folded = 0x435;  // ё as е, as Russian is mostly written
  out += encodeUtf8(folded);
}

bool isBlank(char c) { return c == ' '; }

}  // namespace

void appendFolded(std::string_view text, std::string& out) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    auto b = static_cast<unsigned char>(text[i]);
    if (b >= 0x20 && b < 0x7F) {
      out += static_cast<char>(b >= 'A' && b <= 'Z' ? b + 0x20 : b);
      ++i;
      continue;
    }
    char32_t cp = 0;
    int len = b < 0x80 ? 1 : decodeUtf8(text.substr(i), cp);
    if (b < 0x80) {
      out += ' ';  // a control byte, a line break
    } else if (len > 0) {
      appendFoldedChar(cp, out);
    } else {
      appendFoldedChar(cp437Glyph(b), out);  // shown as its code page 437 glyph
      len = 1;
    }
    i += static_cast<std::size_t>(len);
  }
}

NoteSearch::NoteSearch(std::string_view words) {
  std::string folded;
  appendFolded(words, folded);
  std::size_t i = 0;
  while (i < folded.size()) {
    while (i < folded.size() && isBlank(folded[i])) ++i;
    std::size_t start = i;
    while (i < folded.size() && !isBlank(folded[i])) ++i;
    if (i > start) keys_.push_back(folded.substr(start, i - start));
  }
}

bool NoteSearch::matches(std::string_view text) const {
  if (keys_.empty()) return false;
  folded_.clear();
  appendFolded(text, folded_);
  return std::all_of(keys_.begin(), keys_.end(),
                     [&](const std::string& k) { return folded_.find(k) != std::string::npos; });
}

bool NoteSearch::narrows(const NoteSearch& wider) const {
  if (empty() || wider.empty()) return false;
  return std::all_of(wider.keys_.begin(), wider.keys_.end(), [&](const std::string& w) {
    return std::any_of(keys_.begin(), keys_.end(), [&](const std::string& k) { return k.find(w) != std::string::npos; });
  });
}

namespace {

// The note of entry i, when it is one a search may find: its day, else nothing.
bool searchable(const NoteStore& notes, int i, Serial& day) {
  NoteView e = notes.note(i);
  if (e.text().empty()) return false;
  day = keySerial(e.record);
  return inRange(day);
}

}  // namespace

std::vector<FoundNote> findNotes(const NoteStore& notes, const NoteSearch& search) {
  std::vector<FoundNote> found;
  if (search.empty()) return found;
  for (int i = 0; i < notes.count(); ++i) {
    Serial day = 0;
    if (searchable(notes, i, day) && search.matches(notes.note(i).text())) found.push_back({day, i});
  }
  std::stable_sort(found.begin(), found.end(), [](const FoundNote& a, const FoundNote& b) { return a.day < b.day; });
  return found;
}

std::vector<FoundNote> findNotes(const NoteStore& notes, const NoteSearch& search,
                                 std::span<const FoundNote> among) {
  std::vector<FoundNote> found;
  for (const FoundNote& f : among)
    if (f.entry >= 0 && f.entry < notes.count() && search.matches(notes.note(f.entry).text())) found.push_back(f);
  return found;
}

std::string_view firstLine(std::string_view text) { return text.substr(0, text.find_first_of("\r\n")); }

}  // namespace daylo::core
