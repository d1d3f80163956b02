// Form7 on a tree of fixture files made by each test, confined to it: layout and
// help lines, the preview, the three ways of adding a file, the save prompt and the
// save, the key table, the "SAVED..." notice and its timer, and the lists' errors.
#include "files/file_access.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/notes_fixture.h"
#include "file_tree.h"
#include "harness.h"

namespace daylo::files {
namespace {

using namespace daylo::tk;
using test::FileTree;
using platform::DiskFileSystem;
using Trigger = FileAccess::Trigger;
namespace fs = std::filesystem;

// Form7 opened from a stand-in for the notepad: a form with a multi-line text box.
// Every message box is answered with Enter.
struct WindowFixture {
  explicit WindowFixture(std::string start = "/docs", std::vector<std::string> drives = {"/"})
      : files(tree.root().string(), start, std::move(drives)) {
    tree.dir("/docs");
    form2.left = 12;
    form2.top = 1;
    form2.width = 57;
    form2.height = 20;
    notepad.width = 55;
    notepad.height = 16;
    form2.adopt(notepad);
    notepad.setText("Note:");
    form2.show();
    h.backend.onIdle = [this] {
      if (h.backend.messages().size() > answered) {
        ++answered;
        h.backend.pushKey(keys::Enter, 0, "\r");
      }
    };
  }
  void open() {
    window.open(notepad);
    h.run();
  }
  // Highlights `name` in File1 as a click on it does (File1 Click follows).
  void highlight(const std::string& name) {
    for (int i = 0; i < window.fileList().listCount(); ++i)
      if (window.fileList().list(i) == name) window.fileList().setListIndex(i);
    ASSERT_EQ(window.fileList().fileName(), name);
  }
  std::vector<std::string> messages() const { return h.backend.messages(); }
  std::string lastMessage() const {
    return h.backend.messages().empty() ? "" : h.backend.messages().back();
  }
  bool shown() { return window.form().visible(); }
  void clickOn(const Control& c) {
    Rect r = c.screenRect();
    h.click(r.x + r.w / 2, r.y + r.h / 2);
    h.elapse(Millis{1000});  // the next click is no double click
  }

  FileTree tree;
  RootedFileSystem files;
  test::Harness h;
  Form form2{h.app, "Form2"};
  TextBox notepad{"Text1", true};
  FileAccess window{h.app, files};
  size_t answered = 0;
};

std::string bytes(size_t n, char fill = 'x') { return std::string(n, fill); }

TEST(FileAccess, LaidOutWithItsHelpLinesInTheWorkingDirectory) {
  WindowFixture f;
  f.tree.file("/docs/letter.txt", "Dear");
  f.tree.dir("/docs/old");
  f.open();
  EXPECT_EQ(f.window.form().screenRect(), (Rect{0, 0, 80, 25}));
  EXPECT_EQ(f.h.row(0), std::string(80, ' '));
  EXPECT_EQ(f.h.text(0, 1, 48), "  * Use TAB or mouse to move between controls.  ");
  EXPECT_EQ(f.h.text(0, 2, 53), "  * Use the ARROW KEYS to move within the list boxes.");
  EXPECT_EQ(f.h.text(0, 3, 63), "  * ENTER (or double-click with mouse) selects a new directory.");
  EXPECT_EQ(f.h.text(0, 4, 67), "  * ENTER in File List (or click) loads selected file into Notepad.");
  EXPECT_EQ(f.h.text(0, 5, 14), "  * ESC exits.");
  EXPECT_EQ(f.h.text(44, 6, 33), "Sample Contents of Selected File ");
  EXPECT_EQ(f.h.cell(44, 6).bg, colors::LightBlue);
  EXPECT_EQ(f.h.text(2, 6, 18), "/                ▼");
  EXPECT_EQ(f.h.text(3, 8, 8), "/       ");
  EXPECT_EQ(f.h.text(3, 9, 8), " docs   ");
  EXPECT_EQ(f.h.text(3, 11, 8), "  old   ");
  EXPECT_EQ(f.h.text(21, 7, 12), "letter.txt  ");
  EXPECT_EQ(f.h.text(43, 20, 22), "│Save Notepad to file│");
  EXPECT_EQ(f.h.text(43, 23, 22), "│Add file to Notepad │");
  EXPECT_EQ(f.h.text(65, 21, 13), "│   Exit    │");
  // The directory list has the focus; no file is highlighted, the preview is empty.
  EXPECT_TRUE(f.window.dirList().hasFocus());
  EXPECT_EQ(f.window.fileList().listIndex(), -1);
  EXPECT_EQ(f.window.preview().text(), "");
  EXPECT_FALSE(f.window.saveName().visible());
  EXPECT_EQ(f.window.dirList().path(), "/docs");
}

TEST(FileAccess, PreviewShowsTheFirst500BytesAndAddAppendsTheWholeFile) {
  WindowFixture f;
  std::string text;
  for (int i = 0; text.size() < 1200; ++i) text += "line " + std::to_string(i) + "\r\n";
  text.resize(1200);
  f.tree.file("/docs/LETTER.TXT", text);
  f.open();
  // Right to the file list, Down: the Click after the move previews the file now
  // highlighted.
  f.h.key(keys::Right);
  ASSERT_TRUE(f.window.fileList().hasFocus());
  f.h.key(keys::Down);
  EXPECT_EQ(f.window.preview().text(), text.substr(0, 500));
  EXPECT_EQ(f.h.text(44, 9, 7), "line 0 ");
  f.clickOn(f.window.addButton());
  EXPECT_EQ(f.notepad.text(), "Note:" + text);
  EXPECT_FALSE(f.shown());
  EXPECT_TRUE(f.messages().empty());
}

TEST(FileAccess, AfterAnAddTheCaretIsAtTheEndOfTheNotepadsText) {
  for (Trigger how : {Trigger::Enter, Trigger::Button, Trigger::DoubleClick}) {
    SCOPED_TRACE(static_cast<int>(how));
    WindowFixture f;
    f.tree.file("/docs/a.txt", "added");
    f.open();
    f.highlight("a.txt");
    f.window.addFileToNotepad(how);
    ASSERT_EQ(f.notepad.text(), "Note:added");
    EXPECT_EQ(f.notepad.selStart(), 10u);
    f.notepad.setFocus();
    f.h.type("!");
    EXPECT_EQ(f.notepad.text(), "Note:added!");
  }
}

// A byte that is not UTF-8 shows as its code page 437 glyph in the preview and in
// the notepad, and comes into the notepad as it is.
TEST(FileAccess, AnAddedFileKeepsItsBytesAndShowsThemAsGlyphs) {
  WindowFixture f;
  f.tree.file("/docs/cp.txt", "caf\xEE");
  f.open();
  f.highlight("cp.txt");
  EXPECT_EQ(f.h.text(44, 9, 5), "caf\u03B5 ");
  f.window.addFileToNotepad(Trigger::Button);
  EXPECT_EQ(f.notepad.text(), "Note:caf\xEE");
  EXPECT_EQ(f.h.text(12, 1, 10), "Note:caf\u03B5 ");
}

TEST(FileAccess, SizesAtTheLimit) {
  struct Case {
    size_t size;
    std::string preview;  // after the name
    std::string message;  // of Add, after the name; empty when added
  } cases[] = {
      {30000, "", ""},
      {30001, " is over  5000 words long.  It's too big for Notepad.",
       " is over  5000 words long.  It's too big for Notepad to absorb."},
      {30006, " is over  5001 words long.  It's too big for Notepad.",
       " is over  5001 words long.  It's too big for Notepad to absorb."},
  };
  for (const auto& c : cases) {
    WindowFixture f;
    f.tree.file("/docs/big", bytes(c.size));
    f.open();
    f.highlight("big");
    EXPECT_EQ(f.window.preview().text(), c.preview.empty() ? bytes(500) : "/docs/big" + c.preview) << c.size;
    for (Trigger how : {Trigger::Button, Trigger::DoubleClick, Trigger::Enter}) {
      f.notepad.setText("");
      f.window.open(f.notepad);
      f.window.addFileToNotepad(how);
      if (c.message.empty()) {
        EXPECT_EQ(f.notepad.text().size(), c.size);
        EXPECT_FALSE(f.shown());
      } else {
        EXPECT_EQ(f.lastMessage(), "/docs/big" + c.message) << c.size;
        EXPECT_EQ(f.notepad.text(), "");
        EXPECT_TRUE(f.shown());
      }
    }
  }
}

TEST(FileAccess, TheEndOfFileByteMakesAFileNoText) {
  WindowFixture f;
  f.tree.file("/docs/eof", "ab\x1A" "cd");
  f.tree.file("/docs/late", bytes(600) + "\x1A");
  f.open();
  f.window.preview().setText("before");
  f.highlight("eof");
  EXPECT_EQ(f.window.preview().text(), "");
  f.window.addFileToNotepad(Trigger::Enter);
  f.window.addFileToNotepad(Trigger::Button);
  f.window.addFileToNotepad(Trigger::DoubleClick);
  EXPECT_EQ(f.messages(),
            (std::vector<std::string>{
                "Input past end of file.  We are not able to load /docs/eof into Notepad.",
                "/docs/eof is not text. It is not being loaded into Notepad.",
                "/docs/eof is not a text file.  It is not being added to Notepad."}));
  // Past the 500 bytes of the preview it shows; Add still refuses.
  f.highlight("late");
  EXPECT_EQ(f.window.preview().text(), bytes(500));
  f.window.addFileToNotepad(Trigger::Button);
  EXPECT_EQ(f.lastMessage(), "/docs/late is not text. It is not being loaded into Notepad.");
  EXPECT_EQ(f.notepad.text(), "Note:");
  EXPECT_TRUE(f.shown());
}

TEST(FileAccess, AnEmptyFileInTheThreeWays) {
  WindowFixture f;
  f.tree.file("/docs/empty", "");
  f.open();
  f.highlight("empty");
  f.clickOn(f.window.addButton());
  // The double click on the highlighted row.
  Rect r = f.window.fileList().clientRect();
  f.h.click(r.x + 1, r.y);
  f.h.click(r.x + 1, r.y);
  EXPECT_EQ(f.messages(), (std::vector<std::string>(2, "/docs/empty has nothing in it. It is not being loaded into Notepad.")));
  EXPECT_TRUE(f.shown());
  // Enter in the file list: nothing added, the window closes, the notepad's text
  // has the focus.
  f.h.elapse(Millis{1000});
  f.window.saveButton().setFocus();
  f.window.fileList().setFocus();
  f.h.key(keys::Enter);
  EXPECT_FALSE(f.shown());
  EXPECT_EQ(f.notepad.text(), "Note:");
  EXPECT_TRUE(f.notepad.hasFocus());
  EXPECT_EQ(f.messages().size(), 2u);
}

TEST(FileAccess, ExcludedExtensionsArePreviewedAsSuchButStillAdded) {
  const char* names[] = {"FORMAT.COM", "setup.exe", "photo.Gif", "scan.tif", "paint.PCX", "xcom"};
  for (const char* name : names) {
    WindowFixture f;
    f.tree.file(std::string("/docs/") + name, "MZ");
    f.open();
    f.highlight(name);
    std::string ext = std::string(name).substr(std::string(name).size() - 3);
    for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(f.window.preview().text(),
              std::string("/docs/") + name + " is an ." + ext + " file.  Inappropriate for Notepad.");
    f.window.addFileToNotepad(Trigger::Button);
    EXPECT_EQ(f.notepad.text(), "Note:MZ") << name;
  }
}

TEST(FileAccess, InTheRootDirectoryOneSeparator) {
  WindowFixture f("/");
  f.tree.file("/r.txt", "root file");
  f.open();
  f.highlight("r.txt");
  EXPECT_EQ(f.window.selectedFile(), "/r.txt");
  f.window.openSavePrompt();
  EXPECT_EQ(f.window.saveName().text(), "/NOTES.TXT");
}

TEST(FileAccess, TheSavePromptBlocksAdding) {
  WindowFixture f;
  f.tree.file("/docs/a.txt", "AAA");
  f.open();
  f.highlight("a.txt");
  f.clickOn(f.window.saveButton());
  ASSERT_TRUE(f.window.savePromptUp());
  EXPECT_FALSE(f.window.preview().visible());
  EXPECT_TRUE(f.window.saveName().hasFocus());
  EXPECT_EQ(f.h.text(44, 6, 33), "Type filename to Save As...then  ");
  EXPECT_EQ(f.h.text(44, 7, 33), "press ENTER.                     ");
  f.clickOn(f.window.addButton());
  f.window.addFileToNotepad(Trigger::DoubleClick);
  f.window.fileList().setFocus();
  f.h.key(keys::Enter);
  EXPECT_EQ(f.notepad.text(), "Note:");
  EXPECT_TRUE(f.messages().empty());
  EXPECT_TRUE(f.shown());
  // Hidden and shown again, the prompt is still up.
  f.window.hide();
  f.open();
  EXPECT_TRUE(f.window.savePromptUp());
}

TEST(FileAccess, SaveWritesTheTextAndOneLineEndAndSaysSoFor2000Ms) {
  WindowFixture f;
  f.tree.dir("/docs/Letters");
  f.open();
  f.notepad.setText("Dear Sir\r\nYours");
  f.window.dirList().setPath("/docs/Letters");
  // Enter on the button opens the prompt as a click does; the proposed name keeps
  // the directory as it is spelled.
  f.window.saveButton().setFocus();
  f.h.key(keys::Enter);
  ASSERT_TRUE(f.window.savePromptUp());
  EXPECT_EQ(f.window.saveName().text(), "/docs/Letters/NOTES.TXT");
  f.h.key(keys::Enter);
  EXPECT_EQ(f.tree.read("/docs/Letters/NOTES.TXT"), "Dear Sir\r\nYours\r\n");
  EXPECT_FALSE(f.window.savePromptUp());
  EXPECT_TRUE(f.window.preview().visible());
  EXPECT_TRUE(f.window.exitButton().hasFocus());
  EXPECT_EQ(f.window.previewCaption().caption(), "SAVED...");
  EXPECT_EQ(f.notepad.text(), "Dear Sir\r\nYours");
  // The file written is in the list.
  EXPECT_EQ(f.window.fileList().list(0), "NOTES.TXT");
  f.h.elapse(Millis{1999});
  EXPECT_EQ(f.window.previewCaption().caption(), "SAVED...");
  f.h.elapse(Millis{1});
  EXPECT_EQ(f.window.previewCaption().caption(), "Sample Contents of Selected File");
  EXPECT_FALSE(f.window.savedNoticeTimer().running());
  // Saved again: the same file.
  f.window.openSavePrompt();
  f.h.key(keys::Enter);
  EXPECT_EQ(f.tree.read("/docs/Letters/NOTES.TXT"), "Dear Sir\r\nYours\r\n");
  EXPECT_TRUE(f.messages().empty());
  // A name typed without a directory goes into the one shown.
  f.window.openSavePrompt();
  f.window.saveName().setText("out.txt");
  f.h.key(keys::Enter);
  EXPECT_EQ(f.tree.read("/docs/Letters/out.txt"), "Dear Sir\r\nYours\r\n");
}

// The save prompt opened again while "SAVED..." is up keeps its own words: the
// notice's timer does not put the preview's caption over the prompt.
TEST(FileAccess, ThePromptOpenedDuringTheNoticeKeepsItsCaption) {
  WindowFixture f;
  f.open();
  f.window.openSavePrompt();
  f.h.key(keys::Enter);
  ASSERT_EQ(f.window.previewCaption().caption(), "SAVED...");
  f.h.elapse(Millis{500});
  f.window.openSavePrompt();
  f.h.elapse(Millis{2000});
  EXPECT_EQ(f.window.previewCaption().caption(), "Type filename to Save As...then press ENTER.");
  EXPECT_EQ(f.h.text(44, 6, 33), "Type filename to Save As...then  ");
  EXPECT_FALSE(f.window.savedNoticeTimer().running());
  // Saved from there, the notice comes and goes as ever.
  f.h.key(keys::Enter);
  EXPECT_EQ(f.window.previewCaption().caption(), "SAVED...");
  f.h.elapse(Millis{2000});
  EXPECT_EQ(f.window.previewCaption().caption(), "Sample Contents of Selected File");
}

TEST(FileAccess, SaveRefusals) {
  WindowFixture f;
  f.tree.fifo("/docs/pipe");
  f.tree.dir("/docs/sub");
  f.open();
  f.notepad.setText("");
  f.window.openSavePrompt();
  f.h.key(keys::Enter);
  EXPECT_EQ(f.lastMessage(), "There is nothing in the Notepad.");
  EXPECT_EQ(f.window.saveName().text(), "/docs/NOTES.TXT");
  EXPECT_FALSE(f.tree.exists("/docs/NOTES.TXT"));
  f.notepad.setText("text");
  struct Case {
    const char* name;
    const char* message;
  } cases[] = {
      {"/docs/pipe", "Not a regular file"},  // a FIFO with no reader: nothing waits
      {"/docs/sub", "Path/File access error"},
      {"/docs/sub/", "Path/File access error"},
      {"/nowhere/x.txt", "Path not found"},
  };
  for (const auto& c : cases) {
    f.window.saveName().setText(c.name);
    f.h.key(keys::Enter);
    EXPECT_EQ(f.lastMessage(), c.message) << c.name;
    EXPECT_TRUE(f.window.savePromptUp()) << c.name;
  }
}

// After an Add in any of its ways the focus is in the notepad's text box, which
// takes the next key; with the button pressed by Alt+A it once stayed in the
// hidden window, where typing went nowhere and Enter added the file again.
TEST(FileAccess, AfterAnAddTheNotepadTakesTheTyping) {
  struct Case {
    const char* how;
    std::function<void(WindowFixture&)> add;
  } cases[] = {
      {"Alt+A", [](WindowFixture& f) { f.h.key('A', shift::Alt); }},
      {"a click on the button", [](WindowFixture& f) { f.clickOn(f.window.addButton()); }},
      {"Enter in File1",
       [](WindowFixture& f) {
         f.window.fileList().setFocus();
         f.h.key(keys::Enter);
       }},
      {"a double click", [](WindowFixture& f) { f.window.addFileToNotepad(Trigger::DoubleClick); }},
  };
  for (const Case& c : cases) {
    WindowFixture f;
    f.tree.file("/docs/a.txt", " added");
    f.open();
    f.highlight("a.txt");
    c.add(f);
    EXPECT_FALSE(f.shown()) << c.how;
    EXPECT_TRUE(f.notepad.hasFocus()) << c.how;
    f.h.type("!");
    f.h.key(keys::Enter);
    // Wherever the caret stands: the key went in, and Enter did not add the file again.
    std::string text = f.notepad.text();
    EXPECT_EQ(text.size(), std::string("Note: added!\r\n").size()) << c.how;
    EXPECT_NE(text.find('!'), std::string::npos) << c.how;
    EXPECT_NE(text.find("\r\n"), std::string::npos) << c.how;
    EXPECT_FALSE(f.shown()) << c.how;
    EXPECT_TRUE(f.messages().empty()) << c.how;
  }
}

// Saving onto a full disk says so and leaves the old file whole (a real full
// tmpfs, mounted in a private mount namespace; skipped where mounting is not
// allowed).
TEST(FileAccess, SaveOntoAFullDiskKeepsTheOldFile) {
  DAYLO_NEEDS_ROOT("to mount a tmpfs in a private mount namespace");
  WindowFixture outer;  // its tree stays for the child to mount over
  const std::string old = "The old notes\r\n";
  std::string got = core::test::onTmpfs(outer.tree.host("/docs"), "size=64k,mode=0755", [&] {
    WindowFixture& f = outer;
    f.tree.file("/docs/NOTES.TXT", old);
    core::test::fillDisk(f.tree.host("/docs/filler"));
    f.open();
    f.notepad.setText(std::string(40000, 'n'));
    f.window.openSavePrompt();
    f.h.key(keys::Enter);
    std::string out = f.lastMessage() + "|" + (f.window.savePromptUp() ? "up" : "down");
    if (f.tree.read("/docs/NOTES.TXT") != old) out += "|the old file changed";
    if (core::test::filesIn(f.tree.host("/docs")) != std::set<std::string>{"NOTES.TXT", "filler"})
      out += "|files were left";
    return out;
  });
  if (got == "skip") GTEST_SKIP() << "no tmpfs can be mounted here";
  EXPECT_EQ(got, "Disk full|up");
}

// As root, in a sticky directory that everyone may write, a NOTES.TXT that another
// user planted as a link to a third user's file is not written through.
TEST(FileAccess, SaveRefusesALinkPlantedInASharedDirectory) {
  DAYLO_NEEDS_ROOT("to plant links of other users");
  WindowFixture f;
  f.tree.dir("/docs/tmp", fs::perms(01777));
  f.tree.file("/docs/theirs.txt", "A third user's file");
  ASSERT_EQ(::chown(f.tree.host("/docs/theirs.txt").c_str(), 4343, 4343), 0);
  fs::create_symlink(f.tree.host("/docs/theirs.txt"), f.tree.host("/docs/tmp/NOTES.TXT"));
  ASSERT_EQ(::lchown(f.tree.host("/docs/tmp/NOTES.TXT").c_str(), 4242, 4242), 0);
  f.open();
  f.window.dirList().setPath("/docs/tmp");
  f.window.openSavePrompt();
  f.h.key(keys::Enter);
  EXPECT_EQ(f.lastMessage(), "Permission denied");
  EXPECT_TRUE(f.window.savePromptUp());
  EXPECT_NE(f.window.previewCaption().caption(), "SAVED...");
  EXPECT_EQ(f.tree.read("/docs/theirs.txt"), "A third user's file");
  EXPECT_TRUE(fs::is_symlink(f.tree.host("/docs/tmp/NOTES.TXT")));
}

TEST(FileAccess, SaveRefusesADevice) {
  test::Harness h;
  h.backend.onIdle = [&] {
    if (h.backend.messages().size() == 1) h.backend.pushKey(keys::Enter, 0, "\r");
  };
  DiskFileSystem disk;
  Form form2{h.app, "Form2"};
  TextBox notepad{"Text1", true};
  form2.adopt(notepad);
  form2.show();
  notepad.setText("text");
  FileAccess window{h.app, disk};
  window.open(notepad);
  window.openSavePrompt();
  window.saveName().setText("/dev/null");
  window.saveNotepadToFile();
  ASSERT_EQ(h.backend.messages().size(), 1u);
  EXPECT_EQ(h.backend.messages()[0], "Not a regular file");
}

TEST(FileAccess, SaveIntoADirectoryWithoutWritePermission) {
  std::string got = core::test::inChild(
      [] {
        WindowFixture f;
        f.tree.dir("/docs/ro", fs::perms(0555));
        f.open();
        f.window.dirList().setPath("/docs/ro");
        f.window.openSavePrompt();
        f.h.key(keys::Enter);
        return f.lastMessage() + "|" + (f.window.savePromptUp() ? "up" : "down");
      },
      true);
  EXPECT_EQ(got, "Permission denied|up");
}

TEST(FileAccess, AFifoInTheListIsNeitherPreviewedNorAdded) {
  WindowFixture f;
  f.tree.fifo("/docs/pipe");
  f.open();
  f.window.preview().setText("previous");
  f.highlight("pipe");
  EXPECT_EQ(f.window.preview().text(), "previous");
  f.window.addFileToNotepad(Trigger::Button);
  f.window.addFileToNotepad(Trigger::DoubleClick);
  f.window.addFileToNotepad(Trigger::Enter);
  EXPECT_EQ(f.messages(),
            (std::vector<std::string>{
                "/docs/pipe has nothing in it. It is not being loaded into Notepad.",
                "/docs/pipe has nothing in it. It is not being loaded into Notepad.",
                "Not a regular file.  We are not able to load /docs/pipe into Notepad."}));
  EXPECT_EQ(f.notepad.text(), "Note:");
}

TEST(FileAccess, AChangeOfDirectoryEmptiesThePreview) {
  WindowFixture f("/docs", {"/", "/mnt"});
  f.tree.dir("/mnt");
  f.tree.file("/docs/a.txt", "AAA");
  f.tree.dir("/docs/sub");
  f.tree.file("/docs/sub/b.txt", "BBB");
  f.open();
  f.highlight("a.txt");
  EXPECT_EQ(f.window.preview().text(), "AAA");
  // Enter on "sub" in the directory list.
  f.window.dirList().setFocus();
  f.h.type("s");
  f.h.key(keys::Enter);
  EXPECT_EQ(f.window.fileList().path(), "/docs/sub");
  EXPECT_EQ(f.window.fileList().listIndex(), -1);
  EXPECT_EQ(f.window.preview().text(), "");
  f.highlight("b.txt");
  EXPECT_EQ(f.window.preview().text(), "BBB");
  // The drive: Drive1 Change sets Dir1's path, Dir1 Change File1's.
  f.window.driveList().setFocus();
  f.h.key(keys::Down);
  EXPECT_EQ(f.window.driveList().drive(), "/mnt");
  EXPECT_EQ(f.window.dirList().path(), "/mnt");
  EXPECT_EQ(f.window.fileList().path(), "/mnt");
  EXPECT_EQ(f.window.preview().text(), "");
}

// The prompt's box is 32 columns inside its frame: a long directory scrolls out at
// the left, so that the file name and the caret after it show.
TEST(FileAccess, TheProposedNameShowsItsEnd) {
  const std::string deep = "/docs/projects-of-the-year-2026/letters";
  WindowFixture f;
  f.tree.dir(deep);
  f.open();
  f.window.dirList().setPath(deep);
  f.window.openSavePrompt();
  const std::string name = deep + "/NOTES.TXT";
  ASSERT_EQ(f.window.saveName().text(), name);
  EXPECT_EQ(f.window.saveName().selStart(), name.size());
  EXPECT_EQ(f.h.text(44, 9, 32), name.substr(name.size() - 31) + " ");
  EXPECT_EQ(f.window.saveName().cursor(), (Point{75, 9}));
  // Following another directory, too.
  f.window.dirList().setPath("/docs");
  EXPECT_EQ(f.h.text(44, 9, 32), "/docs/NOTES.TXT                 ");
  f.window.dirList().setPath(deep);
  EXPECT_EQ(f.h.text(44, 9, 32), name.substr(name.size() - 31) + " ");
}

TEST(FileAccess, TheProposedNameFollowsTheDirectoryUntilEdited) {
  WindowFixture f;
  f.tree.dir("/docs/A");
  f.tree.dir("/docs/B");
  f.open();
  f.window.openSavePrompt();
  f.window.dirList().setPath("/docs/A");
  EXPECT_EQ(f.window.saveName().text(), "/docs/A/NOTES.TXT");
  f.window.saveName().setFocus();
  f.h.type("X");
  std::string typed = f.window.saveName().text();
  EXPECT_NE(typed, "/docs/A/NOTES.TXT");
  f.window.dirList().setPath("/docs/B");
  EXPECT_EQ(f.window.saveName().text(), typed);
}

TEST(FileAccess, ADirectoryThatCannotBeReadKeepsTheListsWhereTheyWere) {
  std::string got = core::test::inChild(
      [] {
        WindowFixture f;
        f.tree.dir("/docs/locked", fs::perms::none);
        f.tree.file("/docs/a.txt", "A");
        f.open();
        f.window.dirList().setFocus();
        f.h.type("l");
        f.h.key(keys::Enter);
        return f.lastMessage() + "|" + f.window.dirList().path() + "|" + f.window.fileList().path();
      },
      true);
  EXPECT_EQ(got, "Permission denied|/docs|/docs");
  WindowFixture f;
  f.tree.dir("/docs/gone");
  f.open();
  fs::remove(f.tree.host("/docs/gone"));
  f.window.dirList().setFocus();
  f.h.type("g");
  f.h.key(keys::Enter);
  EXPECT_EQ(f.lastMessage(), "Path not found");
  EXPECT_EQ(f.window.dirList().path(), "/docs");
}

// A drive whose root cannot be listed: the system's text, and the drive list goes
// back to the drive of the directory still shown.
TEST(FileAccess, ADriveThatCannotBeReadLeavesTheDriveListOnTheLastGoodOne) {
  WindowFixture f("/docs", {"/", "/gone"});
  f.open();
  f.window.driveList().setFocus();
  f.h.key(keys::Down);
  EXPECT_EQ(f.lastMessage(), "Path not found");
  EXPECT_EQ(f.window.dirList().path(), "/docs");
  EXPECT_EQ(f.window.driveList().drive(), "/");
  EXPECT_EQ(f.h.text(2, 6, 5), "/    ");
  // Down again tries it again.
  f.h.key(keys::Down);
  EXPECT_EQ(f.messages().size(), 2u);
  EXPECT_EQ(f.window.driveList().drive(), "/");
}

TEST(FileAccess, KeysThatLeaveAndMoveTheFocus) {
  struct Case {
    const char* what;
    Control& (*control)(FileAccess&);
    int code;
  } leaves[] = {
      {"Esc in Drive1", [](FileAccess& w) -> Control& { return w.driveList(); }, keys::Esc},
      {"Esc in Dir1", [](FileAccess& w) -> Control& { return w.dirList(); }, keys::Esc},
      {"Esc in File1", [](FileAccess& w) -> Control& { return w.fileList(); }, keys::Esc},
      {"Esc on Command1", [](FileAccess& w) -> Control& { return w.saveButton(); }, keys::Esc},
      {"Esc on Command2", [](FileAccess& w) -> Control& { return w.addButton(); }, keys::Esc},
      {"Esc in Text1", [](FileAccess& w) -> Control& { return w.preview(); }, keys::Esc},
      {"Esc on Exit", [](FileAccess& w) -> Control& { return w.exitButton(); }, keys::Esc},
      {"Enter on Exit", [](FileAccess& w) -> Control& { return w.exitButton(); }, keys::Enter},
      {"a letter on Exit", [](FileAccess& w) -> Control& { return w.exitButton(); }, 'Q'},
      {"Left on Exit", [](FileAccess& w) -> Control& { return w.exitButton(); }, keys::Left},
  };
  for (const auto& c : leaves) {
    WindowFixture f;
    f.open();
    ASSERT_TRUE(c.control(f.window).setFocus()) << c.what;
    f.h.key(c.code);
    EXPECT_FALSE(f.shown()) << c.what;
    EXPECT_TRUE(f.notepad.hasFocus()) << c.what;
  }
  WindowFixture f;
  f.tree.file("/docs/a.txt", "A");
  f.open();
  f.window.driveList().setFocus();
  f.h.key(keys::Right);
  EXPECT_TRUE(f.window.dirList().hasFocus());
  f.h.key(keys::Left);
  EXPECT_TRUE(f.window.fileList().hasFocus());
  f.h.key(keys::Right);
  EXPECT_TRUE(f.window.dirList().hasFocus());
  // Tab follows the tab order: Dir1, File1, Drive1, the three buttons, Text1.
  std::vector<const Control*> order;
  for (int i = 0; i < 8; ++i) {
    order.push_back(f.h.app.focusedControl());
    f.h.key(keys::Tab);
  }
  EXPECT_EQ(order, (std::vector<const Control*>{&f.window.dirList(), &f.window.fileList(), &f.window.driveList(),
                                                &f.window.saveButton(), &f.window.addButton(),
                                                &f.window.exitButton(), &f.window.preview(),
                                                &f.window.dirList()}));
  // Shown again, the window is not loaded again: the help lines are printed once.
  f.window.hide();
  f.open();
  EXPECT_EQ(f.window.form().currentY(), 6);
  // While the save prompt is up, no key does anything in File1; Esc in Text2 leaves.
  f.window.openSavePrompt();
  f.window.fileList().setFocus();
  f.h.key(keys::Right);
  f.h.key(keys::Esc);
  EXPECT_TRUE(f.window.fileList().hasFocus());
  f.window.saveName().setFocus();
  f.h.key(keys::Esc);
  EXPECT_FALSE(f.shown()) << "Esc in Text2";
}

TEST(FileAccess, PreviewShowsEveryByteSafely) {
  WindowFixture f;
  f.tree.file("/docs/raw", "a\x1b[2J\x07\x9b" "b");
  f.open();
  f.highlight("raw");
  for (int x = 44; x < 77; ++x) EXPECT_GE(f.h.cell(x, 9).ch, U' ') << x;
  EXPECT_EQ(f.h.text(44, 9, 8), "a←[2J•¢b");
}

}  // namespace
}  // namespace daylo::files
