// A copy of the notes kept elsewhere (a vdir that sync tools share) that follows
// the note table: it takes in what changed there at start-up, and is told of
// every save of the notes file, before and after it.
#pragma once

namespace daylo::core {

class NoteStore;

class NotesMirror {
 public:
  virtual ~NotesMirror() = default;
  // Start-up, right after the notes were loaded and before anything is drawn:
  // what changed in the copy since the last mirror comes into the table.
  virtual void takeIn(NoteStore& notes) = 0;
  // Before the notes file is saved: what the copy needs of the table (a note
  // changed on both sides gets both texts here, so that the file keeps them).
  virtual void beforeSave(NoteStore& notes) = 0;
  // After the save (saved: the file holds the table now, or was already the
  // same): the copy gets the notes added, changed or deleted since the last mirror.
  virtual void afterSave(const NoteStore& notes, bool saved) = 0;
  // Whether entry `entry` of the table is a note the copy holds but never writes
  // back (another program's item that is no plain note): the notepad refuses to
  // change it.
  virtual bool readOnly(const NoteStore& notes, int entry) const = 0;
};

}  // namespace daylo::core
