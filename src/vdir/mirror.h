// The notes mirrored in a vdir: one iCalendar item per file, which vdirsyncer
// syncs with a CalDAV server and other clients (khal) read and write too.
//
// Each note is one item and each item one note: never joined, never split. At
// start-up what changed in the directory since the last mirror comes into the
// note table: a new item as a new note, a changed one replacing its note, a
// removed one taking its note away. Whether an item is one DAYLO knows is told by
// its name and UID in the state file, never by its text; only an item the state
// does not know is matched by its day, kind, display flag and exact text to a
// note that has no item yet (a first mirror, a state file lost), each note once. At every save the notes added, changed or deleted
// since are written to their items, and no other file is touched. What DAYLO
// knows of the directory is kept in a state file of its own there (mirror_state.h):
// each item's name, size, mtime and inode, so an unchanged file is never read.
//
// A note changed in DAYLO whose item was changed elsewhere too gets both texts,
// DAYLO's first, then a line saying that the other follows, then the other; the
// item is written back with both. An item that gives no note is left as it is and
// named after the program ends. An item that is no note DAYLO can write back (a
// timed, multi-day or repeating event, a to-do) gives read-only notes: never
// written nor removed, and kept in the state when their notes go.
#pragma once

#include <future>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/notes.h"
#include "core/notes_mirror.h"
#include "vdir/item_format.h"
#include "vdir/mirror_state.h"

namespace daylo::vdir {

// The line between DAYLO's text and the other one after a clash.
inline constexpr std::string_view kClashLine = "--- Changed elsewhere too. The other text follows: ---";

class Mirror final : public core::NotesMirror {
 public:
  Mirror(std::string dir, const ItemFormat& format);

  // Before the terminal is taken: the directory made (mode 0700, with its parents)
  // when missing and locked against a second copy. The line for standard error when
  // the program must not run (a directory of calendars among the reasons, see
  // collectionsIn), else "". The state file and the directory are then
  // read in the background, while the terminal is set up and the notes load, and
  // takeIn waits for them.
  std::string claim();

  // For the reports (--month, --agenda, --export-ics) instead of claim: the
  // directory is neither made nor locked, and takeIn brings in what the next start
  // would, writing nothing (the saves do nothing). The line for standard error
  // when the directory holds calendars of their own, else "".
  std::string preview();
  // After a preview's takeIn: the line for standard error when the directory could
  // not be read, so that its changes are not in the notes; else "".
  std::string previewProblem() const;

  void takeIn(core::NoteStore& notes) override;
  void beforeSave(core::NoteStore& notes) override;
  void afterSave(const core::NoteStore& notes, bool saved) override;
  bool readOnly(const core::NoteStore& notes, int entry) const override;

  // For standard error after the program ended: each item left unread, and each
  // file that could not be written or removed.
  std::string report() const;

  const MirrorState& state() const { return state_; }

 private:
  // What claim() has read: the state file and the directory (and the directory's
  // own stamp before its names were read).
  struct Found {
    std::optional<MirrorState> state;
    std::string stateBytes;
    core::Result<FileStamp> dir;
    core::Result<DirScan> scan;
  };
  // What changed in the directory since the state was written comes into the table.
  void absorb(core::NoteStore& notes, Found found);
  static Found look(const std::string& dir);
  // Each item of a note that a state of older days made of several items becomes
  // a note of its own.
  void splitJoined(core::NoteStore& notes);

  struct Pairing {
    std::vector<int> groupOfNote;  // by entry: the index in state_.notes, or -1
    std::vector<int> noteOfGroup;  // by index in state_.notes: the entry, or -1
  };
  Pairing pair(const core::NoteStore& notes) const;
  // True when every file of the directory is one the state knows, as it was.
  bool unchanged(const std::vector<DirEntry>& scan,
                 const std::unordered_map<std::string_view, std::size_t>& byName) const;
  // The note's new record reached its items: each written, added or removed.
  void writeNote(const NoteParts& note, MirroredNote& group);
  // For a note whose item is still to be made: its item named and the bytes to
  // write (writeNewItems writes them all at once); none for a note whose item is
  // there (writeNote writes it).
  std::optional<std::string> newItem(const NoteParts& note, MirroredNote& group);
  bool writeItem(MirroredItem& item, const NoteParts& note);
  // A new file for the item, under a free name.
  bool createItem(MirroredItem& item, const NoteParts& note);
  // Removes an item whose note no longer holds it, when the file is still as DAYLO
  // knew it; false when it stays (and so stays in the state).
  bool removeIfUnchanged(const MirroredItem& item);
  // A file name (the UID and ".ics") that neither the state nor the directory holds.
  // None when the directory cannot tell, or no name was free after many tries.
  std::optional<std::string> freeName(const NoteParts& note, std::string& uid);
  void problem(const std::string& name, const char* what, core::Error e);
  // A write or removal that failed: the problem, and this save's writing stopped
  // when it is the directory that fails.
  void failed(const std::string& name, const char* what, core::Error e);
  void directoryFailed(core::Error e);

  std::string dir_;
  const ItemFormat& format_;
  core::NotesLock lock_;
  std::future<Found> found_;
  MirrorState state_;       // what the table in memory agrees with
  std::string stateBytes_;  // the state file as read or last written
  bool off_ = false;        // the notes could not be read: the vdir is left alone
  bool preview_ = false;    // read for a report: nothing is ever written
  // Nothing was added, removed or renamed in the directory since the state was
  // written: the start does not read it, the first save does (and takes in a file
  // changed in place, which only its own stamp tells).
  bool later_ = false;
  FileStamp scanned_{};     // the directory's stamp when its names were last read
  bool sealable_ = false;   // no change of DAYLO's own since then but its saves
  Pairing pairing_;         // from beforeSave to afterSave
  std::uint64_t pairedAt_ = 0;  // the table's replacements() when it was paired
  bool stopped_ = false;    // the directory failed during this save: nothing more written
  std::vector<std::string> problems_;
  std::set<std::string> taken_;  // names and UIDs in use, during afterSave
  mutable bool peeked_ = false;  // the state file read for readOnly before the first save
  mutable MirrorState peek_;
};

}  // namespace daylo::vdir
