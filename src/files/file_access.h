// Form7, "NOTEPAD Disk File Access": moves the notepad's text to and from disk. It
// browses drives, directories and files, previews the start of the highlighted
// file, appends a text file to the notepad's text and writes that text to a file
// whose name the user types. It works on the notepad's text box, given to open(),
// and on nothing else of the notepad; every file it touches goes through the
// injected file system.
#pragma once

#include <memory>
#include <string>

#include "core/file_system.h"
#include "toolkit/app.h"
#include "toolkit/command_button.h"
#include "toolkit/form.h"
#include "toolkit/label.h"
#include "toolkit/list_boxes.h"
#include "toolkit/text_box.h"
#include "toolkit/timer.h"

namespace daylo::files {

class FileAccess {
 public:
  // On the file system it is given: the machine's in the program, a confined tree
  // in tests.
  FileAccess(tk::App& app, const core::FileSystem& fs);
  ~FileAccess();
  FileAccess(const FileAccess&) = delete;
  FileAccess& operator=(const FileAccess&) = delete;

  // The notepad's File button: Form7 shown (loaded the first time) over the
  // notepad, working on `notepadText`.
  void open(tk::TextBox& notepadText);

  // How AddFileToNotepad was asked for: Enter in the file list, "&Add file to Notepad",
  // a double click in the file list.
  enum class Trigger { Enter, Button, DoubleClick };

  // Fills the preview from the highlighted file.
  void previewSelectedFile();
  // Appends the highlighted file to the notepad's text, hides Form7 and gives the
  // notepad's text box the focus.
  void addFileToNotepad(Trigger how);
  // "&Save Notepad to file": the preview hidden, the name to save as proposed.
  void openSavePrompt();
  // Enter in the save prompt: the notepad's text and CR LF written to the file named.
  void saveNotepadToFile();

  // The file list's directory, one "/", the highlighted file's name.
  std::string selectedFile() const;
  bool savePromptUp() const { return saveName_.visible(); }
  void hide() { form_.hide(); }

  tk::Form& form() { return form_; }
  tk::DriveListBox& driveList() { return driveList_; }
  tk::DirListBox& dirList() { return dirList_; }
  tk::FileListBox& fileList() { return fileList_; }
  tk::TextBox& preview() { return preview_; }
  tk::TextBox& saveName() { return saveName_; }
  tk::Label& previewCaption() { return previewCaption_; }
  tk::CommandButton& saveButton() { return saveButton_; }
  tk::CommandButton& addButton() { return addButton_; }
  tk::CommandButton& exitButton() { return exitButton_; }
  const tk::Timer& savedNoticeTimer() const { return savedNoticeTimer_; }

 private:
  void layOut();
  void wireEvents();
  void load();
  void directoryChanged();
  void proposeSaveName();

  tk::App& app_;
  const core::FileSystem& fs_;
  tk::TextBox* notepadText_ = nullptr;
  std::string proposedName_;  // what the save prompt proposed, while not edited

  tk::Form form_;
  tk::DirListBox dirList_;
  tk::FileListBox fileList_;
  tk::DriveListBox driveList_;
  tk::CommandButton saveButton_{"Command1", "&Save Notepad to file"};
  tk::CommandButton addButton_{"Command2", "&Add file to Notepad"};
  tk::CommandButton exitButton_{"Command3", "&Exit"};
  tk::TextBox preview_{"Text1", true};
  tk::Label previewCaption_{"Label1", "Sample Contents of Selected File"};
  tk::TextBox saveName_{"Text2"};
  tk::Timer savedNoticeTimer_;
};

}  // namespace daylo::files
