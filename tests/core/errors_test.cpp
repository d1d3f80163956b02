#include "core/errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace daylo::core {
namespace {

TEST(Printable, ControlCharactersAndBrokenUtf8BecomeQuestionMarks) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"/home/me/bin", "/home/me/bin"},
      {"a\x1b[2Jb\x07", "a?[2Jb?"},          // C0
      {"a\x7F" "b", "a?b"},                  // DEL
      {"a\xC2\x9B" "2J", "a?2J"},            // U+009B, a CSI as UTF-8: one '?'
      {"a\xC2\x80\xC2\x9F", "a??"},          // both ends of C1
      {"a\x9B" "2J", "a?2J"},                // a lone byte that is no UTF-8
      {"\xC2\xA0\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC2\xA0\xE2\x82\xAC\xF0\x9F\x98\x80"},  // nbsp, euro, emoji
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
      {"\xE2\x82", "??"},                    // cut short
      {"\xC0\x9B", "??"},                    // overlong
      {"\xED\xA0\x80", "???"},               // a surrogate
      {"\xF4\x90\x80\x80", "????"},          // past U+10FFFF
      {std::string("a\0b", 3), "a?b"},
  };
  for (const auto& c : cases) EXPECT_EQ(printable(c.in), c.out) << c.in;
}

TEST(Errors, NumbersFromErrno) {
  EXPECT_EQ(errorFromErrno(EMFILE).text(), "Too many files");
  EXPECT_EQ(errorFromErrno(ENOENT, true).text(), "Path not found");
  EXPECT_EQ(Error{kFileAlreadyOpen}.text(), "File already open");
  EXPECT_EQ(Error{kDeviceUnavailable}.text(), "Device unavailable");
}

}  // namespace
}  // namespace daylo::core
