// The search window: the notes whose text holds some words. A one-line prompt for
// the words over the list of the notes found, each as its date and first line, in
// date order. Enter in the prompt lists them, Enter (or a double click) on a line
// opens that note, Esc goes back to the month view. Typing narrows the list as it
// goes: a search that only narrows the last one looks at the notes that one found;
// any other looks at the whole table, as long as that stays quick (kLiveSearchNotes).
// The note is opened through the hook, which names its record.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/note_search.h"
#include "core/notes.h"
#include "toolkit/app.h"
#include "toolkit/form.h"
#include "toolkit/label.h"
#include "toolkit/list_boxes.h"
#include "toolkit/text_box.h"

namespace daylo::search {

// Up to this many notes a change of the words searches the whole table at once;
// with more, only Enter does (a search that narrows is always done at once).
inline constexpr int kLiveSearchNotes = 100'000;

class SearchWindow {
 public:
  struct Hooks {
    // Shows the note's month and opens the note in the notepad.
    std::function<void(const core::FoundNote&)> openNote;
  };

  SearchWindow(tk::App& app, const core::NoteStore& notes);
  ~SearchWindow();
  SearchWindow(const SearchWindow&) = delete;
  SearchWindow& operator=(const SearchWindow&) = delete;

  Hooks hooks;

  // Ctrl+F: the window over the month view, the last words kept and selected (so
  // that typing replaces them) and searched again in the notes as they are now.
  // The window is modal: this returns when it is closed, after opening the note
  // chosen on it.
  void open();
  // Enter in the prompt: the notes found listed, the first one highlighted and the
  // focus on the list; with none, the prompt says so and keeps the focus.
  void search();
  // Enter on a line: the window closes and the note opens (once the window is gone).
  void openHighlighted();
  // Esc: back to the month view.
  void close();
  // F3 in the month view: the note found after the one opened last (the first after
  // the last, and the first when none was opened), opened without the window; the
  // window itself when there are no words yet or nothing is found.
  void findNext();

  bool isOpen() const { return form_.visible(); }
  const std::vector<core::FoundNote>& found() const { return found_; }

  tk::Form& form() { return form_; }
  tk::TextBox& wordsText() { return wordsText_; }
  tk::ListBox& foundList() { return foundList_; }
  const std::string& status() const { return statusLabel_.caption(); }

 private:
  void layOut();
  void wireEvents();
  void wordsChanged();
  // The list shows the notes found by `search` (those among the last found when it
  // narrows that search).
  void run(const core::NoteSearch& search, bool narrowOnly);
  void showFound();
  void openFound(std::size_t i);

  tk::App& app_;
  const core::NoteStore& notes_;

  tk::Form form_;
  tk::Label wordsLabel_{"Label1", "Find the notes that hold all of these words:"};
  tk::TextBox wordsText_{"Text1"};
  tk::Label statusLabel_{"Label2", ""};
  tk::ListBox foundList_{"List1"};
  tk::Label keysLabel_{"Label3", "Enter: open the note   Esc: back   F3 in the month: the next one"};

  core::NoteSearch search_;              // the words the list was found with
  bool listed_ = false;                  // the list holds what search_ finds
  std::vector<core::FoundNote> found_;
  std::optional<core::FoundNote> last_;    // the note opened last
  std::optional<core::FoundNote> chosen_;  // the note Enter chose, opened once the window is gone
};

}  // namespace daylo::search
