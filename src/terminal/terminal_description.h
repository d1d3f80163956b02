// What the terminal is: its terminfo description (read through the terminfo layer
// alone: setupterm, tigetstr, tigetflag, tigetnum, tiparm) and the character set its
// locale names. Nothing here writes to the terminal.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "terminal/key_decoder.h"

namespace daylo::tk {

class TerminalDescription {
 public:
  // The description of TERM for the terminal `fd`, or nothing with `why` filled in
  // ("TERM is not set", "unknown terminal type 'xyz'", "the terminal 'dumb' cannot
  // place the cursor"). Only one is loaded at a time.
  static std::unique_ptr<TerminalDescription> load(int fd, std::string& why);
  ~TerminalDescription();
  TerminalDescription(const TerminalDescription&) = delete;
  TerminalDescription& operator=(const TerminalDescription&) = delete;

  const std::string& name() const { return name_; }
  // A string capability, standard or extended ("smcup", "XM", "BE"); empty when the
  // description does not have it or cancels it. `plain` leaves out the padding
  // ($<5>), which means nothing to a terminal written to directly.
  std::string string(const char* cap) const;
  std::string plain(const char* cap) const;
  bool flag(const char* cap) const;
  int number(const char* cap) const;  // -1 when absent
  // A parameterised string with its parameters filled in, without padding; empty
  // when the description does not have it.
  std::string expanded(const char* cap, int a, int b = 0) const;
  static std::string expand(const std::string& cap, int a, int b = 0);

 private:
  TerminalDescription() = default;
  std::string name_;
};

// The character set the locale (LC_ALL, LC_CTYPE, LANG) names for the terminal.
struct LocaleCharset {
  bool utf8 = true;
  std::string name;                  // the set's name (nl_langinfo CODESET)
  std::map<char32_t, char> narrow;   // a single-byte set: its characters above 0x9F
  KeyDecoder::HighBytes high{};      // ... and the character of each byte above 0x7F
};
LocaleCharset localeCharset();

}  // namespace daylo::tk
