// The note store: every note the user attached to a day, in one table, and the
// file CAL.DAT that keeps it between runs.
//
// CAL.DAT holds the records back to back, each followed by the byte 0xEE; no
// header, no line breaks between records. A record is a five-character day key,
// a flag character and the note text, bytes untranslated.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/dates.h"
#include "core/errors.h"

namespace daylo::core {

inline constexpr char kRecordEnd = '\xEE';  // follows every record in CAL.DAT
inline constexpr std::size_t kKeyLength = 5;

// The note flags (character 6 of a record).
inline constexpr char kOnceShown = '*';
inline constexpr char kOnceHidden = ' ';
inline constexpr char kYearlyShown = '@';
inline constexpr char kYearlyHidden = '^';

struct NoteEntry {
  std::string record;                // key (5 chars) + flag + text, bytes as in the file
  int month = 0, day = 0, year = 0;  // from the key; all 0 when the key names no day

  // An entry whose month, day and year are read from the record's key.
  static NoteEntry fromRecord(std::string record);

  char flag() const;             // character 6, or '\0' when the record is shorter
  std::string_view text() const; // from character 7 on (empty when shorter)
  bool shown() const;            // flag '*' or '@'
  bool yearly() const;           // flag '@' or '^'
};

// True when the note belongs to that day: yearly notes match their month and day
// in any year, all others only their exact date.
bool noteMatchesDay(const NoteEntry& e, int year, int month, int day);

// The five-character key written for a day (five characters for every day of the
// calendar's range).
std::string dayKey(Serial s);

// The date serial that the first five characters of a record name.
Serial keySerial(std::string_view record);

// Replaces every byte 0xEE of a note text, which would split the record at the
// next load, by U+FFFD (EF BF BD). A UTF-8 character that begins with 0xEE is
// replaced whole, so valid UTF-8 stays valid. Other bytes are kept as they are.
std::string withoutRecordEnd(std::string_view text);

// Path of CAL.DAT in the program's directory ("" gives "/CAL.DAT").
std::string calDatPath(const std::string& programDir);

// Writes `bytes` to `path` so that a failure leaves the old file as it was: a
// temporary file beside the target, written, fsynced, renamed over it. A
// symbolic link stays a link (its final target is replaced); the old file's
// permission bits are kept. Also makes sure that a file-size limit gives
// error 61 rather than SIGXFSZ ending the process.
Status writeFileAtomically(const std::string& path, std::string_view bytes);

// What StoreNote did, and what the notepad does next.
enum class StoreAction {
  Replaced,      // the day's note got the new text
  Deleted,       // empty text: the day's note was removed
  Unchanged,     // empty text and no note for the day
  Appended,      // a new note was added
  Failed,        // the note could not be stored (no memory); the table was saved
  FailedUnsaved, // the note could not be stored, and saving the table failed too
};

struct StoreOutcome {
  StoreAction action = StoreAction::Unchanged;
  std::vector<std::string> messages;  // for the message box, shown in this order
  bool textReplaced = false;  // bytes 0xEE in the text were replaced (withoutRecordEnd)

  bool redrawGrid() const;   // the month grid must be redrawn
  bool closeNotepad() const; // the notepad closes
  bool clearText() const;    // the notepad's text box is emptied
};

class NoteStore {
 public:
  // Asked before a new note takes memory, with the bytes it needs; an error stands
  // for the allocation failing (tests inject failures here). The default allows all.
  using AllocationCheck = std::function<Status(std::size_t bytes)>;

  NoteStore() = default;
  explicit NoteStore(AllocationCheck check) : check_(std::move(check)) {}

  const std::vector<NoteEntry>& entries() const { return entries_; }
  int count() const { return static_cast<int>(entries_.size()); }

  // LoadNotes: the table becomes the records of the file at `path`, all of them.
  // A file that is missing or cannot be read gives an empty table; nothing is
  // reported.
  void load(const std::string& path);
  // SaveNotes of all entries: records of more than 6 characters, each followed by
  // 0xEE. On failure the old file is untouched and the error is returned. After
  // a load that found the file but could not read it, the save fails with that
  // error: the file's notes are never replaced by an incomplete table.
  Status save(const std::string& path) const;

  // The same as load and save, on the file's bytes.
  void parse(std::string_view bytes);
  std::string serialize() const;

  // FindNote: the first entry (0-based) whose key is the day's key.
  std::optional<int> find(Serial s) const;

  // StoreNote for the open day `s`: replaces, deletes or appends its note. `flag`
  // is one of the four note flags. When the append fails, the table (without the
  // new note) is saved to `path` at once, and the messages say what happened.
  StoreOutcome store(Serial s, char flag, std::string_view text, const std::string& path);

 private:
  Status append(NoteEntry entry);
  void reindex();

  std::vector<NoteEntry> entries_;
  // First entry of each five-character key, so that finding a note does not scan
  // a large table; kept equal to a scan in table order.
  std::unordered_map<std::string, int> firstOfKey_;
  AllocationCheck check_;
  Status unread_;  // why the file that load() found could not be read
};

// QuitProgram's save: the message box text (the error's text alone), or nothing
// when the notes were saved.
std::optional<std::string> quitSave(const NoteStore& store, const std::string& path);

// The save when the terminal goes away (SIGHUP, SIGTERM, SIGINT): the same save,
// but no message box; the line for standard error, or nothing when saved.
std::optional<std::string> signalSave(const NoteStore& store, const std::string& path);

}  // namespace daylo::core
