// The note store: every note the user attached to a day, in one table, and the
// file CAL.DAT that keeps it between runs.
//
// CAL.DAT holds the records back to back, each followed by the byte 0xEE; no
// header, no line breaks between records. A record is a five-character day key,
// a flag character and the note text, bytes untranslated.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/dates.h"
#include "core/errors.h"
#include "core/notes_file.h"
#include "core/notes_mirror.h"

namespace daylo::core {

inline constexpr char kRecordEnd = '\xEE';  // follows every record in CAL.DAT
inline constexpr std::size_t kKeyLength = 5;

// The note flags (character 6 of a record).
inline constexpr char kOnceShown = '*';
inline constexpr char kOnceHidden = ' ';
inline constexpr char kYearlyShown = '@';
inline constexpr char kYearlyHidden = '^';

// One note of the table as its bytes, without a copy: valid until the table
// changes. What the drawing reads.
struct NoteView {
  std::string_view record;  // key (5 chars) + flag + text

  char flag() const;
  std::string_view text() const;
  bool shown() const;
  bool yearly() const;
};

// The five-character key written for a day (five characters for every day of the
// calendar's range).
std::string dayKey(Serial s);

// The date serial that the first five characters of a record name.
Serial keySerial(std::string_view record);

// Replaces every byte 0xEE of a note text, which would split the record at the
// next load. A 0xEE that is no part of a UTF-8 character becomes the character it
// shows as, its code page 437 glyph U+03B5 (CE B5); a character U+E000-U+EFFF, which
// begins with 0xEE, becomes U+FFFD (EF BF BD) whole, so valid UTF-8 stays valid.
// Other bytes are kept as they are.
std::string withoutRecordEnd(std::string_view text);

// The characters U+E000-U+EFFF of a note text, which withoutRecordEnd replaces, each
// once, in the order they first appear.
std::vector<char32_t> unkeptCharacters(std::string_view text);
// The message that says which of them were replaced (a few are named).
std::string unkeptCharactersMessage(const std::vector<char32_t>& chars);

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
  TooLarge,      // the notes would outgrow what a start loads: nothing changed
};

// The longest note text: one that alone fills a notes file a start still loads
// (its key, its flag and the record end beside it).
inline constexpr std::uint64_t kMaxNoteText = kMaxNotesFileSize - kKeyLength - 2;

struct StoreOutcome {
  StoreAction action = StoreAction::Unchanged;
  std::vector<std::string> messages;  // for the message box, shown in this order
  bool textReplaced = false;  // characters U+E000-U+EFFF were replaced (unkeptCharacters)

  bool redrawGrid() const;   // the month grid must be redrawn
  bool closeNotepad() const; // the notepad closes
  bool clearText() const;    // the notepad's text box is emptied
};

// The notes of one day of a month on display, as entry numbers (0-based, -1 for
// none): the last entry of the table that belongs to the day (NoteMatchesDay), and
// the last of those that is shown. Only the last match counts, as if every match
// had been drawn in turn.
struct DayNotes {
  int lastMatch = -1;
  int lastShown = -1;
};
using MonthNotes = std::array<DayNotes, 32>;  // by day of the month (index 0 unused)

// The table is kept as the bytes of the file it was loaded from and views into
// them: a note stored during the run goes to a second buffer, the table itself is
// runs of records in those buffers. An index groups the entries by month (once-only
// notes, by year and month) and by month and day (yearly notes), each group in table
// order, so that finding a note or drawing a month looks only at the notes of that
// month, and every "first match" or "last match" answer is the one a scan of the
// table in its order gives.
class NoteStore {
 public:
  // Asked before a new note takes memory, with the bytes it needs; an error stands
  // for the allocation failing (tests inject failures here). The default allows all.
  using AllocationCheck = std::function<Status(std::size_t bytes)>;

  NoteStore() = default;
  explicit NoteStore(AllocationCheck check) : check_(std::move(check)) {}

  int count() const { return static_cast<int>(count_); }
  // Entry i (0-based, below count()) without a copy.
  NoteView note(int i) const;
  // Every entry in table order with its number, the records read in turn: what a
  // walk over the whole table uses (note(i) finds its record anew each time).
  void forEachNote(const std::function<void(int entry, NoteView note)>& use) const;

  // The lock on the notes file for the whole run (see claimNotes). A save that
  // replaces the file moves the lock to the new one.
  void holdLock(NotesLock lock) { lock_ = std::move(lock); }
  bool locked() const { return lock_.held(); }
  // Whether a save first makes the notes' directory when it is missing (0700, with
  // its parents; see makeNotesDirectory): for the user's data directory, made at
  // the first save rather than at start-up.
  void makeDirectoryAtSave(bool make) { makeDirectory_ = make; }

  // The line put between two texts of one note when this run and another program
  // both changed it meanwhile (see save): this run's text, the line, the other's.
  static constexpr std::string_view kOtherTextFollows =
      "----- another program saved this note meanwhile; its text follows -----";

  // LoadNotes: the table becomes the records of the file at `path`, all of them.
  // A file that is missing or cannot be read gives an empty table; nothing is
  // reported. A file over kMaxNotesFileSize is not read at all (start-up refuses
  // it before this).
  void load(const std::string& path);
  // Why the file that the last load found could not be read (too large, a read
  // error; then nothing may be written over it); ok when it was read or there was
  // none.
  Status loadStatus() const { return unread_; }
  // SaveNotes of all entries: records of more than 6 characters, each followed by
  // 0xEE, written with writeWholeFile. On failure the error is returned. After a
  // load that found the file but could not read it, the save fails with that
  // error: the file's notes are never replaced by an incomplete table.
  //
  // Other writers: when the file at `path` (the one loaded or last saved) is no
  // longer what this run loaded or last saved (its size, times or inode differ, or,
  // where those cannot tell, its bytes), it is read again and merged first: the
  // table becomes the other writer's records with the notes this run stored on top.
  // A day's note that both changed keeps both texts, this run's first, then the line
  // kOtherTextFollows, then the other; a note the other writer deleted stays deleted
  // unless this run changed it; a note this run deleted stays deleted unless the
  // other writer changed it. Where a day holds several notes on either side, each
  // note is taken alone: this run's as it made them, and each of the other's that
  // is new (changed or added there) after them, so that neither loses a note. A file that went away is written whole again; one that
  // is there but cannot be read is not replaced (its error is returned).
  Status save(const std::string& path);
  // What the last save has to say: why it failed in full where the error's text
  // alone does not say it (the file grew past what a start loads, became a link;
  // then this run's notes were kept beside it, named here), and what it kept
  // beside a file another program had emptied; "" for nothing. Whether it failed.
  const std::string& saveProblem() const { return saveProblem_; }
  const std::string& saveNotice() const { return saveNotice_; }
  bool saveFailed() const { return !lastSave_.ok(); }
  // The line for standard error that says the last save failed, and why.
  std::string saveFailureLine(const std::string& path) const;
  // The save of quitting, of a signal and of the emergency: only when the bytes the
  // file would get differ from those it got at the last load or save. A run that
  // changed nothing writes nothing, so it never undoes what another program wrote
  // meanwhile, nor drops what the loader passed over in a damaged file.
  Status saveChanges(const std::string& path);
  // True when the table no longer serialises to what was loaded or last saved.
  bool changed() const { return changed_; }
  // The copy of the notes that every save of saveMirrored keeps in step (none by
  // default); the store does not own it.
  void mirrorTo(NotesMirror* mirror) { mirror_ = mirror; }
  NotesMirror* mirror() const { return mirror_; }
  // saveChanges with the mirror told before and after it: the save of quitting,
  // of a signal and of the emergency.
  Status saveMirrored(const std::string& path);

  // Entry i (0-based, below count(), a record the file holds: more than key and
  // flag) becomes `record` (a key of five characters, a flag and a text, of any
  // day), keeping its place; entry i is removed; a record is added after the last
  // entry. For what takes notes in from elsewhere; each marks the table changed
  // when what the file would get changes, and counts as this run's change in a
  // merge with another writer's file (see save). They throw std::bad_alloc when memory
  // runs out.
  void setRecord(int i, std::string_view record);
  void eraseEntry(int i);
  void appendRecord(std::string_view record);

  // The same as load and save, on the file's bytes (parse counts as a load).
  void parse(std::string_view bytes);
  std::string serialize() const;
  // The length of serialize(), without making it.
  std::uint64_t serializedSize() const;

  // How many times the table was replaced whole (a load, a parse, a save that took
  // in another program's file): entry numbers of before then name other notes.
  std::uint64_t replacements() const { return replacements_; }

  // FindNote: the first entry (0-based) whose key is the day's key.
  std::optional<int> find(Serial s) const;

  // What DrawMonth finds for every day 1-31 of a month (1-12) of a year: the same
  // as going through the whole table (yearly notes matching their month and day,
  // the others their date), at the cost of the notes of that month.
  MonthNotes monthNotes(int year, int month) const;

  // The notepad's yearly lookup: the last entry with a yearly flag ('@', '^') whose
  // month and day are these, in any year.
  std::optional<int> lastYearly(int month, int day) const;

  // StoreNote for the open day `s`: replaces, deletes or appends its note. `flag`
  // is one of the four note flags. When the append fails, the table (without the
  // new note) is saved to `path` at once, and the messages say what happened.
  StoreOutcome store(Serial s, char flag, std::string_view text, const std::string& path);
  // The same for one note of a day that may hold several: entry `entry` (none: a
  // new note is appended) gets the record of day `s` with the flag and the text,
  // keeping its place, or is deleted for an empty text. No other entry changes.
  StoreOutcome storeEntry(std::optional<int> entry, Serial s, char flag, std::string_view text,
                          const std::string& path);

  // The notes that belong to a day, in the order the grid and the notepad show
  // them: the date's own notes (any flag but the two yearly ones) in table order,
  // then the yearly notes of its month and day, whatever their year, in table order.
  std::vector<int> notesOfDay(Serial s) const;

 private:
  // One entry of the index: the serial its key reads as, and the entry's number
  // with the shown flag in the top bit.
  struct Item {
    Serial serial;
    std::uint32_t entry;
  };
  // The allocator of the table's arrays: elements are left uninitialised, to be
  // written at once, and a block of kBulkBytes or more comes straight from the kernel
  // with its pages already in place (touched one by one, fresh pages cost far more).
  static constexpr std::size_t kBulkBytes = std::size_t{32} << 10;
  static void* allocateBulk(std::size_t bytes);
  static void freeBulk(void* p, std::size_t bytes) noexcept;
  template <class T>
  struct TableAllocator {
    using value_type = T;
    template <class U>
    struct rebind {
      using other = TableAllocator<U>;
    };
    TableAllocator() = default;
    template <class U>
    TableAllocator(const TableAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
      if (n > std::size_t(-1) / sizeof(T)) throw std::bad_alloc();
      if (n * sizeof(T) >= kBulkBytes) return static_cast<T*>(allocateBulk(n * sizeof(T)));
      return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) noexcept {
      if (n * sizeof(T) >= kBulkBytes) freeBulk(p, n * sizeof(T));
      else std::allocator<T>().deallocate(p, n);
    }
    template <class U>
    void construct(U* p) noexcept {
      ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... a) {
      ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
    template <class U>
    bool operator==(const TableAllocator<U>&) const noexcept {
      return true;
    }
  };
  using ItemVector = std::vector<Item, TableAllocator<Item>>;
  using Bytes = std::vector<char, TableAllocator<char>>;
  // A run of records that follow each other in the buffers, by their numbers: the
  // file's records are 0 .. fileRecords_ - 1, those stored since follow.
  struct Run {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
  };
  // The records of one buffer, each followed by 0xEE, with the start of every
  // kMarkEvery-th one.
  struct Records {
    Bytes bytes;
    std::vector<std::uint32_t> marks;
    std::uint32_t count = 0;
    std::string_view view() const;
    std::size_t start(std::uint32_t r) const;  // where record r begins
    std::string_view at(std::uint32_t r) const;
    void add(std::string_view record);  // room must have been reserved
  };

  bool fitsAStart(std::optional<int> found, std::string_view record) const;
  // Calls piece(bytes, length) for the pieces that serialize() joins, in order.
  void forEachSavedPiece(const std::function<void(const char*, std::size_t)>& piece) const;
  void clearTable();
  // The whole file at `path` into `bytes`, with its stamp when it was opened;
  // `found` false when there is none (or it is no regular file).
  static Status readWhole(const std::string& path, Bytes& bytes, FileStamp& stamp, bool& found);
  // Before a store changes a note kept under the key of day `s`: what the notes of
  // that key were at the last load or save, kept for a merge.
  void noteTouched(Serial s);
  // The records kept under the key of day `s` (its own notes and the yearly ones
  // made on it), in table order, and the first entry among them (none: no record).
  std::vector<std::string> recordsOfKey(Serial s, std::optional<std::uint32_t>* first = nullptr) const;
  // The file on disk, read again when another program wrote it since the last
  // load or save (see save): `merged` gets the bytes of its records with this run's
  // notes on top. Nothing changes in the table.
  // What the other writer's file was: the same bytes, merged, grown past what a
  // start loads, or holding no record where the last load or save had some.
  enum class Theirs { Same, Merged, Grown, Recordless };
  Status mergeOtherWriters(const std::string& path, std::optional<Bytes>& merged, Theirs& theirs) const;
  Status saveOnce(const std::string& path);
  // This run's table kept beside the notes file, which is left as it is for the
  // reason given: the save's problem names both; `why` is returned.
  Status keepOwnBeside(const std::string& path, Error why, std::string reason);
  Bytes mergedWith(const Bytes& theirs) const;
  void setBase(const std::string& path, const FileStamp& stamp, std::optional<std::uint64_t> hash);
  bool mayHaveChangedUnseen() const;
  void adopt(Bytes bytes);  // the table becomes the records of the bytes
  void take(Bytes bytes);   // adopt, a failure giving an empty table that is never saved
  std::string_view record(std::uint32_t entry) const;
  std::string_view stored(std::uint32_t r) const;
  std::size_t runOf(std::uint32_t entry) const;
  void recountRuns();
  // Where an entry's item lies in items_ (items_.size() when it has none).
  std::size_t itemOf(std::uint32_t entry, Serial serial) const;
  std::pair<std::size_t, std::size_t> bucketSpan(std::size_t bucket) const;
  // The first item in [from, to) of an entry number not below `entry`.
  std::size_t firstFrom(std::size_t from, std::size_t to, std::uint32_t entry) const;
  void insertItem(std::size_t bucket, Item item);
  void eraseItem(std::size_t pos);
  void allocateIndex();
  void reserveRecord(std::size_t bytes);
  void append(std::string_view record);
  void replace(std::uint32_t entry, std::string_view record);
  void erase(std::uint32_t entry);

  Records file_;   // the bytes loaded or parsed
  Records added_;  // records stored since
  std::vector<Run> runs_;
  std::vector<std::uint32_t> runStart_;  // the entry number of each run's first record
  std::uint32_t count_ = 0;
  // The index: items grouped by bucket, each group in table order; bucketEnd_[b]
  // is where bucket b ends. Records shorter than a key (no flag, never found, never
  // shown, never written) are only counted: the last of them for each serial they
  // read as (1 + its entry number; 0 for none).
  ItemVector items_;
  std::vector<std::uint32_t> bucketEnd_;
  std::vector<std::uint32_t> lastKeyless_;
  AllocationCheck check_;
  Status unread_;  // why the file that load() found could not be read
  // Set by every store that changes the serialised table (a record of 6 characters
  // or less is never written, so storing or deleting one changes nothing), cleared
  // by every load and save.
  bool changed_ = false;
  NotesLock lock_;
  bool makeDirectory_ = false;
  // What the file was at the last load or save, to tell another program's writing.
  struct Base {
    bool known = false;   // false after parse, or a load that could not read
    std::string path;
    FileStamp stamp;
    std::int64_t takenAt = 0;             // when the stamp was taken (ns since the epoch)
    std::optional<std::uint64_t> hash;    // of its bytes; none: they are file_'s bytes
    bool link = false;     // the path was a symbolic link
    bool records = false;  // it held a record that a save writes
  };
  Base base_;
  // The days under whose key this run stored a note since the last load or save,
  // each with the records the key had then, in table order.
  std::map<Serial, std::vector<std::string>> touched_;
  NotesMirror* mirror_ = nullptr;
  std::uint64_t replacements_ = 0;
  std::string saveProblem_, saveNotice_;
  Status lastSave_;
};

// Writes `bytes` to a new file beside the notes at `path`, never over one that is
// there: "<path>.daylo-<what>-YYYYMMDD", then "-2" and on. Its path, or the error.
Result<std::string> keepBeside(const std::string& path, std::string_view what, std::string_view bytes);

// QuitProgram's save (saveChanges): the message box text (the error's text alone),
// or nothing when the notes were saved or had not changed.
std::optional<std::string> quitSave(NoteStore& store, const std::string& path);

// The save when the terminal goes away (SIGHUP, SIGTERM, SIGINT, SIGQUIT): the same
// save, but no message box; the line for standard error (the path made printable),
// or nothing when saved or unchanged.
std::optional<std::string> signalSave(NoteStore& store, const std::string& path);

}  // namespace daylo::core
