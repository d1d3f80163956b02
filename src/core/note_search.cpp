// Compiled for speed (-O2)
#include "core/note_search.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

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

// Writes the UTF-8 of `cp` at `out`; returns the end.
char* putUtf8(char32_t cp, char* out) {
  if (cp < 0x80) {
    *out++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out++ = static_cast<char>(0xC0 | (cp >> 6));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (cp >> 12));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (cp >> 18));
    *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

char* putTwo(const char* two, char* out) {
  *out++ = two[0];
  *out++ = two[1];
  return out;
}

// The folded form of one character, written at `out` (at most as many bytes as
// its UTF-8 takes, or 3 for a code page 437 byte); returns the end.
char* putFolded(char32_t cp, char* out) {
  if (cp < 0x80) {
    *out++ = cp < 0x20 || cp == 0x7F ? ' ' : static_cast<char>(cp >= 'A' && cp <= 'Z' ? cp + 0x20 : cp);
    return out;
  }
  if (cp >= 0xC0 && cp <= 0xFF) {
    char base = kLatin1[cp - 0xC0];
    if (base == '=') return putUtf8(cp, out);
    if (base != '2') {
      *out++ = base;
      return out;
    }
    switch (cp | 0x20) {
      case 0xE6: return putTwo("ae", out);
      case 0xFE: return putTwo("th", out);
      default: return putTwo("ss", out);  // U+00DF
    }
  }
  if (cp >= 0x100 && cp <= 0x17F) {
    char base = kLatinExtendedA[cp - 0x100];
    if (base == '2') return putTwo(cp < 0x140 ? "ij" : "oe", out);
    *out++ = base;
    return out;
  }
  if (cp >= 0x300 && cp <= 0x36F) return out;  // a combining accent
  switch (cp) {
    case 0x2018: case 0x2019: case 0x201B: case 0x2032: *out++ = '\''; return out;
    case 0x201C: case 0x201D: case 0x201F: case 0x2033: *out++ = '"'; return out;
    case 0x00A0: *out++ = ' '; return out;  // a no-break space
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
  return putUtf8(folded, out);
}

bool isBlank(char c) { return c == ' '; }

}  // namespace

void appendFolded(std::string_view text, std::string& out) {
  // A character folds to at most the bytes of its UTF-8, a code page 437 byte to
  // at most three.
  const std::size_t had = out.size();
  out.resize(had + 3 * text.size());
  char* o = out.data() + had;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    auto b = static_cast<unsigned char>(*p);
    if (b < 0x80) {
      *o++ = b >= 'A' && b <= 'Z' ? static_cast<char>(b + 0x20) : b < 0x20 || b == 0x7F ? ' ' : static_cast<char>(b);
      ++p;
      continue;
    }
    char32_t cp = 0;
    int len = decodeUtf8(std::string_view(p, static_cast<std::size_t>(end - p)), cp);
    if (len > 0) {
      o = putFolded(cp, o);
    } else {
      o = putFolded(cp437Glyph(b), o);  // shown as its code page 437 glyph
      len = 1;
    }
    p += len;
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
}

namespace {

bool isAscii(std::string_view text) {
  // Eight bytes at a time, then the rest.
  std::uint64_t any = 0;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    any |= w;
  }
  for (; i < text.size(); ++i) any |= static_cast<unsigned char>(text[i]);
  return (any & 0x8080808080808080ull) == 0;
}

// Whether ASCII `text` holds the folded word `key` (printable ASCII without a blank),
// capitals as small letters: the folded text would hold it there too, and nowhere
// else, since the controls it folds to blanks are in no word. A letter is compared
// with its case bit (0x20) set, which joins only its capital to it.
bool holdsAscii(std::string_view text, std::string_view key) {
  if (key.size() > text.size()) return false;
  auto caseBit = [](char k) { return k >= 'a' && k <= 'z' ? 0x20 : 0; };
  auto startsAt = [&](std::size_t i) {
    for (std::size_t k = 0; k < key.size(); ++k)
      if ((text[i + k] | caseBit(key[k])) != key[k]) return false;
    return true;
  };
  const char first = key[0];
  const int firstCase = caseBit(first);
  for (std::size_t i = 0, last = text.size() - key.size(); i <= last; ++i)
    if ((text[i] | firstCase) == first && startsAt(i)) return true;
  return false;
}

}  // namespace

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
  asciiKeys_ = std::all_of(keys_.begin(), keys_.end(), [](const std::string& k) { return isAscii(k); });
}

bool NoteSearch::matches(std::string_view text) const {
  if (keys_.empty()) return false;
  // Most notes are ASCII: compared in place, without a folded copy.
  if (isAscii(text)) {
    return asciiKeys_ && std::all_of(keys_.begin(), keys_.end(), [&](const std::string& k) { return holdsAscii(text, k); });
  }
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

std::vector<FoundText> findNoteTexts(const NoteStore& notes, const NoteSearch& search) {
  std::vector<FoundText> found;
  if (search.empty()) return found;
  notes.forEachNote([&](int i, NoteView e) {
    std::string_view text = e.text();
    if (text.empty() || !search.matches(text)) return;
    Serial day = keySerial(e.record);
    if (inRange(day)) found.push_back({{day, i}, text});
  });
  // A file kept in date order needs no sort.
  auto earlier = [](const FoundText& a, const FoundText& b) { return a.note.day < b.note.day; };
  if (!std::is_sorted(found.begin(), found.end(), earlier)) std::stable_sort(found.begin(), found.end(), earlier);
  return found;
}

std::vector<FoundNote> findNotes(const NoteStore& notes, const NoteSearch& search) {
  std::vector<FoundText> texts = findNoteTexts(notes, search);
  std::vector<FoundNote> found;
  found.reserve(texts.size());
  for (const FoundText& t : texts) found.push_back(t.note);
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
