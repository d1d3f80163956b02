// Compiled for speed (-O2): loading and searching the notes go through every record.

#include "core/notes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/month_layout.h"
#include "core/utf8.h"

namespace daylo::core {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A hash of a file's bytes, to tell whether another program rewrote it: eight
// bytes at a time, mixed by multiplication. Not for anyone trying to fool it.
std::uint64_t hashOf(std::string_view b) {
  std::uint64_t h = 0x243F6A8885A308D3ull ^ b.size();
  std::size_t i = 0;
  for (; i + 8 <= b.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, b.data() + i, 8);
    h = (h ^ w) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  }
  for (; i < b.size(); ++i) h = (h ^ static_cast<unsigned char>(b[i])) * 0x100000001B3ull;
  return h ^ (h >> 32);
}

std::int64_t nowNs() {
  struct timespec ts {};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Which of the versions of one day's note a merge keeps, given what it was at the
// last load or save (`base`), what this run made of it (`ours`) and what the other
// writer's file holds (`theirs`); none for no note.
std::optional<std::string> mergedNote(const std::optional<std::string>& base, const std::optional<std::string>& ours,
                                      const std::optional<std::string_view>& theirs) {
  auto same = [](const std::optional<std::string>& a, const std::optional<std::string_view>& b) {
    return a.has_value() == b.has_value() && (!a || *a == *b);
  };
  if (same(base, theirs)) return ours;  // only this run changed it
  if (same(ours, theirs) || ours == base) return theirs ? std::optional<std::string>(*theirs) : std::nullopt;
  if (!theirs) return ours;  // the other deleted it, this run changed it: kept
  if (!ours) return std::string(*theirs);  // this run deleted it, the other changed it: kept
  constexpr std::size_t kHead = kKeyLength + 1;
  std::string_view ourText = std::string_view(*ours).substr(std::min(ours->size(), kHead));
  std::string_view theirText = theirs->substr(std::min(theirs->size(), kHead));
  if (ourText == theirText) return ours;  // only the flags differ: this run's
  std::string both = ours->substr(0, kHead);
  both.append(ourText).append("\r\n").append(NoteStore::kOtherTextFollows).append("\r\n").append(theirText);
  return both;
}

// The records of one key a merge keeps, given what they were at the last load or
// save, what this run made of them and what the other writer's file holds. A key
// of one note at most on each side is one note (mergedNote); with more, each
// record is taken alone: this run's records, but for those it kept that the other
// writer deleted, then the other's records that are new to both.
std::vector<std::string> mergedDay(const std::vector<std::string>& base, const std::vector<std::string>& ours,
                                   const std::vector<std::string_view>& theirs) {
  auto sameAs = [](const std::vector<std::string>& a, const std::vector<std::string_view>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  };
  if (sameAs(base, theirs)) return ours;  // only this run changed them
  if (ours == base || sameAs(ours, theirs)) return {theirs.begin(), theirs.end()};
  if (base.size() <= 1 && ours.size() <= 1 && theirs.size() <= 1) {
    auto one = [](const auto& v) {
      return v.empty() ? std::nullopt : std::optional<std::string>(std::string(v.front()));
    };
    std::optional<std::string_view> their;
    if (!theirs.empty()) their = theirs.front();
    std::optional<std::string> kept = mergedNote(one(base), one(ours), their);
    return kept ? std::vector<std::string>{*kept} : std::vector<std::string>{};
  }
  std::map<std::string_view, int> inBase, inTheirs;
  for (const std::string& r : base) ++inBase[r];
  for (std::string_view r : theirs) ++inTheirs[r];
  std::vector<std::string> out;
  for (const std::string& r : ours) {
    int& b = inBase[r];
    int& t = inTheirs[r];
    if (b > 0 && t == 0) {  // kept here, deleted there
      --b;
      continue;
    }
    if (b > 0) --b;
    if (t > 0) --t;
    out.push_back(r);
  }
  for (std::string_view r : theirs) {
    int& t = inTheirs[r];
    if (t == 0) continue;  // taken with this run's
    --t;
    int& b = inBase[r];
    if (b > 0) {  // as it was: changed or deleted here
      --b;
      continue;
    }
    out.emplace_back(r);
  }
  return out;
}

// The usual key, five digits (what keySerial reads first).
bool fiveDigits(const char* k) {
  for (std::size_t i = 0; i < kKeyLength; ++i)
    if (!isDigit(k[i])) return false;
  return true;
}
Serial fiveDigitValue(const char* k) {
  return (((k[0] - '0') * 10 + (k[1] - '0')) * 10 + (k[2] - '0')) * 100 + (k[3] - '0') * 10 + (k[4] - '0');
}

// The letter that stands for "minus, ten-thousands digit n" in a day key.
constexpr char kFirstLongKeyLetter = 'A';

// Reads a decimal key, as CAL.DAT files hold them: a signed decimal number up to the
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

const std::string kSaveWarning = " Error.   We will save your work up to this point to disk.";
const std::string kOpenProblem = " Problem opening CAL.DAT.";
const std::string kTooLargeToStore =
    "With this note CAL.DAT would be larger than " + std::to_string(kMaxNotesFileSize >> 20) +
    " MiB, more than can be loaded at the next start. The note is not being stored.";

}  // namespace

// ---- records and keys ----

namespace {

char recordFlag(std::string_view r) { return r.size() > kKeyLength ? r[kKeyLength] : '\0'; }
std::string_view recordText(std::string_view r) {
  return r.size() > kKeyLength + 1 ? r.substr(kKeyLength + 1) : std::string_view{};
}
bool shownFlag(char f) { return f == kOnceShown || f == kYearlyShown; }
bool yearlyFlag(char f) { return f == kYearlyShown || f == kYearlyHidden; }

}  // namespace

char NoteView::flag() const { return recordFlag(record); }
std::string_view NoteView::text() const { return recordText(record); }
bool NoteView::shown() const { return shownFlag(flag()); }
bool NoteView::yearly() const { return yearlyFlag(flag()); }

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
  if (k.size() == kKeyLength && fiveDigits(k.data()))  // the usual key: five digits
    return fiveDigitValue(k.data());
  if (k.size() == kKeyLength && k[0] >= kFirstLongKeyLetter && k[0] <= kFirstLongKeyLetter + 4 &&
      isDigit(k[1]) && isDigit(k[2]) && isDigit(k[3]) && isDigit(k[4])) {
    int ten = k[0] - kFirstLongKeyLetter + 1;
    return -(ten * 10000 + readDecimalKey(k.substr(1)));
  }
  return readDecimalKey(k);
}

namespace {

// What a byte 0xEE that is not part of a UTF-8 character shows as: its code page 437
// glyph, U+03B5.
constexpr std::string_view kShownEE = "\xCE\xB5";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the character U+E000-U+EFFF at `i` (it begins with 0xEE), or 0 when
// the 0xEE there is a byte of its own.
std::size_t recordEndCharacter(std::string_view text, std::size_t i) {
  char32_t cp = 0;
  return decodeUtf8(text.substr(i), cp) == 3 ? 3 : 0;
}

}  // namespace

std::string withoutRecordEnd(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0;;) {  // the runs between bytes 0xEE go over whole
    std::size_t at = text.find(kRecordEnd, i);
    out.append(text.substr(i, at == std::string_view::npos ? at : at - i));
    if (at == std::string_view::npos) return out;
    std::size_t n = recordEndCharacter(text, at);
    out += n == 0 ? kShownEE : kReplacement;
    i = at + std::max<std::size_t>(n, 1);
  }
}

std::vector<char32_t> unkeptCharacters(std::string_view text) {
  std::vector<char32_t> found;
  for (std::size_t i = text.find(kRecordEnd); i != std::string_view::npos;
       i = text.find(kRecordEnd, i + 1)) {
    char32_t cp = 0;
    if (recordEndCharacter(text, i) == 0) continue;
    decodeUtf8(text.substr(i), cp);
    if (std::find(found.begin(), found.end(), cp) == found.end()) found.push_back(cp);
  }
  return found;
}

std::string unkeptCharactersMessage(const std::vector<char32_t>& chars) {
  constexpr std::size_t kListed = 8;
  std::string list;
  for (std::size_t i = 0; i < chars.size() && i < kListed; ++i) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(chars[i]));
    if (i > 0) list += ", ";
    list += hex;
  }
  if (chars.size() > kListed) list += ", ...";
  return "CAL.DAT cannot keep the characters U+E000 to U+EFFF: " + list +
         (chars.size() == 1 ? " was" : " were") + " replaced by U+FFFD.";
}

std::string calDatPath(const std::string& programDir) { return programDir + "/CAL.DAT"; }

// ---- the buffers and the index ----

namespace {

constexpr std::uint32_t kMarkEvery = 16;  // a record start kept for every 16 records
constexpr std::uint32_t kShownBit = 0x80000000u;
constexpr std::uint32_t kEntryMask = ~kShownBit;
constexpr std::uint32_t kMaxEntries = kEntryMask;
// Set in the items of a load while they are grouped: the note is yearly. No entry
// number of a file reaches it (every record takes at least its end byte).
constexpr std::uint32_t kYearlyBit = 0x40000000u;
static_assert(kMaxNotesFileSize < kYearlyBit);

// Buckets of the index: once-only notes by blocks of 32 days (a month lies in at
// most two), yearly notes by month and day, and the notes whose key names no day
// of the calendar (only ever found).
constexpr int kBlockShift = 5;
constexpr std::size_t kOnceBuckets = static_cast<std::size_t>((kLastSerial - kFirstSerial) >> kBlockShift) + 1;
constexpr std::size_t kYearlyBuckets = 12 * 31;
constexpr std::size_t kOtherBucket = kOnceBuckets + kYearlyBuckets;
constexpr std::size_t kBuckets = kOtherBucket + 1;

// A record shorter than a key reads as a serial of at most four characters.
constexpr Serial kKeylessFirst = -999;
constexpr Serial kKeylessLast = 9999;

std::size_t onceBucket(Serial s) { return static_cast<std::size_t>((s - kFirstSerial) >> kBlockShift); }
std::size_t yearlyBucket(int month, int day) {
  return kOnceBuckets + static_cast<std::size_t>(month - 1) * 31 + static_cast<std::size_t>(day - 1);
}
std::size_t yearlyBucket(Serial s) {
  std::chrono::year_month_day d{toSysDays(s)};
  return yearlyBucket(static_cast<int>(unsigned(d.month())), static_cast<int>(unsigned(d.day())));
}

// The buckets that can hold a record whose key reads as `s`: once-only and yearly.
std::array<std::size_t, 2> bucketsOfDay(Serial s) {
  if (!inRange(s)) return {kOtherBucket, kOtherBucket};
  return {onceBucket(s), yearlyBucket(s)};
}

// The bucket of a keyed record.
std::size_t bucketOf(Serial s, bool yearly) {
  if (!inRange(s)) return kOtherBucket;
  return yearly ? yearlyBucket(s) : onceBucket(s);
}
std::size_t bucketOf(Serial s, char flag) { return bucketOf(s, yearlyFlag(flag)); }

bool keyless(std::string_view record, Serial s) {
  return record.size() < kKeyLength && s >= kKeylessFirst && s <= kKeylessLast;
}

// Eight bytes 0xEE as a word.
constexpr std::uint64_t kAllEnds = 0xEEEEEEEEEEEEEEEEull;

// The number of bytes 0xEE from `pos` on, at most `max`: each is an empty record.
std::size_t recordEndsAt(std::string_view b, std::size_t pos, std::size_t max) {
  std::size_t n = 0;
  const std::size_t limit = std::min(b.size() - pos, max);
  for (std::uint64_t w; n + 8 <= limit; n += 8) {
    std::memcpy(&w, b.data() + pos + n, 8);
    if (w != kAllEnds) break;
  }
  while (n < limit && b[pos + n] == kRecordEnd) ++n;
  return n;
}

std::size_t nextEnd(std::string_view b, std::size_t pos) {
  const void* e = std::memchr(b.data() + pos, static_cast<unsigned char>(kRecordEnd), b.size() - pos);
  return e ? static_cast<std::size_t>(static_cast<const char*>(e) - b.data()) : std::string::npos;
}

// Eight bytes of the file as a word, the first byte in the lowest bits.
[[maybe_unused]] std::uint64_t word(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}

// The top bit of every byte of `w` that is 0xEE, and no other bit.
[[maybe_unused]] std::uint64_t endBits(std::uint64_t w) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  const std::uint64_t v = w ^ kAllEnds;  // 0 where the byte was 0xEE
  return ~(((v & kLow7) + kLow7) | v | kLow7);
}

// The bytes 0xEE among the 64 bytes from `p`, as bits: bit i for byte i. Records
// are found by walking its set bits, so a block costs one unforeseen branch, not
// one for every record.
constexpr std::size_t kBlock = 64;
[[gnu::always_inline]] inline std::uint64_t endMask(const char* p) {
#if defined(__SSE2__)
  const __m128i ends = _mm_set1_epi8(static_cast<char>(kRecordEnd));
  auto part = [&](int i) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, ends))));
  };
  return part(0) | part(1) << 16 | part(2) << 32 | part(3) << 48;
#else
  std::uint64_t m = 0;
  for (std::size_t i = 0; i < kBlock / 8; ++i) {
    // The top bits of the bytes gathered into the lowest eight bits.
    std::uint64_t bits = ((endBits(word(p + 8 * i)) >> 7) * 0x0102040810204080ull) >> 56;
    m |= bits << (8 * i);
  }
  return m;
#endif
}

// The number of bytes 0xEE among the 64 bytes from `p`.
[[gnu::always_inline]] inline std::size_t endCount(const char* p) {
#if defined(__SSE2__)
  const __m128i ends = _mm_set1_epi8(static_cast<char>(kRecordEnd));
  __m128i sum = _mm_setzero_si128();  // each equal byte adds 1 (0 - (-1)) to its lane
  for (int i = 0; i < 4; ++i)
    sum = _mm_sub_epi8(sum, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i)), ends));
  __m128i halves = _mm_sad_epu8(sum, _mm_setzero_si128());
  return static_cast<std::size_t>(_mm_cvtsi128_si32(halves) + _mm_cvtsi128_si32(_mm_srli_si128(halves, 8)));
#else
  return static_cast<std::size_t>(std::popcount(endMask(p)));
#endif
}

// Room for `more` elements, growing by doubling, so that a push_back afterwards
// cannot throw.
template <class V>
void reserveMore(V& v, std::size_t more) {
  if (v.capacity() - v.size() >= more) return;
  v.reserve(std::max(v.size() + more, 2 * v.capacity()));
}

}  // namespace

std::string_view NoteStore::Records::view() const { return {bytes.data(), bytes.size()}; }

std::size_t NoteStore::Records::start(std::uint32_t r) const {
  std::string_view b = view();
  std::size_t pos = marks[r / kMarkEvery];
  for (std::uint32_t k = r % kMarkEvery; k > 0; --k) pos = nextEnd(b, pos) + 1;
  return pos;
}

std::string_view NoteStore::Records::at(std::uint32_t r) const {
  std::string_view b = view();
  std::size_t pos = start(r);
  return b.substr(pos, nextEnd(b, pos) - pos);
}

void NoteStore::Records::add(std::string_view record) {
  if (count % kMarkEvery == 0) marks.push_back(static_cast<std::uint32_t>(bytes.size()));
  bytes.insert(bytes.end(), record.begin(), record.end());
  bytes.push_back(kRecordEnd);
  ++count;
}

void NoteStore::clearTable() {
  file_ = Records{};
  added_ = Records{};
  runs_.clear();
  runStart_.clear();
  count_ = 0;
  items_.clear();
  bucketEnd_.clear();
  lastKeyless_.clear();
}

void NoteStore::allocateIndex() {
  if (bucketEnd_.empty()) bucketEnd_.assign(kBuckets, 0);
}

#if defined(__SANITIZE_ADDRESS__)
#define DAYLO_HEAP_ONLY 1  // the sanitizer watches the heap only
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define DAYLO_HEAP_ONLY 1
#endif
#endif

namespace {

// A block that nearly fills whole huge pages (2 MiB) takes them: one fault fills a
// huge page for the cost of a few small ones. The rest of its last huge page, at most
// a quarter of the block, is the price.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
[[maybe_unused]] std::size_t hugeLength(std::size_t bytes) {
  const std::size_t whole = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  return bytes >= kHugePage / 2 && whole - bytes <= bytes / 4 ? whole : 0;
}

}  // namespace

void* NoteStore::allocateBulk(std::size_t bytes) {
#ifdef DAYLO_HEAP_ONLY
  return ::operator new(bytes);
#else
#if defined(MADV_HUGEPAGE) && defined(MADV_POPULATE_WRITE)
  if (const std::size_t length = hugeLength(bytes); length > 0) {
    // A mapping one huge page longer, cut down to the aligned part.
    void* raw = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    {
      const auto at = reinterpret_cast<std::uintptr_t>(raw);
      const std::uintptr_t aligned = (at + kHugePage - 1) & ~(kHugePage - 1);
      if (aligned > at) ::munmap(raw, aligned - at);
      if (const std::size_t tail = at + kHugePage - aligned; tail > 0)
        ::munmap(reinterpret_cast<void*>(aligned + length), tail);
      void* p = reinterpret_cast<void*>(aligned);
      ::madvise(p, length, MADV_HUGEPAGE);
      // The pages put in place now; where the kernel cannot, each is touched.
      if (::madvise(p, length, MADV_POPULATE_WRITE) != 0)
        for (std::size_t i = 0; i < length; i += 4096) static_cast<volatile char*>(p)[i] = 0;
      return p;
    }
  }
#endif
  void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return p;
#endif
}

void NoteStore::freeBulk(void* p, [[maybe_unused]] std::size_t bytes) noexcept {
#ifdef DAYLO_HEAP_ONLY
  ::operator delete(p);
#else
#if defined(MADV_HUGEPAGE) && defined(MADV_POPULATE_WRITE)
  if (const std::size_t length = hugeLength(bytes); length > 0) bytes = length;
#endif
  ::munmap(p, bytes);
#endif
}

void NoteStore::adopt(Bytes bytes) {
  clearTable();
  ++replacements_;
  file_.bytes = std::move(bytes);
  const char* const b = file_.bytes.data();
  const std::size_t size = file_.bytes.size();
  if (size > kMaxNotesFileSize) throw std::bad_alloc();  // never: load refuses such files
  // Every byte 0xEE ends a record; a record with a key has at least five other bytes.
  std::size_t ends = 0, pos = 0;
  for (; pos + kBlock <= size; pos += kBlock) ends += endCount(b + pos);
  for (; pos < size; ++pos) ends += b[pos] == kRecordEnd;
  const std::size_t keyed = std::min(ends, (size - ends) / kKeyLength);
  // The items in table order, a yearly note's with kYearlyBit set; not zeroed: written
  // as the records are read. The buckets' sizes are counted meanwhile.
  ItemVector items(keyed);
  if (ends > 0) allocateIndex();
  file_.marks.reserve(ends / kMarkEvery + 1);
  const Serial emptySerial = keySerial({});
  auto markKeyless = [&](Serial s, std::uint32_t lastEntry) {
    if (lastKeyless_.empty()) lastKeyless_.assign(kKeylessLast - kKeylessFirst + 1, 0);
    lastKeyless_[static_cast<std::size_t>(s - kKeylessFirst)] = lastEntry + 1;
  };
  std::uint32_t n = 0;   // records read
  std::size_t k = 0;     // items written
  std::size_t start = 0; // of the record being read
  // The record from `start` ends at the byte 0xEE at `at`.
  auto record = [&](std::size_t at) __attribute__((always_inline)) {
    if (n % kMarkEvery == 0) file_.marks.push_back(static_cast<std::uint32_t>(start));
    const char* r = b + start;
    const std::size_t length = at - start;
    start = at + 1;
    Serial serial;
    if (length >= kKeyLength && fiveDigits(r)) {
      serial = fiveDigitValue(r);
    } else {
      std::string_view v(r, length);
      serial = keySerial(v);
      if (keyless(v, serial)) {
        markKeyless(serial, n++);
        return;
      }
    }
    char flag = recordFlag({r, length});
    items[k++] = {serial, n++ | (shownFlag(flag) ? kShownBit : 0) | (yearlyFlag(flag) ? kYearlyBit : 0)};
    ++bucketEnd_[bucketOf(serial, flag)];
  };
  for (pos = 0; pos + kBlock <= size; pos += kBlock) {
    std::uint64_t m = endMask(b + pos);
    if (m == ~std::uint64_t{0}) {
      // Only ends: the record being read, then empty ones, counted, not looked at.
      record(pos);
      const std::uint32_t empties = kBlock - 1;
      for (std::uint32_t mark = (n + kMarkEvery - 1) / kMarkEvery * kMarkEvery; mark < n + empties; mark += kMarkEvery)
        file_.marks.push_back(static_cast<std::uint32_t>(pos + 1 + (mark - n)));
      n += empties;
      markKeyless(emptySerial, n - 1);
      start = pos + kBlock;
      continue;
    }
    for (; m != 0; m &= m - 1) record(pos + static_cast<std::size_t>(std::countr_zero(m)));
  }
  for (; pos < size; ++pos)
    if (b[pos] == kRecordEnd) record(pos);
  file_.count = n;
  count_ = n;
  if (n > 0) {
    runs_.push_back({0, n});
    runStart_.push_back(0);
  }
  // Grouped by bucket, table order kept in each (a counting sort).
  std::vector<std::uint32_t> next(bucketEnd_.size(), 0);
  for (std::size_t j = 0, sum = 0; j < bucketEnd_.size(); ++j) {
    next[j] = static_cast<std::uint32_t>(sum);
    sum += bucketEnd_[j];
    bucketEnd_[j] = static_cast<std::uint32_t>(sum);
  }
  items_ = ItemVector(k);  // not zeroed: every item is written below
  for (std::size_t i = 0; i < k; ++i) {
    Item item = items[i];
    const bool yearly = (item.entry & kYearlyBit) != 0;
    item.entry &= ~kYearlyBit;
    items_[next[bucketOf(item.serial, yearly)]++] = item;
  }
}

std::string_view NoteStore::stored(std::uint32_t r) const {
  return r < file_.count ? file_.at(r) : added_.at(r - file_.count);
}

std::size_t NoteStore::runOf(std::uint32_t entry) const {
  auto it = std::upper_bound(runStart_.begin(), runStart_.end(), entry);
  return static_cast<std::size_t>(it - runStart_.begin()) - 1;
}

std::string_view NoteStore::record(std::uint32_t entry) const {
  std::size_t k = runOf(entry);
  return stored(runs_[k].first + (entry - runStart_[k]));
}

NoteView NoteStore::note(int i) const { return NoteView{record(static_cast<std::uint32_t>(i))}; }

void NoteStore::forEachNote(const std::function<void(int entry, NoteView note)>& use) const {
  int entry = 0;
  for (const Run& run : runs_) {
    for (std::uint32_t r = run.first, end = run.first + run.count; r < end;) {
      // The part of the run in one buffer, record after record.
      const bool inFile = r < file_.count;
      const Records& records = inFile ? file_ : added_;
      const std::uint32_t base = inFile ? 0 : file_.count;
      const std::uint32_t stop = std::min(end, base + records.count);
      const std::string_view b = records.view();
      std::size_t pos = records.start(r - base);  // where record r begins
      // The ends found a block at a time from `scan` (no end lies in [pos, scan)).
      for (std::size_t scan = pos; r < stop;) {
        if (scan + kBlock <= b.size()) {
          for (std::uint64_t m = endMask(b.data() + scan); m != 0 && r < stop; m &= m - 1, ++r) {
            const std::size_t e = scan + static_cast<std::size_t>(std::countr_zero(m));
            use(entry++, NoteView{b.substr(pos, e - pos)});
            pos = e + 1;
          }
          scan += kBlock;
        } else {
          const std::size_t e = nextEnd(b, pos);
          use(entry++, NoteView{b.substr(pos, e - pos)});
          scan = pos = e + 1;
          ++r;
        }
      }
    }
  }
}

void NoteStore::recountRuns() {
  runStart_.resize(runs_.size());
  std::uint32_t sum = 0;
  for (std::size_t k = 0; k < runs_.size(); ++k) {
    runStart_[k] = sum;
    sum += runs_[k].count;
  }
  count_ = sum;
}

std::pair<std::size_t, std::size_t> NoteStore::bucketSpan(std::size_t bucket) const {
  if (bucketEnd_.empty()) return {0, 0};
  return {bucket == 0 ? 0 : bucketEnd_[bucket - 1], bucketEnd_[bucket]};
}

std::size_t NoteStore::firstFrom(std::size_t from, std::size_t to, std::uint32_t entry) const {
  auto it = std::lower_bound(items_.begin() + static_cast<std::ptrdiff_t>(from),
                             items_.begin() + static_cast<std::ptrdiff_t>(to), entry,
                             [](const Item& a, std::uint32_t e) { return (a.entry & kEntryMask) < e; });
  return static_cast<std::size_t>(it - items_.begin());
}

std::size_t NoteStore::itemOf(std::uint32_t entry, Serial serial) const {
  for (std::size_t bucket : bucketsOfDay(serial)) {
    auto [from, to] = bucketSpan(bucket);
    std::size_t at = firstFrom(from, to, entry);
    if (at < to && (items_[at].entry & kEntryMask) == entry) return at;
  }
  return items_.size();
}

void NoteStore::insertItem(std::size_t bucket, Item item) {
  auto [from, to] = bucketSpan(bucket);
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(firstFrom(from, to, item.entry & kEntryMask)), item);
  for (std::size_t k = bucket; k < bucketEnd_.size(); ++k) ++bucketEnd_[k];
}

void NoteStore::eraseItem(std::size_t pos) {
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(pos));
  auto k = static_cast<std::size_t>(std::upper_bound(bucketEnd_.begin(), bucketEnd_.end(), pos) - bucketEnd_.begin());
  for (; k < bucketEnd_.size(); ++k) --bucketEnd_[k];
}

// Everything a change of one record allocates, taken beforehand: the changes
// themselves then cannot fail halfway.
void NoteStore::reserveRecord(std::size_t bytes) {
  allocateIndex();
  reserveMore(added_.bytes, bytes + 1);
  reserveMore(added_.marks, 1);
  reserveMore(runs_, 2);
  runStart_.reserve(runs_.capacity());
  reserveMore(items_, 1);
  if (bytes < kKeyLength && lastKeyless_.empty()) lastKeyless_.assign(kKeylessLast - kKeylessFirst + 1, 0);
}

void NoteStore::append(std::string_view record) {
  auto r = static_cast<std::uint32_t>(file_.count + added_.count);
  added_.add(record);
  std::uint32_t entry = count_;
  if (!runs_.empty() && runs_.back().first >= file_.count && runs_.back().first + runs_.back().count == r)
    ++runs_.back().count;
  else
    runs_.push_back({r, 1});
  recountRuns();
  Serial s = keySerial(record);
  if (keyless(record, s)) {
    lastKeyless_[static_cast<std::size_t>(s - kKeylessFirst)] = entry + 1;
    return;
  }
  char flag = recordFlag(record);
  insertItem(bucketOf(s, flag), {s, entry | (shownFlag(flag) ? kShownBit : 0)});
}

// Only for an entry that find() gave: it has a key, never only a keyless count.
void NoteStore::replace(std::uint32_t entry, std::string_view record) {
  std::size_t pos = itemOf(entry, keySerial(this->record(entry)));
  auto r = static_cast<std::uint32_t>(file_.count + added_.count);
  added_.add(record);
  std::size_t k = runOf(entry);
  Run cur = runs_[k];
  std::uint32_t before = entry - runStart_[k];
  Run pieces[3] = {{cur.first, before}, {r, 1}, {cur.first + before + 1, cur.count - before - 1}};
  runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(k));
  for (const Run& p : pieces)
    if (p.count > 0) runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(k++), p);
  recountRuns();
  if (pos < items_.size()) eraseItem(pos);
  Serial s = keySerial(record);
  char flag = recordFlag(record);
  insertItem(bucketOf(s, flag), {s, entry | (shownFlag(flag) ? kShownBit : 0)});
}

// Only for an entry that find() gave (see replace).
void NoteStore::erase(std::uint32_t entry) {
  std::size_t pos = itemOf(entry, keySerial(record(entry)));
  if (pos < items_.size()) eraseItem(pos);
  std::size_t k = runOf(entry);
  Run cur = runs_[k];
  std::uint32_t before = entry - runStart_[k];
  Run pieces[2] = {{cur.first, before}, {cur.first + before + 1, cur.count - before - 1}};
  runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(k));
  for (const Run& p : pieces)
    if (p.count > 0) runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(k++), p);
  recountRuns();
  // The later entries move up one place.
  for (Item& it : items_)
    if ((it.entry & kEntryMask) > entry) --it.entry;
  for (std::uint32_t& last : lastKeyless_)
    if (last > entry + 1) --last;
}

// ---- the file ----

Status NoteStore::readWhole(const std::string& path, Bytes& bytes, FileStamp& stamp, bool& found) {
  found = false;
  // O_NONBLOCK: a FIFO in the file's place must not hang the start.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT ? Status{} : Status(errorFromErrno(errno));
  Status unread;
  try {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
      found = true;
      stamp = stampOfOpenFile(fd);
      // A file far too big to be notes (start-up refuses it) is never read, and the
      // table is never saved over it.
      const auto tooBig = [](std::uint64_t size) { return size > kMaxNotesFileSize; };
      if (tooBig(static_cast<std::uint64_t>(st.st_size))) unread = Error{kOutOfMemory};
      // Read straight into the buffer the table keeps; a file that grows meanwhile
      // is read on to its end.
      else bytes.resize(static_cast<std::size_t>(st.st_size));
      std::size_t got = 0;
      char more[4096];  // what lies past the size fstat gave
      while (unread.ok()) {
        bool inside = got < bytes.size();
        ssize_t n = inside ? ::read(fd, bytes.data() + got, bytes.size() - got) : ::read(fd, more, sizeof more);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) break;
        if (n < 0) {
          unread = errorFromErrno(errno);
          break;
        }
        if (!inside) bytes.insert(bytes.end(), more, more + n);
        got += static_cast<std::size_t>(n);
        if (tooBig(got)) unread = Error{kOutOfMemory};  // it grew meanwhile
      }
      bytes.resize(got);  // it shrank meanwhile
    }
  } catch (const std::bad_alloc&) {
    unread = Error{kOutOfMemory};
  }
  ::close(fd);
  return unread;
}

void NoteStore::load(const std::string& path) {
  clearTable();
  unread_ = Status{};
  changed_ = false;
  Bytes bytes;
  FileStamp stamp;
  bool found = false;
  unread_ = readWhole(path, bytes, stamp, found);
  if (!unread_.ok()) return;
  if (found) take(std::move(bytes));
  setBase(path, stamp, std::nullopt);
}

void NoteStore::parse(std::string_view bytes) {
  changed_ = false;
  base_ = Base{};
  touched_.clear();
  try {
    take(Bytes(bytes.begin(), bytes.end()));
  } catch (const std::bad_alloc&) {
    clearTable();
    unread_ = Error{kOutOfMemory};  // the file's notes must not be written over
  }
}

void NoteStore::take(Bytes bytes) {
  changed_ = false;
  try {
    adopt(std::move(bytes));
  } catch (const std::bad_alloc&) {
    clearTable();
    unread_ = Error{kOutOfMemory};  // the file's notes must not be written over
  }
}

// Records of more than key and flag, each with its 0xEE; records that follow each
// other in a buffer make one piece.
void NoteStore::forEachSavedPiece(
    const std::function<void(const char*, std::size_t)>& piece) const {
  for (const Run& run : runs_) {
    bool inFile = run.first < file_.count;
    const Records& recs = inFile ? file_ : added_;
    std::uint32_t r = inFile ? run.first : run.first - file_.count;
    const std::string_view b = recs.view();
    std::size_t pos = recs.start(r);
    std::size_t from = pos, to = pos;  // the piece being gathered
    for (std::uint32_t left = run.count; left > 0;) {
      std::size_t empties = recordEndsAt(b, pos, left);
      if (empties > 0) {
        if (to > from) piece(b.data() + from, to - from);
        pos += empties;
        left -= static_cast<std::uint32_t>(empties);
        from = to = pos;
        continue;
      }
      std::size_t end = nextEnd(b, pos);
      if (end - pos > kKeyLength + 1) {
        to = end + 1;
      } else {
        if (to > from) piece(b.data() + from, to - from);
        from = to = end + 1;
      }
      pos = end + 1;
      --left;
    }
    if (to > from) piece(b.data() + from, to - from);
  }
}

std::uint64_t NoteStore::serializedSize() const {
  std::uint64_t size = 0;
  forEachSavedPiece([&size](const char*, std::size_t n) { size += n; });
  return size;
}

std::string NoteStore::serialize() const {
  std::string out;
  out.reserve(static_cast<std::size_t>(serializedSize()));
  forEachSavedPiece([&out](const char* p, std::size_t n) { out.append(p, n); });
  return out;
}

namespace {

bool isLink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Whether the bytes hold a record that a save writes (more than key and flag).
bool holdsRecords(std::string_view b) {
  for (std::size_t pos = 0, end; (end = b.find(kRecordEnd, pos)) != std::string_view::npos; pos = end + 1)
    if (end - pos > kKeyLength + 1) return true;
  return false;
}

// Today as YYYYMMDD, in the user's zone, for the name of a file kept beside the notes.
std::string dateForName() {
  std::time_t t = std::time(nullptr);
  struct tm local {};
  char out[16] = "";
  if (::localtime_r(&t, &local) != nullptr) std::strftime(out, sizeof out, "%Y%m%d", &local);
  return out;
}

}  // namespace

Result<std::string> keepBeside(const std::string& path, std::string_view what, std::string_view bytes) {
  const std::string stem = path + ".daylo-" + std::string(what) + "-" + dateForName();
  Status s;
  for (int n = 1; n <= 100; ++n) {
    std::string name = n == 1 ? stem : stem + "-" + std::to_string(n);
    s = writeWholeFile(name, bytes, nullptr, nullptr, NewFile::PrivateNew);
    if (s.ok()) return name;
    if (s.error().number != kFileExists) break;
  }
  return s.error();
}

Status NoteStore::keepOwnBeside(const std::string& path, Error why, std::string reason) {
  saveProblem_ = printable(path) + " " + reason + ", so it was left as it is; ";
  try {
    Result<std::string> kept = keepBeside(path, "saved", serialize());
    if (kept) saveProblem_ += "this run's notes were saved to " + printable(*kept);
    else saveProblem_ += "this run's notes could not be saved beside it either: " + std::string(kept.error().text());
  } catch (const std::bad_alloc&) {
    saveProblem_ += "this run's notes could not be saved beside it either: " + std::string(errorText(kOutOfMemory));
  }
  return why;
}

Status NoteStore::save(const std::string& path) {
  saveProblem_.clear();
  saveNotice_.clear();
  lastSave_ = saveOnce(path);
  return lastSave_;
}

std::string NoteStore::saveFailureLine(const std::string& path) const {
  if (!saveProblem_.empty()) return "daylo: " + saveProblem_ + "\n";
  // The line goes to a terminal: no control character of the path may reach it.
  return "daylo: the notes could not be saved to " + printable(path) + ": " +
         std::string(lastSave_.error().text()) + "\n";
}

Status NoteStore::saveOnce(const std::string& path) {
  // A file that is there but could not be read is never replaced by what little
  // the table holds: its notes would be gone.
  if (!unread_.ok()) return unread_;
  if (makeDirectory_)
    if (Status made = makeNotesDirectory(path); !made.ok()) return made;
  try {
    // A notes file that became a symbolic link since it was read: whatever it
    // points to now is not the notes, and is not written through.
    if (base_.known && base_.path == path && !base_.link && isLink(path))
      return keepOwnBeside(path, Error{kPermissionDenied}, "became a symbolic link since DAYLO read it");
    // What another program wrote meanwhile, with this run's notes on top: written
    // as it is, and only once it is on disk does the table become it (a failed
    // save leaves the table and what it is measured against as they were).
    std::optional<Bytes> merged;
    Theirs theirs = Theirs::Same;
    if (Status st = mergeOtherWriters(path, merged, theirs); !st.ok()) return st;
    if (theirs == Theirs::Grown)
      return keepOwnBeside(path, Error{kOutOfMemory},
                           "was made larger than the 256 MiB a start loads by another program");
    std::string own = merged ? std::string() : serialize();
    std::string_view bytes = merged ? std::string_view(merged->data(), merged->size()) : std::string_view(own);
    // Never a file that the next start refuses.
    if (bytes.size() > kMaxNotesFileSize)
      return keepOwnBeside(path, Error{kOutOfMemory},
                           merged ? "with what another program saved in it meanwhile would be larger than the "
                                    "256 MiB a start loads"
                                  : "would be larger than the 256 MiB a start loads");
    if (theirs == Theirs::Recordless) {
      // Emptied, or replaced by something that holds no note (a half-written copy, a
      // mistaken redirection): that is no deletion of every note. The table is
      // written, and what the other program left is kept beside.
      Bytes other;
      FileStamp stamp;
      bool found = false;
      saveNotice_ = printable(path) + " held no notes when DAYLO saved (another program emptied or replaced it)";
      if (readWhole(path, other, stamp, found).ok() && found && !other.empty()) {
        Result<std::string> kept = keepBeside(path, "other", {other.data(), other.size()});
        if (!kept) return kept.error();
        saveNotice_ += "; what it held is kept in " + printable(*kept);
      }
      saveNotice_ += "; DAYLO wrote its notes into it again";
    }
    FileStamp written;
    Status w = writeWholeFile(path, bytes, lock_.held() ? &lock_ : nullptr, &written, NewFile::Private);
    if (!w.ok()) {
      saveNotice_.clear();
      return w;
    }
    std::uint64_t hash = hashOf(bytes);
    if (merged) take(std::move(*merged));
    changed_ = false;
    setBase(path, written, hash);
    return w;
  } catch (const std::bad_alloc&) {
    saveNotice_.clear();
    return Error{kOutOfMemory};
  }
}

void NoteStore::setBase(const std::string& path, const FileStamp& stamp, std::optional<std::uint64_t> hash) {
  base_.known = true;
  if (base_.path != path) base_.path = path;
  base_.link = isLink(path);
  base_.records = serializedSize() > 0;
  base_.stamp = stamp;
  base_.takenAt = nowNs();
  base_.hash = hash;
  touched_.clear();
}

// The stamp cannot tell a change that came within the file system's time step of
// the moment it was taken (same size, same times): then the bytes must.
bool NoteStore::mayHaveChangedUnseen() const {
  if (!base_.stamp.exists) return false;
  // A file system that keeps whole seconds (its nanoseconds 0) steps by up to two.
  constexpr std::int64_t kSecond = 1000000000;
  std::int64_t step = base_.stamp.changed % kSecond == 0 ? 2 * kSecond : kSecond / 10;
  return base_.stamp.changed >= base_.takenAt - step;
}

Status NoteStore::mergeOtherWriters(const std::string& path, std::optional<Bytes>& merged, Theirs& theirs) const {
  theirs = Theirs::Same;
  if (!base_.known || base_.path != path) return {};
  FileStamp now = stampOf(path);
  // Gone (deleted, moved away): the table is written whole, nothing of it lost.
  if (!now.exists) return {};
  if (now == base_.stamp && !mayHaveChangedUnseen()) return {};
  // Grown past what a start loads: not read, never written over.
  if (now.size > kMaxNotesFileSize) {
    theirs = Theirs::Grown;
    return {};
  }
  Bytes other;
  FileStamp stamp;
  bool found = false;
  if (Status read = readWhole(path, other, stamp, found); !read.ok()) {
    if (read.error().number == kOutOfMemory && other.size() > kMaxNotesFileSize) theirs = Theirs::Grown;
    return theirs == Theirs::Grown ? Status{} : read;
  }
  if (!found) return {};
  std::uint64_t was = base_.hash ? *base_.hash : hashOf(file_.view());
  if (hashOf({other.data(), other.size()}) == was) return {};
  if (base_.records && !holdsRecords({other.data(), other.size()})) {
    theirs = Theirs::Recordless;
    return {};
  }
  theirs = Theirs::Merged;
  merged = mergedWith(other);
  return {};
}

NoteStore::Bytes NoteStore::mergedWith(const Bytes& theirs) const {
  // The days this run changed, in table order (new ones go at the end so), each
  // with its records as they were, as they are now, and as their file has them.
  struct Change {
    std::string key;
    const std::vector<std::string>* base;
    std::vector<std::string> ours;
    std::vector<std::string_view> theirs;
    std::uint32_t entry;
    bool seen = false;  // their file has a record of the key
  };
  std::vector<Change> changes;
  for (const auto& [day, base] : touched_) {
    std::optional<std::uint32_t> first;
    std::vector<std::string> ours = recordsOfKey(day, &first);
    changes.push_back({dayKey(day), &base, std::move(ours), {}, first.value_or(std::numeric_limits<std::uint32_t>::max())});
  }
  std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) { return a.entry < b.entry; });
  std::map<std::string_view, Change*> byKey;
  for (Change& c : changes) byKey.emplace(c.key, &c);
  Bytes merged;
  merged.reserve(theirs.size() + 64);
  // Only what a save writes: records of more than key and flag, each with its end.
  auto put = [&merged](std::string_view record) {
    if (record.size() <= kKeyLength + 1) return;
    merged.insert(merged.end(), record.begin(), record.end());
    merged.push_back(kRecordEnd);
  };
  auto putDay = [&](const Change& c) {
    for (const std::string& r : mergedDay(*c.base, c.ours, c.theirs)) put(r);
  };
  // Their records in their order (a piece after the last 0xEE is no record); the
  // records of each of this run's keys go where their first one was, as mergedDay
  // decides them.
  const std::string_view all(theirs.data(), theirs.size());
  auto forEachRecord = [&all](auto&& f) {
    for (std::size_t pos = 0, end; (end = all.find(kRecordEnd, pos)) != std::string_view::npos; pos = end + 1)
      f(all.substr(pos, end - pos));
  };
  auto changeOf = [&byKey](std::string_view r) -> Change* {
    auto it = r.size() >= kKeyLength ? byKey.find(r.substr(0, kKeyLength)) : byKey.end();
    return it == byKey.end() ? nullptr : it->second;
  };
  forEachRecord([&](std::string_view r) {
    if (Change* c = changeOf(r)) c->theirs.push_back(r);
  });
  forEachRecord([&](std::string_view r) {
    Change* c = changeOf(r);
    if (c == nullptr) {
      put(r);
    } else if (!c->seen) {
      c->seen = true;
      putDay(*c);
    }
  });
  for (const Change& c : changes)
    if (!c.seen) putDay(c);
  return merged;
}

Status NoteStore::saveChanges(const std::string& path) {
  if (!changed_) return {};
  return save(path);
}

Status NoteStore::saveMirrored(const std::string& path) {
  if (mirror_) mirror_->beforeSave(*this);
  Status s = saveChanges(path);
  if (mirror_) mirror_->afterSave(*this, s.ok());
  return s;
}

// ---- records from elsewhere ----

namespace {

// Whether the file would hold the record (more than key and flag).
bool written(std::string_view record) { return record.size() > kKeyLength + 1; }

}  // namespace

// What comes in from elsewhere is this run's change as much as a store is: a
// merge with another writer's file keeps it.
void NoteStore::setRecord(int i, std::string_view record) {
  auto entry = static_cast<std::uint32_t>(i);
  std::string_view old = this->record(entry);
  if (old == record) return;
  noteTouched(keySerial(old));
  noteTouched(keySerial(record));
  old = this->record(entry);
  if (written(old) || written(record)) changed_ = true;
  reserveRecord(record.size());
  replace(entry, std::string(record));
}

void NoteStore::eraseEntry(int i) {
  auto entry = static_cast<std::uint32_t>(i);
  noteTouched(keySerial(record(entry)));
  if (written(record(entry))) changed_ = true;
  reserveRecord(0);
  erase(entry);
}

void NoteStore::appendRecord(std::string_view record) {
  if (count_ >= kMaxEntries) throw std::bad_alloc();
  noteTouched(keySerial(record));
  reserveRecord(record.size());
  append(std::string(record));
  if (written(record)) changed_ = true;
}

// ---- the table ----

std::optional<int> NoteStore::find(Serial s) const {
  std::string key = dayKey(s);
  if (key.size() != kKeyLength) return std::nullopt;
  std::optional<int> first;
  for (std::size_t bucket : bucketsOfDay(s)) {
    auto [from, to] = bucketSpan(bucket);
    for (std::size_t i = from; i < to; ++i) {
      if (items_[i].serial != s) continue;
      auto entry = static_cast<int>(items_[i].entry & kEntryMask);
      if (first && *first <= entry) break;
      if (record(static_cast<std::uint32_t>(entry)).substr(0, kKeyLength) != key) continue;
      first = entry;
      break;
    }
  }
  return first;
}

MonthNotes NoteStore::monthNotes(int year, int month) const {
  MonthNotes out{};
  Result<MonthLayout> layout = monthLayout(year, month);  // error 5 outside the ranges
  Result<Serial> first = dateFromParts(year, month, 1);
  if (!layout || !first || count_ == 0) return out;
  const Serial day1 = *first;
  auto note = [&out](int day, std::uint32_t item) {
    auto entry = static_cast<int>(item & kEntryMask);
    DayNotes& d = out[static_cast<std::size_t>(day)];
    d.lastMatch = std::max(d.lastMatch, entry);
    if (item & kShownBit) d.lastShown = std::max(d.lastShown, entry);
  };
  const Serial dayLast = day1 + layout->days - 1;
  if (!bucketEnd_.empty()) {
    for (std::size_t b = onceBucket(day1); b <= onceBucket(dayLast); ++b) {
      auto [from, to] = bucketSpan(b);
      for (std::size_t i = from; i < to; ++i)
        if (items_[i].serial >= day1 && items_[i].serial <= dayLast) note(items_[i].serial - day1 + 1, items_[i].entry);
    }
    for (int day = 1; day <= 31; ++day) {
      auto [yfrom, yto] = bucketSpan(yearlyBucket(month, day));
      for (std::size_t i = yto; i > yfrom; --i) {
        note(day, items_[i - 1].entry);
        if (items_[i - 1].entry & kShownBit) break;  // the last one shown is found too
      }
    }
  }
  if (!lastKeyless_.empty()) {
    for (Serial s = day1; s <= dayLast; ++s) {
      int day = s - day1 + 1;
      if (s < kKeylessFirst || s > kKeylessLast) continue;
      std::uint32_t last = lastKeyless_[static_cast<std::size_t>(s - kKeylessFirst)];
      if (last > 0) note(day, last - 1);  // never shown: no flag
    }
  }
  return out;
}

// Whether the notes, with `record` replacing the entry `found` or appended, still make
// a file that a start loads. The bytes of the buffers, records replaced or deleted
// included, bound the file's size: only near the limit are the notes counted.
bool NoteStore::fitsAStart(std::optional<int> found, std::string_view record) const {
  std::uint64_t withRecord = record.size() + 1;
  if (file_.view().size() + added_.view().size() + withRecord <= kMaxNotesFileSize) return true;
  std::uint64_t size = serializedSize() + withRecord;
  if (found) {
    std::string_view old = this->record(static_cast<std::uint32_t>(*found));
    if (old.size() > kKeyLength + 1) size -= old.size() + 1;
  }
  return size <= kMaxNotesFileSize;
}

std::optional<int> NoteStore::lastYearly(int month, int day) const {
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  auto [from, to] = bucketSpan(yearlyBucket(month, day));
  if (from == to) return std::nullopt;
  return static_cast<int>(items_[to - 1].entry & kEntryMask);
}

std::vector<int> NoteStore::notesOfDay(Serial s) const {
  std::vector<int> out;
  if (!inRange(s)) return out;
  const std::string key = dayKey(s);
  auto [onceFrom, onceTo] = bucketSpan(onceBucket(s));
  for (std::size_t i = onceFrom; i < onceTo; ++i) {
    if (items_[i].serial != s) continue;
    auto entry = static_cast<int>(items_[i].entry & kEntryMask);
    std::string_view r = record(static_cast<std::uint32_t>(entry));
    if (r.size() > kKeyLength + 1 && r.substr(0, kKeyLength) == key && !yearlyFlag(r[kKeyLength])) out.push_back(entry);
  }
  auto [yearlyFrom, yearlyTo] = bucketSpan(yearlyBucket(s));
  for (std::size_t i = yearlyFrom; i < yearlyTo; ++i) {
    auto entry = static_cast<int>(items_[i].entry & kEntryMask);
    if (record(static_cast<std::uint32_t>(entry)).size() > kKeyLength + 1) out.push_back(entry);
  }
  return out;
}

std::vector<std::string> NoteStore::recordsOfKey(Serial s, std::optional<std::uint32_t>* first) const {
  std::vector<std::uint32_t> entries;
  const std::string key = dayKey(s);
  if (key.size() == kKeyLength) {
    for (std::size_t bucket : bucketsOfDay(s)) {
      auto [from, to] = bucketSpan(bucket);
      for (std::size_t i = from; i < to; ++i) {
        if (items_[i].serial != s) continue;
        std::uint32_t entry = items_[i].entry & kEntryMask;
        if (record(entry).substr(0, kKeyLength) == key) entries.push_back(entry);
      }
    }
  }
  std::sort(entries.begin(), entries.end());
  if (first) *first = entries.empty() ? std::nullopt : std::optional<std::uint32_t>(entries.front());
  std::vector<std::string> out;
  out.reserve(entries.size());
  for (std::uint32_t e : entries) out.emplace_back(record(e));
  return out;
}

void NoteStore::noteTouched(Serial s) {
  if (touched_.contains(s)) return;  // the first change since the last load or save counts
  touched_.emplace(s, recordsOfKey(s));
}

StoreOutcome NoteStore::store(Serial s, char flag, std::string_view text,
                              const std::string& path) {
  return storeEntry(find(s), s, flag, text, path);
}

StoreOutcome NoteStore::storeEntry(std::optional<int> found, Serial s, char flag, std::string_view text,
                                   const std::string& path) {
  StoreOutcome out;
  if (found && (*found < 0 || *found >= count())) found.reset();
  Status st;
  std::vector<char32_t> unkept;  // characters the record cannot hold
  // The key the note had and the one it gets: both are remembered for a merge.
  auto touch = [&] {
    noteTouched(s);
    if (found) noteTouched(keySerial(this->record(static_cast<std::uint32_t>(*found))));
  };
  try {
    if (text.empty()) {
      if (found) {
        reserveRecord(0);
        touch();
        if (record(static_cast<std::uint32_t>(*found)).size() > kKeyLength + 1) changed_ = true;
        erase(static_cast<std::uint32_t>(*found));
        out.action = StoreAction::Deleted;
      }
      return out;
    }
    unkept = unkeptCharacters(text);
    out.textReplaced = !unkept.empty();
    std::string key = dayKey(s);
    std::size_t size = key.size() + 1 + text.size();
    if (check_) st = check_(size);
    if (st.ok()) {
      std::string record = key + flag + withoutRecordEnd(text);
      if (!fitsAStart(found, record)) {
        out.action = StoreAction::TooLarge;
        out.messages.push_back(kTooLargeToStore);
        return out;
      }
      if (found) {
        if (this->record(static_cast<std::uint32_t>(*found)) != record) {
          reserveRecord(record.size());
          touch();
          replace(static_cast<std::uint32_t>(*found), record);
          changed_ = true;
        }
        out.action = StoreAction::Replaced;
      } else if (count_ >= kMaxEntries) {
        st = Error{kOutOfMemory};
      } else {
        reserveRecord(record.size());
        touch();
        append(record);
        changed_ = true;
        out.action = StoreAction::Appended;
      }
    }
  } catch (const std::bad_alloc&) {
    st = Error{kOutOfMemory};
  } catch (const std::length_error&) {
    st = Error{kOutOfMemory};
  }
  if (st.ok()) {
    if (!unkept.empty()) out.messages.push_back(unkeptCharactersMessage(unkept));
    return out;
  }

  // The note could not be stored: keep what is already there on disk.
  out.messages.push_back(std::string(st.error().text()) + kSaveWarning);
  Status saved = saveMirrored(path);
  if (saved.ok()) {
    out.action = StoreAction::Failed;
  } else {
    out.action = StoreAction::FailedUnsaved;
    out.messages.push_back(std::string(saved.error().text()) + kOpenProblem);
  }
  return out;
}

bool StoreOutcome::redrawGrid() const {
  return action != StoreAction::Unchanged && action != StoreAction::FailedUnsaved &&
         action != StoreAction::TooLarge;
}
bool StoreOutcome::closeNotepad() const {
  return action != StoreAction::FailedUnsaved && action != StoreAction::TooLarge;
}
bool StoreOutcome::clearText() const {
  return action != StoreAction::Unchanged && action != StoreAction::Deleted &&
         action != StoreAction::TooLarge;
}

// ---- quitting ----

std::optional<std::string> quitSave(NoteStore& store, const std::string& path) {
  Status s = store.saveMirrored(path);
  if (s.ok()) return store.saveNotice().empty() ? std::nullopt : std::optional<std::string>(store.saveNotice());
  if (!store.saveProblem().empty()) return store.saveProblem();
  return std::string(s.error().text());
}

std::optional<std::string> signalSave(NoteStore& store, const std::string& path) {
  Status s = store.saveMirrored(path);
  if (s.ok()) return store.saveNotice().empty() ? std::nullopt : std::optional<std::string>("daylo: " + store.saveNotice() + "\n");
  return store.saveFailureLine(path);
}

}  // namespace daylo::core
