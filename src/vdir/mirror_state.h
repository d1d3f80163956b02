// What DAYLO knows of a vdir since it last mirrored the notes there: for each
// note, the items that hold it, with the stamp each file had when DAYLO read or
// wrote it and the text it gave; and the items that could not be read. Kept in
// the vdir itself, in a file whose name begins with a dot (sync tools and other
// clients pass over it).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vdir/vdir_files.h"

namespace daylo::vdir {

inline constexpr std::string_view kStateFileName = ".daylo-state";

// Where a note's texts meet when several items fall on its day: a blank line (as
// an import joins them).
inline constexpr std::string_view kParagraphBreak = "\r\n\r\n";

// One item file of a note.
struct MirroredItem {
  std::string name;  // the file name in the vdir
  std::string uid;
  FileStamp stamp;   // as DAYLO last read or wrote it
  std::string key;   // the day key, the flag and the text the item gave then
  char flag = '*';
  std::string text;
  // Not written yet: a part of a note that is to get an item of its own at the
  // next save (never in the state file).
  bool pending = false;
  // One date of an item that DAYLO shows but never writes nor removes (a recurring
  // event...): the file may stand for several of these.
  bool readOnly = false;
  bool operator==(const MirroredItem&) const = default;
};

// A note of the table and its items. Its record as DAYLO last mirrored it is the
// key, the flag and the items' texts, a blank line between two of them: the note
// has changed since when its record in the table is another.
struct MirroredNote {
  std::string key;
  char flag = '*';
  std::vector<MirroredItem> items;

  std::string record() const;
  bool operator==(const MirroredNote&) const = default;
};

// A file that does not give a note (not iCalendar, no date, a date outside the
// calendar): left as it is, not read again until it changes.
struct UnreadableItem {
  std::string name;
  FileStamp stamp;
  std::string reason;
  bool operator==(const UnreadableItem&) const = default;
};

struct MirrorState {
  std::vector<MirroredNote> notes;
  std::vector<UnreadableItem> unreadable;
  bool operator==(const MirrorState&) const = default;
};

// The state as the text of its file, one line per note and per item, fields
// separated by tabs (tab, line breaks and the backslash escaped).
std::string serializeState(const MirrorState& state);
// The state a file's text holds; nothing when it is not one.
std::optional<MirrorState> parseState(std::string_view text);

}  // namespace daylo::vdir
