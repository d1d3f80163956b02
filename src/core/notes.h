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
#include "core/notes_file.h"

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

  // The lock on the notes file for the whole run (see claimNotes). A save that
  // replaces the file moves the lock to the new one.
  void holdLock(NotesLock lock) { lock_ = std::move(lock); }
  bool locked() const { return lock_.held(); }

  // LoadNotes: the table becomes the records of the file at `path`, all of them.
  // A file that is missing or cannot be read gives an empty table; nothing is
  // reported. A file over kMaxNotesFileSize is not read at all (start-up refuses
  // it before this).
  void load(const std::string& path);
  // SaveNotes of all entries: records of more than 6 characters, each followed by
  // 0xEE, written with writeNotesFile. On failure the error is returned. After a
  // load that found the file but could not read it, the save fails with that
  // error: the file's notes are never replaced by an incomplete table.
  Status save(const std::string& path);
  // The save of quitting, of a signal and of the emergency: only when the bytes the
  // file would get differ from those it got at the last load or save. A run that
  // changed nothing writes nothing, so it never undoes what another program wrote
  // meanwhile, nor drops what the loader passed over in a damaged file.
  Status saveChanges(const std::string& path);
  // True when the table no longer serialises to what was loaded or last saved.
  bool changed() const { return changed_; }

  // The same as load and save, on the file's bytes (parse counts as a load).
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
  // Set by every store that changes the serialised table (a record of 6 characters
  // or less is never written, so storing or deleting one changes nothing), cleared
  // by every load and save.
  bool changed_ = false;
  NotesLock lock_;
};

// QuitProgram's save (saveChanges): the message box text (the error's text alone),
// or nothing when the notes were saved or had not changed.
std::optional<std::string> quitSave(NoteStore& store, const std::string& path);

// The save when the terminal goes away (SIGHUP, SIGTERM, SIGINT, SIGQUIT): the same
// save, but no message box; the line for standard error (the path made printable),
// or nothing when saved or unchanged.
std::optional<std::string> signalSave(NoteStore& store, const std::string& path);

}  // namespace daylo::core
