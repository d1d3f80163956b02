#include "core/errors.h"

#include <cerrno>

namespace daylo::core {

namespace {

struct Entry {
  int number;
  std::string_view text;
};

constexpr Entry kTexts[] = {
    {5, "Illegal function call"},  {7, "Out of memory"},
    {14, "Out of string space"},   {24, "Device timeout"},
    {25, "Device fault"},          {27, "Out of paper"},
    {52, "Bad file name or number"}, {53, "File not found"},
    {54, "Bad file mode"},         {55, "File already open"},
    {57, "Device I/O error"},      {58, "File already exists"},
    {61, "Disk full"},             {62, "Input past end of file"},
    {64, "Bad file name"},         {67, "Too many files"},
    {68, "Device unavailable"},    {70, "Permission denied"},
    {71, "Disk not ready"},        {72, "Disk-media error"},
    {75, "Path/File access error"}, {76, "Path not found"},
    {1001, "Not a regular file"},
};

// The one errno table.
struct ErrnoEntry {
  int errnoValue;
  int number;
};

constexpr ErrnoEntry kErrno[] = {
    {ENOENT, 53},       {EACCES, 70},  {EPERM, 70},   {EROFS, 70},
    {ETXTBSY, 70},      {ENOSPC, 61},  {EFBIG, 61},   {EDQUOT, 61},
    {EEXIST, 58},       {EMFILE, 67},  {ENFILE, 67},  {EIO, 57},
    {ENAMETOOLONG, 64}, {EILSEQ, 64},  {EINVAL, 5},   {EISDIR, 75},
    {ENOTDIR, 76},      {ELOOP, 76},   {ENOMEM, 7},   {EBUSY, 75},
    {EBADF, 52},        {ENXIO, 68},   {ENODEV, 68},  {ETIMEDOUT, 24},
    {EAGAIN, 57},       {ENOTEMPTY, 75}, {EXDEV, 75}, {ESPIPE, 54},
};

// Length of the valid UTF-8 sequence at the start of `s` (not empty) and its code
// point; 0 when the bytes there are not one (overlong forms, surrogates and code
// points past U+10FFFF included).
std::size_t utf8Length(std::string_view s, char32_t& cp) {
  auto b = static_cast<unsigned char>(s[0]);
  std::size_t len = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3
                  : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
  if (len == 0 || len > s.size()) return 0;
  cp = len == 1 ? b : len == 2 ? b & 0x1F : len == 3 ? b & 0x0F : b & 0x07;
  for (std::size_t k = 1; k < len; ++k) {
    auto c = static_cast<unsigned char>(s[k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    char32_t cp = 0;
    std::size_t len = utf8Length(text, cp);
    bool control = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
    if (len == 0 || control) {
      out += '?';
      text.remove_prefix(len == 0 ? 1 : len);
      continue;
    }
    out += text.substr(0, len);
    text.remove_prefix(len);
  }
  return out;
}

std::string_view errorText(int number) {
  for (const auto& e : kTexts)
    if (e.number == number) return e.text;
  return "Unprintable error";
}

std::string_view Error::text() const { return errorText(number); }

Error errorFromErrno(int errnoValue, bool directoryMissing) {
  if (errnoValue == ENOENT && directoryMissing) return Error{76};
  for (const auto& e : kErrno)
    if (e.errnoValue == errnoValue) return Error{e.number};
  return Error{57};  // some other device or file-system failure
}

}  // namespace daylo::core
