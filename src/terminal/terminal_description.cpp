#include "terminal/terminal_description.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
// term.h defines a macro for every capability name (lines, columns, bell, ...): it is
// kept to this file.
#include <term.h>

#include "core/errors.h"

namespace daylo::tk {

namespace {

// Terminfo padding ($<5>) means nothing to a terminal written to directly.
std::string withoutPadding(std::string s) {
  for (std::size_t p; (p = s.find("$<")) != std::string::npos;) {
    std::size_t e = s.find('>', p);
    if (e == std::string::npos) break;
    s.erase(p, e - p + 1);
  }
  return s;
}

}  // namespace

std::unique_ptr<TerminalDescription> TerminalDescription::load(int fd, std::string& why) {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    why = "TERM is not set";
    return nullptr;
  }
  const std::string name = core::printable(term);
  int status = 0;
  // With a status to fill in, setupterm only reads the description; it prints nothing.
  if (setupterm(term, fd, &status) != OK) {
    why = "unknown terminal type '" + name + "'";
    return nullptr;
  }
  std::unique_ptr<TerminalDescription> d(new TerminalDescription());
  d->name_ = term;
  if (d->string("cup").empty()) {
    why = "the terminal '" + name + "' cannot place the cursor";
    return nullptr;
  }
  return d;
}

TerminalDescription::~TerminalDescription() {
  if (cur_term != nullptr) del_curterm(cur_term);
}

std::string TerminalDescription::string(const char* cap) const {
  char* s = tigetstr(cap);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return s;
}

std::string TerminalDescription::plain(const char* cap) const { return withoutPadding(string(cap)); }

bool TerminalDescription::flag(const char* cap) const { return tigetflag(cap) > 0; }

int TerminalDescription::number(const char* cap) const {
  int n = tigetnum(cap);
  return n >= 0 ? n : -1;
}

std::string TerminalDescription::expand(const std::string& cap, int a, int b) {
  if (cap.empty()) return {};
  char* s = tiparm(cap.c_str(), a, b);
  return s ? withoutPadding(s) : std::string();
}

std::string TerminalDescription::expanded(const char* cap, int a, int b) const {
  return expand(string(cap), a, b);
}

namespace {

// The name of the locale that LC_ALL, LC_CTYPE and LANG choose, in that order.
std::string localeName() {
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(var);
    if (v != nullptr && *v != '\0') return v;
  }
  return "C";
}

// Whether a locale's name says UTF-8 ("en_US.UTF-8", "de_DE.utf8@euro").
bool namesUtf8(const std::string& name) {
  std::string codeset = name.substr(name.find('.') == std::string::npos ? name.size() : name.find('.') + 1);
  codeset = codeset.substr(0, codeset.find('@'));
  std::string folded;
  for (char ch : codeset)
    if (ch != '-') folded += static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
  return folded == "utf8";
}

}  // namespace

LocaleCharset localeCharset() {
  LocaleCharset c;
  // The locale of the environment, whatever the program's own character type is. One
  // that is not installed is the C library's "C", ASCII, unless its name says UTF-8
  // (a UTF-8 terminal whose locale was never generated).
  locale_t loc = newlocale(LC_CTYPE_MASK, "", locale_t{});
  if (loc == locale_t{} && namesUtf8(localeName())) {
    c.name = "UTF-8";
    return c;
  }
  if (loc == locale_t{}) loc = newlocale(LC_CTYPE_MASK, "C", locale_t{});
  if (loc == locale_t{}) {
    c.utf8 = false;
    c.name = "ANSI_X3.4-1968";
    return c;
  }
  c.name = nl_langinfo_l(CODESET, loc);
  c.utf8 = c.name == "UTF-8";
  if (!c.utf8) {
    locale_t old = uselocale(loc);
    // A set of single bytes: each byte's character, where it has one. A set of
    // several bytes a character (EUC, GB18030) keeps to ASCII.
    if (MB_CUR_MAX == 1) {
      for (int b = 0xA0; b <= 0xFF; ++b) {
        char byte = static_cast<char>(b);
        wchar_t wc = 0;
        std::mbstate_t state{};
        if (std::mbrtowc(&wc, &byte, 1, &state) != 1 || !std::iswprint(static_cast<wint_t>(wc)))
          continue;
        auto cp = static_cast<char32_t>(wc);
        if (cp < 0xA0 || cp > 0x10FFFF) continue;
        c.high[static_cast<std::size_t>(b - 0x80)] = cp;
        c.narrow.emplace(cp, byte);
      }
    }
    uselocale(old);
  }
  freelocale(loc);
  return c;
}

}  // namespace daylo::tk
