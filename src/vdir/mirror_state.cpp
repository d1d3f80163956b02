/*
 * Turns what DAYLO knows of a vdir into the text of its state file and back. A note's line comes
 * first and its items' lines follow it, and reading relies on that order: an item joins the note
 * read last. Tabs and line ends inside a field are escaped, so a bare one is a separator. Reading
 * is all or nothing, as the first line that does not fit gives up the whole state.
 */
#include "vdir/mirror_state.h"

#include <charconv>

namespace daylo::vdir {

namespace {

constexpr std::string_view kHeader = "DAYLO vdir state 1\n";

// The tab goes before the field, so the letter that starts a line is field 0 when it is read back.
void putField(std::string& out, std::string_view field) {
  out += '\t';
  for (char c : field) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
}

void putNumber(std::string& out, auto n) { putField(out, std::to_string(n)); }

void putStamp(std::string& out, const FileStamp& s) {
  putNumber(out, s.size);
  putNumber(out, s.mtimeNs);
  putNumber(out, s.inode);
}

// The fields of one line, unescaped (most have nothing to unescape).
std::size_t fieldsOf(std::string_view line, std::string (&out)[9]) {
  std::size_t n = 0;
  for (;;) {
    std::size_t tab = line.find('\t');
    std::string_view f = line.substr(0, tab);
    if (n == 9) return n + 1;  // too many for any kind of line
    // The caller's strings are refilled line after line; those from n on may hold what an earlier
    // line left, so n must be checked before they are used.
    std::string& s = out[n++];
    if (f.find('\\') == std::string_view::npos) {
      s.assign(f);
    } else {
      s.clear();
      for (std::size_t i = 0; i < f.size(); ++i) {
        char c = f[i];
        if (c == '\\' && i + 1 < f.size()) {
          char e = f[++i];
          // An escaped character other than t, n and r stands for itself, which turns a doubled
          // backslash into one.
          c = e == 't' ? '\t' : e == 'n' ? '\n' : e == 'r' ? '\r' : e;
        }
        s += c;
      }
    }
    if (tab == std::string_view::npos) return n;
    line.remove_prefix(tab + 1);
  }
}

template <class T>
bool number(const std::string& s, T& v) {
  // The field must be a number to its last character: "12x", an empty field or a value too large
  // for the type fails.
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc{} && p == s.data() + s.size();
}

bool stamp(const std::string (&f)[9], std::size_t at, FileStamp& s) {
  return number(f[at], s.size) && number(f[at + 1], s.mtimeNs) && number(f[at + 2], s.inode);
}

}  // namespace

std::string MirroredNote::record() const {
  std::string r = key;
  r += flag;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) r += kParagraphBreak;
    r += items[i].text;
  }
  return r;
}

// The pending mark is not written: an item that still has it would come back as an ordinary one.
std::string serializeState(const MirrorState& state) {
  std::string out(kHeader);
  for (const MirroredNote& n : state.notes) {
    out += 'N';
    putField(out, n.key);
    putField(out, std::string_view(&n.flag, 1));
    out += '\n';
    for (const MirroredItem& i : n.items) {
      out += i.readOnly ? 'R' : 'I';
      putField(out, i.name);
      putField(out, i.uid);
      putStamp(out, i.stamp);
      putField(out, i.key);
      putField(out, std::string_view(&i.flag, 1));
      putField(out, i.text);
      out += '\n';
    }
  }
  for (const UnreadableItem& u : state.unreadable) {
    out += 'U';
    putField(out, u.name);
    putStamp(out, u.stamp);
    putField(out, u.reason);
    out += '\n';
  }
  return out;
}

std::optional<MirrorState> parseState(std::string_view text) {
  if (!text.starts_with(kHeader)) return std::nullopt;
  text.remove_prefix(kHeader.size());
  MirrorState state;
  std::string f[9];
  while (!text.empty()) {
    auto end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;  // cut short
    std::size_t n = fieldsOf(text.substr(0, end), f);
    text.remove_prefix(end + 1);
    if (f[0] == "N" && n == 3 && f[2].size() == 1) {
      state.notes.push_back({std::move(f[1]), f[2][0], {}});
    } else if ((f[0] == "I" || f[0] == "R") && n == 9 && f[7].size() == 1 && !state.notes.empty()) {
      // Fields 1 to 8 are name, UID, three stamp numbers, key, flag and text, as serializeState
      // puts them. The moves leave fields 0 and 3 to 5 whole for the two lines below.
      MirroredItem item{std::move(f[1]), std::move(f[2]), {}, std::move(f[6]), f[7][0], std::move(f[8])};
      item.readOnly = f[0] == "R";
      if (!stamp(f, 3, item.stamp)) return std::nullopt;
      state.notes.back().items.push_back(std::move(item));
    } else if (f[0] == "U" && n == 6) {
      UnreadableItem u{std::move(f[1]), {}, std::move(f[5])};
      if (!stamp(f, 2, u.stamp)) return std::nullopt;
      state.unreadable.push_back(std::move(u));
    } else {
      return std::nullopt;
    }
  }
  return state;
}

}  // namespace daylo::vdir
