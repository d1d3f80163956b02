/*
 * Finds texts for error numbers and error numbers for errno values by searching two constant
 * tables. A failed system call's errno becomes an Error through errorFromErrno, and text() looks
 * the words up only when asked. printable stands apart and cleans text from outside.
 */
#include "core/errors.h"

#include <cerrno>

#include "core/utf8.h"

namespace daylo::core {

namespace {

struct Entry {
  int number;
  std::string_view text;
};

// Every number in kErrno must have its text here, or the error would show as "Unprintable error".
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

}  // namespace

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    char32_t cp = 0;
    int n = decodeUtf8(text, cp);
    std::size_t len = n > 0 ? static_cast<std::size_t>(n) : 0;
    bool control = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
    if (len == 0 || control) {
      out += '?';
      // An undecodable byte is dropped alone, so decoding resumes at the next byte and the loop
      // always advances. A control character goes whole: U+0085, two bytes long, gives a single
      // '?'.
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
  // Number 0, which Status takes as success, ends here too.
  return "Unprintable error";
}

std::string_view Error::text() const { return errorText(number); }

Error errorFromErrno(int errnoValue, bool directoryMissing) {
  // Must come before the table, which would answer 53 for ENOENT.
  if (errnoValue == ENOENT && directoryMissing) return Error{76};
  for (const auto& e : kErrno)
    if (e.errnoValue == errnoValue) return Error{e.number};
  return Error{kDeviceIoError};  // some other device or file-system failure
}

}  // namespace daylo::core
