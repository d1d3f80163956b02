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

  // How AddFileToNotepad was asked for: Enter in File1, "&Add file to Notepad", a
  // double click in File1.
  enum class Trigger { Enter, Button, DoubleClick };

  // Fills the preview (Text1) from the highlighted file.
  void previewSelectedFile();
  // Appends the highlighted file to the notepad's text, hides Form7 and gives the
  // notepad's text box the focus.
  void addFileToNotepad(Trigger how);
  // "&Save Notepad to file": the preview hidden, the name to save as proposed.
  void openSavePrompt();
  // Enter in Text2: the notepad's text and CR LF written to the file named.
  void saveNotepadToFile();

  // File1's directory, one "/", the highlighted file's name.
  std::string selectedFile() const;
  bool savePromptUp() const { return text2_.visible(); }
  void hide() { form7_.hide(); }

  tk::Form& form() { return form7_; }
  tk::DriveListBox& drive1() { return drive1_; }
  tk::DirListBox& dir1() { return dir1_; }
  tk::FileListBox& file1() { return file1_; }
  tk::TextBox& text1() { return text1_; }
  tk::TextBox& text2() { return text2_; }
  tk::Label& label1() { return label1_; }
  tk::CommandButton& command1() { return command1_; }
  tk::CommandButton& command2() { return command2_; }
  tk::CommandButton& command3() { return command3_; }
  const tk::Timer& timer1() const { return timer1_; }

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

  tk::Form form7_;
  tk::DirListBox dir1_;
  tk::FileListBox file1_;
  tk::DriveListBox drive1_;
  tk::CommandButton command1_{"Command1", "&Save Notepad to file"};
  tk::CommandButton command2_{"Command2", "&Add file to Notepad"};
  tk::CommandButton command3_{"Command3", "&Exit"};
  tk::TextBox text1_{"Text1", true};
  tk::Label label1_{"Label1", "Sample Contents of Selected File"};
  tk::TextBox text2_{"Text2"};
  tk::Timer timer1_;
};

}  // namespace daylo::files
