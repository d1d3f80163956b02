#include "files/file_access.h"

#include <array>
#include <string_view>

#include "toolkit/design.h"

namespace daylo::files {

using namespace daylo::tk;
using core::joinPath;
using core::OpenFile;

namespace {

constexpr std::uint64_t kLargestFile = 30000;
constexpr std::size_t kPreviewBytes = 500;
constexpr int kSavedNoticeMs = 2000;
constexpr char kEndOfFile = '\x1A';
constexpr std::string_view kSampleCaption = "Sample Contents of Selected File";

constexpr std::array<std::string_view, 6> kHelpLines = {
    "",
    "  * Use TAB or mouse to move between controls.",
    "  * Use the ARROW KEYS to move within the list boxes.",
    "  * ENTER (or double-click with mouse) selects a new directory.",
    "  * ENTER in File List (or click) loads selected file into Notepad.",
    "  * ESC exits.",
};

constexpr std::array<std::string_view, 5> kNotForNotepad = {"com", "exe", "gif", "tif", "pcx"};

// A file's size in words: its bytes divided by 6, as a number with a leading blank.
std::string words(std::uint64_t bytes) { return " " + std::to_string(bytes / 6); }

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

}  // namespace

FileAccess::FileAccess(App& app, const core::FileSystem& fs)
    : app_(app), fs_(fs), form_(app, "Form7"),
      dirList_("Dir1", fs_), fileList_("File1", fs_), driveList_("Drive1", fs_), savedNoticeTimer_(app) {
  layOut();
  wireEvents();
}

FileAccess::~FileAccess() = default;

void FileAccess::layOut() {
  form_.borderStyle = BorderStyle::none;
  form_.setCaption("NOTEPAD Disk File Access");
  // The window's design: black on grey throughout.
  const DesignRow design[] = {
      {form_, 2, 1, 25, 79, 0},
      {dirList_, 7, 2, 18, 17, 0},
      {fileList_, 6, 20, 19, 22, 1},
      {driveList_, 6, 2, 1, 18, 2},
      {saveButton_, 19, 43, 3, 22, 3},
      {addButton_, 22, 43, 3, 22, 4},
      {exitButton_, 19, 65, 6, 13, 5},
      {preview_, 8, 43, 11, 35, 6},
      {previewCaption_, 6, 44, 2, 33, 7},
      {saveName_, 8, 43, 3, 34, 8},
  };
  applyDesign(design);
  previewCaption_.backColor = colors::LightBlue;
  previewCaption_.wordWrap = true;
  preview_.scrollBar = true;
  preview_.borderStyle = BorderStyle::single;
  // The preview shows a file; what is typed there would be lost.
  preview_.locked = true;
  saveName_.borderStyle = BorderStyle::single;
  saveName_.setVisible(false);
  fileList_.setPattern("*.*");
  for (Control* c : std::initializer_list<Control*>{&dirList_, &fileList_, &driveList_, &saveButton_, &addButton_,
                                                    &exitButton_, &preview_, &previewCaption_, &saveName_})
    form_.adopt(*c);
}

void FileAccess::wireEvents() {
  form_.onLoad = [this] { load(); };
  auto hideOnEsc = [this](int& code, int) {
    if (code == keys::Esc) hide();
  };
  // The lists' keys: Left and Right go on to `next`, Up and Down preview the file
  // then highlighted, Esc leaves.
  auto listKey = [this](int code, Control& next) {
    if (code == keys::Left || code == keys::Right) next.setFocus();
    else if (code == keys::Up || code == keys::Down) previewSelectedFile();
    else if (code == keys::Esc) hide();
  };

  // A drive that cannot be read: the system's text, and the drive list back on the
  // drive of the directory still shown.
  driveList_.onChange = [this] {
    if (core::Status s = dirList_.setPath(driveList_.drive()); !s.ok()) {
      driveList_.refresh(dirList_.path());
      app_.messageBox(s.error().text());
    }
  };
  driveList_.onKeyDown = [this, listKey](int& code, int) { listKey(code, dirList_); };

  dirList_.onChange = [this] { directoryChanged(); };
  // Enter opens the highlighted directory in the list itself.
  dirList_.onKeyDown = [this, listKey](int& code, int) { listKey(code, fileList_); };

  fileList_.onClick = [this] { previewSelectedFile(); };
  fileList_.onDblClick = [this] { addFileToNotepad(Trigger::DoubleClick); };
  fileList_.onKeyDown = [this, listKey](int& code, int) {
    if (savePromptUp()) return;
    if (code == keys::Enter) addFileToNotepad(Trigger::Enter);
    else listKey(code, dirList_);
  };

  saveButton_.onClick = [this] { openSavePrompt(); };
  saveButton_.onKeyDown = hideOnEsc;
  addButton_.onClick = [this] { addFileToNotepad(Trigger::Button); };
  addButton_.onKeyDown = hideOnEsc;
  exitButton_.onClick = [this] { hide(); };
  // Every key on "&Exit" leaves, a character without a key code too.
  exitButton_.onKeyDown = [this](int&, int) { hide(); };
  exitButton_.onKeyPress = [this](KeyPress&) { hide(); };
  preview_.onKeyDown = hideOnEsc;
  saveName_.onKeyDown = [this](int& code, int) {
    if (code == keys::Enter) saveNotepadToFile();
    else if (code == keys::Esc) hide();
  };

  savedNoticeTimer_.onTimer = [this] {
    previewCaption_.setCaption(std::string(kSampleCaption));
    savedNoticeTimer_.setInterval(0);
  };
}

void FileAccess::open(TextBox& notepadText) {
  notepadText_ = &notepadText;
  form_.show();
}

void FileAccess::load() {
  form_.setWindowState(WindowState::maximized);
  form_.show();
  for (std::string_view line : kHelpLines) form_.print(line);
  std::string start = fs_.workingDirectory();
  driveList_.refresh(start);
  if (core::Status s = dirList_.setPath(start); !s.ok()) {
    app_.messageBox(s.error().text());
    if (!dirList_.setPath(driveList_.drive()).ok()) dirList_.setPath("/");
  }
  if (fileList_.path().empty()) directoryChanged();
  previewSelectedFile();
}

// A change of directory: the file list follows, with no file highlighted and the preview
// emptied, so that it never shows a file of another directory. A proposed save name
// the user has not edited follows too.
void FileAccess::directoryChanged() {
  if (core::Status s = fileList_.setPath(dirList_.path()); !s.ok()) {
    app_.messageBox(s.error().text());
    return;
  }
  preview_.setText("");
  if (savePromptUp() && saveName_.text() == proposedName_) {
    proposeSaveName();
  }
}

std::string FileAccess::selectedFile() const { return joinPath(fileList_.path(), fileList_.fileName()); }

void FileAccess::previewSelectedFile() {
  std::string full = selectedFile();
  if (full.size() >= 3) {
    std::string ext = lowerAscii(std::string_view(full).substr(full.size() - 3));
    for (std::string_view bad : kNotForNotepad) {
      if (ext == bad) {
        preview_.setText(full + " is an ." + ext + " file.  Inappropriate for Notepad.");
        return;
      }
    }
  }
  if (fileList_.fileName().empty()) return;
  auto file = fs_.openForReading(full);
  if (!file) return;
  OpenFile f = std::move(file).value();
  if (f.size() > kLargestFile) {
    preview_.setText(full + " is over " + words(f.size()) + " words long.  It's too big for Notepad.");
    return;
  }
  auto bytes = f.read(static_cast<std::size_t>(std::min<std::uint64_t>(f.size(), kPreviewBytes)));
  f.close();
  if (!bytes || bytes->find(kEndOfFile) != std::string::npos) preview_.setText("");
  else preview_.setText(*bytes);
}

void FileAccess::addFileToNotepad(Trigger how) {
  if (savePromptUp() || !notepadText_) return;
  std::string full = selectedFile();
  auto opened = fs_.openForReading(full);
  std::uint64_t n = opened ? opened->size() : 0;
  if (how != Trigger::Enter && n == 0) {
    app_.messageBox(full + " has nothing in it. It is not being loaded into Notepad.");
    return;
  }
  if (n > kLargestFile) {
    app_.messageBox(full + " is over " + words(n) + " words long.  It's too big for Notepad to absorb.");
    return;
  }
  core::Error failed{};
  std::string bytes;
  if (!opened) {
    failed = opened.error();
  } else {
    OpenFile f = std::move(opened).value();
    auto read = f.read(static_cast<std::size_t>(n));
    core::Status closed = f.close();
    if (!read) failed = read.error();
    else if (read->find(kEndOfFile) != std::string::npos) failed = core::Error{core::kInputPastEnd};
    else if (!closed.ok()) failed = closed.error();
    else bytes = std::move(read).value();
  }
  if (failed.number != 0) {
    switch (how) {
      case Trigger::Enter:
        app_.messageBox(std::string(failed.text()) + ".  We are not able to load " + full + " into Notepad.");
        break;
      case Trigger::Button:
        app_.messageBox(full + " is not text. It is not being loaded into Notepad.");
        break;
      case Trigger::DoubleClick:
        app_.messageBox(full + " is not a text file.  It is not being added to Notepad.");
        break;
    }
    return;
  }
  // The caret at the end of the text, after what was added.
  notepadText_->setText(notepadText_->text() + bytes);
  notepadText_->setSelStart(notepadText_->text().size());
  hide();
  // Whichever way it was asked for, the notepad's text box takes the next key: the
  // focus left in the hidden window would make typing go nowhere.
  notepadText_->setFocus();
}

void FileAccess::openSavePrompt() {
  preview_.setVisible(false);
  // A "SAVED..." notice still up goes with the prompt: its timer would put the
  // preview's caption over the prompt's.
  savedNoticeTimer_.setInterval(0);
  previewCaption_.setCaption("Type filename to Save As...then press ENTER.");
  saveName_.setVisible(true);
  proposeSaveName();
  saveName_.setFocus();
}

// NOTES.TXT in the directory shown, the caret at its end: the box scrolls so that the
// file name shows, however long the directory is. The directory as it is spelled: the
// file system tells upper from lower case.
void FileAccess::proposeSaveName() {
  proposedName_ = joinPath(fileList_.path(), "NOTES.TXT");
  saveName_.setText(proposedName_);
  saveName_.setSelStart(proposedName_.size());
}

void FileAccess::saveNotepadToFile() {
  if (!notepadText_ || notepadText_->text().empty()) {
    app_.messageBox("There is nothing in the Notepad.");
    return;
  }
  // A name typed without a directory goes into the one the lists show.
  const std::string& typed = saveName_.text();
  std::string name = typed.starts_with('/') ? typed : joinPath(fileList_.path(), typed);
  if (core::Status written = fs_.writeFile(name, notepadText_->text() + "\r\n"); !written.ok()) {
    app_.messageBox(written.error().text());
    return;
  }
  fileList_.refresh();  // the file written shows in the list
  preview_.setVisible(true);
  previewCaption_.setCaption("SAVED...");
  savedNoticeTimer_.setInterval(kSavedNoticeMs);
  saveName_.setVisible(false);
  exitButton_.setFocus();
}

}  // namespace daylo::files
