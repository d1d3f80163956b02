// List boxes: the highlight moved by keys, letters and the mouse, Click after a
// move, scrolling; the file, directory and drive lists on a tree made by the test,
// the drive list's drop-down, and the Change chain drive, directory, files.
#include "toolkit/list_boxes.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/notes_fixture.h"
#include "file_tree.h"
#include "fixture.h"

namespace daylo::tk {
namespace {

using test::FileTree;
using core::DirEntry;
using core::FileInfo;
using core::joinPath;
using core::normalPath;
using core::OpenFile;
using core::pathUnder;
using platform::DiskFileSystem;
using platform::mountPointsFromMountinfo;
using test::FormFixture;
using test::place;
namespace fs = std::filesystem;

// A framed list of ten names, five rows shown, at (10, 2); Click records where
// the highlight was when it came.
struct ListFixture : FormFixture {
  ListFixture() {
    place(list, 10, 2, 20, 7);
    for (const char* n : {"apple", "avocado", "banana", "blueberry", "cherry", "date", "elder",
                          "fig", "grape", "guava"})
      list.addItem(n);
    list.onClick = [this] { clicks.push_back(list.listIndex()); };
    list.onDblClick = [this] { doubles.push_back(list.listIndex()); };
    other.tabIndex = 1;
    place(other, 40, 2, 10, 1);
    form.adopt(list);
    form.adopt(other);
    list.setFocus();
  }
  // Column and row on screen of list row `i` (counted from the first shown).
  void clickRow(int row) { h.click(12, 3 + row); }
  ListBox list{"List1"};
  ListBox other{"List2"};
  std::vector<int> clicks, doubles;
};

KeyEvent K(int code) { return KeyEvent{code, 0, ""}; }
// A letter as typed: its key code (upper case) and its text.
KeyEvent L(char c) {
  int code = (c >= 'a' && c <= 'z') ? c - 32 : c;
  return KeyEvent{code, c == 'G' ? shift::Shift : 0, std::string(1, c)};
}

TEST(ListBox, KeysMoveTheHighlightAndRaiseClickAfterTheMove) {
  struct Case {
    const char* what;
    std::vector<KeyEvent> keys;
    int index, top;
    std::vector<int> clicks;
  } cases[] = {
      {"Down from nothing highlights the first", {K(keys::Down)}, 0, 0, {0}},
      {"Up from nothing too", {K(keys::Up)}, 0, 0, {0}},
      {"Down three times", {K(keys::Down), K(keys::Down), K(keys::Down)}, 2, 0, {0, 1, 2}},
      {"Up at the top stays, no Click", {K(keys::Down), K(keys::Up)}, 0, 0, {0}},
      {"End scrolls to the last", {K(keys::End)}, 9, 5, {9}},
      {"End then Down: no move, no Click", {K(keys::End), K(keys::Down)}, 9, 5, {9}},
      {"PgDn moves a page less one", {K(keys::Down), K(keys::PgDn)}, 4, 0, {0, 4}},
      {"PgDn twice scrolls", {K(keys::Down), K(keys::PgDn), K(keys::PgDn)}, 8, 4, {0, 4, 8}},
      {"PgUp back", {K(keys::End), K(keys::PgUp)}, 5, 5, {9, 5}},
      {"Home", {K(keys::End), K(keys::Home)}, 0, 0, {9, 0}},
      {"a letter: the first name with it", {L('b')}, 2, 0, {2}},
      {"the same letter: the next one", {L('b'), L('b')}, 3, 0, {2, 3}},
      {"upper case finds lower", {L('G')}, 8, 4, {8}},
      {"round to the top", {L('a'), L('a'), L('a')}, 0, 0, {0, 1, 0}},
      {"a letter no name has", {L('z')}, -1, 0, {}},
  };
  for (const auto& c : cases) {
    ListFixture f;
    for (const KeyEvent& k : c.keys) test::keyWithText(f.h, k.code, k.text, k.shift);
    EXPECT_EQ(f.list.listIndex(), c.index) << c.what;
    EXPECT_EQ(f.list.topIndex(), c.top) << c.what;
    EXPECT_EQ(f.clicks, c.clicks) << c.what;
  }
}

TEST(ListBox, ShowsItsRowsTheHighlightAndTheScrollBar) {
  ListFixture f;
  EXPECT_EQ(f.h.text(10, 2, 20), "┌──────────────────┐");
  EXPECT_EQ(f.h.text(10, 3, 20), "│apple             ▲");
  EXPECT_EQ(f.h.text(10, 4, 20), "│avocado           █");
  EXPECT_EQ(f.h.text(10, 7, 20), "│cherry            ▼");
  f.h.key(keys::Down);
  // The highlight in reverse while the list has the focus, grey when it has not.
  EXPECT_EQ(f.h.cell(11, 3).bg, colors::Black);
  EXPECT_EQ(f.h.cell(20, 3).bg, colors::Black);
  EXPECT_EQ(f.h.cell(11, 4).bg, colors::LightGrey);
  f.h.key(keys::Tab);
  EXPECT_EQ(f.h.cell(11, 3).bg, colors::DarkGrey);
  // Names are bytes: a control byte shows as a glyph.
  f.list.addItem("a\x1b[2Jb");
  f.list.setTopIndex(10);
  EXPECT_EQ(f.h.text(11, 7, 5), "a←[2J");
}

TEST(ListBox, APressSelectsTheRowBeforeClick) {
  ListFixture f;
  f.clickRow(2);
  EXPECT_EQ(f.list.listIndex(), 2);
  EXPECT_EQ(f.clicks, std::vector<int>{2});
  f.h.elapse(Millis{1000});
  // A click on the highlighted row raises Click again.
  f.clickRow(2);
  EXPECT_EQ(f.clicks, (std::vector<int>{2, 2}));
  // The second press of a double click is its DblClick, on the row pressed.
  f.clickRow(3);
  EXPECT_EQ(f.doubles, std::vector<int>{});
  f.clickRow(3);
  EXPECT_EQ(f.doubles, std::vector<int>{3});
  EXPECT_EQ(f.clicks, (std::vector<int>{2, 2, 3}));
  // A right press moves nothing.
  f.h.elapse(Millis{1000});
  test::press(f.h, 12, 3, 2);
  test::release(f.h, 12, 3, 2);
  EXPECT_EQ(f.list.listIndex(), 3);
}

TEST(ListBox, DragMovesTheHighlightAndScrollsPastTheEnds) {
  ListFixture f;
  f.h.drag({12, 3}, {{12, 5}, {12, 6}});
  EXPECT_EQ(f.list.listIndex(), 3);
  EXPECT_EQ(f.clicks, std::vector<int>{3});
  // Dragged below the rows the list scrolls; released outside, the list raises
  // Click itself, since the toolkit's Click needs the release over the control.
  f.h.elapse(Millis{1000});
  f.h.drag({12, 3}, {{12, 9}, {12, 9}, {12, 9}});
  EXPECT_EQ(f.list.topIndex(), 3);
  EXPECT_EQ(f.list.listIndex(), 7);
  EXPECT_EQ(f.clicks, (std::vector<int>{3, 7}));
}

TEST(ListBox, ScrollBarAndWheelScrollWithoutMovingTheHighlight) {
  ListFixture f;
  f.h.key(keys::Down);
  f.h.click(29, 7);  // the down arrow
  EXPECT_EQ(f.list.topIndex(), 1);
  f.h.elapse(Millis{1000});
  f.h.click(29, 6);  // the track below the thumb: a page
  EXPECT_EQ(f.list.topIndex(), 5);
  EXPECT_EQ(f.h.text(10, 3, 20), "│date              ▲");
  EXPECT_EQ(f.h.cell(29, 6).ch, box::Block);
  f.h.elapse(Millis{1000});
  f.h.click(29, 3);  // the up arrow
  EXPECT_EQ(f.list.topIndex(), 4);
  f.h.backend.pushMouse(MouseEvent::Action::WheelUp, 15, 5);
  f.h.run();
  EXPECT_EQ(f.list.topIndex(), 1);
  EXPECT_EQ(f.list.listIndex(), 0);
  EXPECT_EQ(f.clicks, std::vector<int>{0});
}

// --- the lists of the file system -------------------------------------------------------

struct TreeFixture : FormFixture {
  TreeFixture() {
    tree.dir("/docs/sub");
    tree.dir("/docs/Alpha");
    tree.dir("/docs/.git");
    tree.file("/docs/b.txt", "b");
    tree.file("/docs/A.TXT", "a");
    tree.file("/docs/README", "r");
    tree.file("/docs/.hidden", "h");
    tree.file("/docs/sub/inner.txt", "i");
    tree.fifo("/docs/pipe");
    fs::create_directory_symlink("sub", tree.host("/docs/link"));
    place(dir1, 2, 2, 17, 12);
    place(file1, 20, 2, 22, 12);
    place(drive1, 2, 0, 18, 1);
    for (Control* c : {static_cast<Control*>(&dir1), static_cast<Control*>(&file1),
                       static_cast<Control*>(&drive1)})
      form.adopt(*c);
  }
  FileTree tree;
  RootedFileSystem files{tree.root().string(), "/docs", {"/", "/docs", "/mnt"}};
  DirListBox dir1{"Dir1", files};
  FileListBox file1{"File1", files};
  DriveListBox drive1{"Drive1", files};
};

std::vector<std::string> items(const ListBox& l) {
  std::vector<std::string> out;
  for (int i = 0; i < l.listCount(); ++i) out.push_back(l.list(i));
  return out;
}

TEST(FileListBox, ListsTheFilesThatMatchSortedWithoutDotNames) {
  TreeFixture f;
  int changes = 0;
  f.file1.onChange = [&] { ++changes; };
  ASSERT_TRUE(f.file1.setPath("/docs").ok());
  EXPECT_EQ(changes, 1);
  // "*.*" is every file, names without a dot and the FIFO too; no directory (nor
  // the link to one), no name with a leading dot.
  EXPECT_EQ(items(f.file1), (std::vector<std::string>{"A.TXT", "README", "b.txt", "pipe"}));
  EXPECT_EQ(f.file1.listIndex(), -1);
  EXPECT_EQ(f.file1.fileName(), "");
  f.file1.setPattern("*.txt;*.TXT");
  EXPECT_EQ(items(f.file1), (std::vector<std::string>{"A.TXT", "b.txt"}));
  f.file1.setPattern("*.*");
  f.file1.setListIndex(2);
  // The same path again is no change; another one is, and nothing is highlighted.
  ASSERT_TRUE(f.file1.setPath("/docs/").ok());
  EXPECT_EQ(changes, 1);
  ASSERT_TRUE(f.file1.setPath("sub").ok());
  EXPECT_EQ(f.file1.path(), "/docs/sub");
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(items(f.file1), std::vector<std::string>{"inner.txt"});
  // A directory that is not there leaves the list as it was.
  core::Status s = f.file1.setPath("/gone");
  EXPECT_EQ(s.error().text(), "Path not found");
  EXPECT_EQ(f.file1.path(), "/docs/sub");
  EXPECT_EQ(changes, 2);
}

TEST(FileListBox, NamesSortedByTheUsersLocale) {
  // A locale made for the test, so that it does not depend on what is installed.
  FileTree locales;
  std::string cmd = "localedef -i en_US -f UTF-8 " + locales.root().string() + "/en_US.UTF-8 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) GTEST_FAIL() << "localedef could not make en_US.UTF-8";
  ::setenv("LOCPATH", locales.root().c_str(), 1);
  std::vector<std::string> names{"banana", "Cherry", "apple", "Apple"};
  ASSERT_NE(std::setlocale(LC_COLLATE, "en_US.UTF-8"), nullptr);
  sortByLocale(names);
  EXPECT_EQ(names, (std::vector<std::string>{"apple", "Apple", "banana", "Cherry"}));
  std::setlocale(LC_COLLATE, "C");
  ::unsetenv("LOCPATH");
  sortByLocale(names);
  EXPECT_EQ(names, (std::vector<std::string>{"Apple", "Cherry", "apple", "banana"}));
}

TEST(DirListBox, AncestorsTheDirectoryAndItsSubdirectories) {
  TreeFixture f;
  int changes = 0;
  f.dir1.onChange = [&] { ++changes; };
  ASSERT_TRUE(f.dir1.setPath("/docs").ok());
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(items(f.dir1), (std::vector<std::string>{"/", "/docs", "/", "/docs/Alpha", "/docs/link",
                                                      "/docs/sub"}));
  EXPECT_EQ(f.dir1.listIndex(), 1);
  EXPECT_EQ(f.h.text(2, 3, 17), "│/              │");
  EXPECT_EQ(f.h.text(2, 4, 17), "│ docs          │");
  EXPECT_EQ(f.h.text(2, 5, 17), "│  ..           │");
  EXPECT_EQ(f.h.text(2, 6, 17), "│  Alpha        │");
  // The root has no "..".
  ASSERT_TRUE(f.dir1.setPath("/").ok());
  EXPECT_EQ(items(f.dir1), (std::vector<std::string>{"/", "/docs"}));
  EXPECT_EQ(f.dir1.listIndex(), 0);
}

TEST(DirListBox, EnterAndDoubleClickOpenTheHighlightedDirectory) {
  TreeFixture f;
  std::vector<std::string> seen;
  f.dir1.onChange = [&] { seen.push_back(f.dir1.path()); };
  ASSERT_TRUE(f.dir1.setPath("/docs").ok());
  f.dir1.setFocus();
  // A letter moves the highlight; only Enter opens.
  test::keyWithText(f.h, 'S', "s");
  EXPECT_EQ(f.dir1.path(), "/docs");
  f.h.key(keys::Enter);
  EXPECT_EQ(f.dir1.path(), "/docs/sub");
  // ".." is the row below the directory; a double click opens it.
  f.h.click(4, 6);
  EXPECT_EQ(f.dir1.list(f.dir1.listIndex()), "/docs");
  EXPECT_EQ(f.dir1.path(), "/docs/sub");
  f.h.click(4, 6);
  EXPECT_EQ(f.dir1.path(), "/docs");
  f.h.elapse(Millis{1000});
  f.h.key(keys::Home);
  f.h.key(keys::Enter);
  EXPECT_EQ(seen, (std::vector<std::string>{"/docs", "/docs/sub", "/docs", "/"}));
}

TEST(DirListBox, ADirectoryThatCannotBeOpenedLeavesTheListOnTheLastGoodPath) {
  TreeFixture f;
  std::vector<std::string> errors;
  f.dir1.onError = [&](const core::Error& e) { errors.emplace_back(e.text()); };
  ASSERT_TRUE(f.dir1.setPath("/docs").ok());
  f.dir1.setFocus();
  fs::remove_all(f.tree.host("/docs/sub"));  // gone since it was listed
  f.dir1.setListIndex(5);
  f.h.key(keys::Enter);
  EXPECT_EQ(errors, std::vector<std::string>{"Path not found"});
  EXPECT_EQ(f.dir1.path(), "/docs");
  EXPECT_EQ(f.dir1.listCount(), 6);
  // Without an error handler the toolkit says it in a message box.
  f.dir1.onError = nullptr;
  f.h.key(keys::Enter);
  ASSERT_EQ(f.h.backend.messages().size(), 1u);
  EXPECT_EQ(f.h.backend.messages()[0], "Path not found");
}

TEST(DirListBox, AnUnreadableDirectoryGivesTheSystemsText) {
  std::string got = core::test::inChild(
      [] {
        TreeFixture f;
        f.tree.dir("/docs/locked", fs::perms::none);
        if (!f.dir1.setPath("/docs").ok()) return std::string("no /docs");
        core::Status s = f.dir1.setPath("/docs/locked");
        return std::string(s.error().text()) + "|" + f.dir1.path();
      },
      true);
  EXPECT_EQ(got, "Permission denied|/docs");
}

TEST(DriveListBox, UpAndDownChangeTheDriveAtOnce) {
  TreeFixture f;
  std::vector<std::string> seen;
  f.drive1.onChange = [&] { seen.push_back(f.drive1.drive()); };
  f.drive1.refresh("/docs/sub");
  EXPECT_EQ(f.drive1.drive(), "/docs");
  EXPECT_EQ(f.drive1.driveOf("/mntx"), "/");
  EXPECT_TRUE(seen.empty());
  f.drive1.setFocus();
  EXPECT_EQ(f.h.text(2, 0, 18), "/docs            ▼");
  f.h.key(keys::Down);
  EXPECT_EQ(f.drive1.drive(), "/mnt");
  f.h.key(keys::Down);
  f.h.key(keys::Up);
  f.h.key(keys::Up);
  EXPECT_EQ(seen, (std::vector<std::string>{"/mnt", "/docs", "/"}));
  EXPECT_EQ(f.h.app.popup(), nullptr);
}

TEST(DriveListBox, AltDownOrAClickOpensTheDropDown) {
  TreeFixture f;
  std::vector<std::string> seen;
  f.drive1.onChange = [&] { seen.push_back(f.drive1.drive()); };
  f.drive1.refresh("/");
  f.drive1.setFocus();
  f.h.key(keys::Down, shift::Alt);
  ASSERT_TRUE(f.drive1.droppedDown());
  // Below the drive list, over the directory list.
  EXPECT_EQ(f.h.text(2, 1, 18), "┌────────────────┐");
  EXPECT_EQ(f.h.text(2, 2, 18), "│/               │");
  EXPECT_EQ(f.h.text(2, 4, 18), "│/mnt            │");
  EXPECT_EQ(f.h.text(2, 5, 18), "└────────────────┘");
  // Moving inside changes nothing yet; Esc closes and keeps the drive.
  f.h.key(keys::Down);
  f.h.key(keys::Esc);
  EXPECT_FALSE(f.drive1.droppedDown());
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(f.drive1.hasFocus());
  // Enter chooses.
  f.h.key(keys::Down, shift::Alt);
  f.h.key(keys::Down);
  f.h.key(keys::Down);
  f.h.key(keys::Enter);
  EXPECT_FALSE(f.drive1.droppedDown());
  EXPECT_EQ(seen, std::vector<std::string>{"/mnt"});
  // A click on the drive list opens it; a click on a row chooses that one.
  f.h.click(5, 0);
  ASSERT_TRUE(f.drive1.droppedDown());
  f.h.click(5, 3);
  EXPECT_EQ(seen, (std::vector<std::string>{"/mnt", "/docs"}));
  EXPECT_FALSE(f.drive1.droppedDown());
  // A press outside only closes it: the file list under the pointer gets nothing.
  f.h.elapse(Millis{1000});
  f.h.click(5, 0);
  ASSERT_TRUE(f.drive1.droppedDown());
  f.h.click(30, 10);
  EXPECT_FALSE(f.drive1.droppedDown());
  EXPECT_FALSE(f.file1.hasFocus());
  EXPECT_EQ(seen.size(), 2u);
}

// Mount points with a long start in common: the drive list and its drop-down show
// their ends, which tell them apart.
TEST(DriveListBox, ALongMountPointShowsItsEnd) {
  TreeFixture f;
  RootedFileSystem media{f.tree.root().string(), "/",
                         {"/", "/media/someone/backup-disk-one", "/media/someone/backup-disk-two"}};
  DriveListBox drive2{"Drive2", media};
  place(drive2, 44, 0, 18, 1);
  f.form.adopt(drive2);
  drive2.refresh("/media/someone/backup-disk-two/photos");
  EXPECT_EQ(f.h.text(44, 0, 18), "\u2026backup-disk-two \u25BC");
  drive2.setFocus();
  f.h.key(keys::Down, shift::Alt);
  ASSERT_TRUE(drive2.droppedDown());
  EXPECT_EQ(f.h.text(44, 2, 18), "│/               │");
  EXPECT_EQ(f.h.text(44, 3, 18), "│\u2026backup-disk-one│");
  EXPECT_EQ(f.h.text(44, 4, 18), "│\u2026backup-disk-two│");
}

TEST(ListBoxes, ChangeChainsDriveToDirectoryToFiles) {
  TreeFixture f;
  std::vector<std::string> order;
  f.drive1.onChange = [&] {
    order.push_back("drive " + f.drive1.drive());
    f.dir1.setPath(f.drive1.drive());
  };
  f.dir1.onChange = [&] {
    order.push_back("dir " + f.dir1.path());
    f.file1.setPath(f.dir1.path());
  };
  f.file1.onChange = [&] { order.push_back("files " + f.file1.path()); };
  f.drive1.refresh("/");
  f.dir1.setPath("/");
  order.clear();
  f.drive1.setFocus();
  f.h.key(keys::Down);
  EXPECT_EQ(order, (std::vector<std::string>{"drive /docs", "dir /docs", "files /docs"}));
  EXPECT_EQ(items(f.file1).size(), 4u);
  // Setting the drive it has already raises nothing.
  order.clear();
  f.drive1.setDrive("/docs");
  EXPECT_TRUE(order.empty());
}

// --- the file system itself -----------------------------------------------------------------

TEST(FileSystem, MountPointsFromMountinfo) {
  const char* text =
      "29 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "30 29 0:5 / /proc rw - proc proc rw\n"
      "31 29 0:6 / /sys rw shared:2 - sysfs sysfs rw\n"
      "32 31 0:7 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
      "33 29 0:8 / /dev/pts rw - devpts devpts rw\n"
      "34 29 0:9 / /run rw - tmpfs tmpfs rw\n"
      "35 29 0:10 / /dev/shm rw - tmpfs tmpfs rw\n"
      "36 29 0:11 / /tmp rw - tmpfs tmpfs rw\n"
      "37 29 8:2 / /home rw shared:3 master:1 - ext4 /dev/sda2 rw\n"
      "38 29 0:12 / /net rw - autofs systemd-1 rw\n"
      "39 29 0:13 / /mnt/nas rw - nfs4 nas:/x rw\n"
      "40 29 0:14 / /mnt/share rw - cifs //srv/s rw\n"
      "41 29 0:15 / /mnt/remote rw - fuse.sshfs me@host: rw\n"
      "42 29 8:17 / /media/usb\\040stick rw - vfat /dev/sdb1 rw\n"
      "43 29 8:1 /x /home rw - ext4 /dev/sda1 rw\n"
      "44 29 0:16 / /run/user/1000 rw - tmpfs tmpfs rw\n"
      "garbage line\n"
      "45 29 8:3 / /boot rw - ext4 /dev/sda3 rw";
  EXPECT_EQ(mountPointsFromMountinfo(text),
            (std::vector<std::string>{"/", "/boot", "/home", "/media/usb stick", "/tmp"}));
  EXPECT_TRUE(mountPointsFromMountinfo("").empty());
  // The machine's own: the root first, each a directory.
  auto real = DiskFileSystem().mountPoints();
  ASSERT_FALSE(real.empty());
  EXPECT_EQ(real.front(), "/");
  for (const auto& m : real) EXPECT_EQ(DiskFileSystem().stat(m)->kind, FileInfo::Kind::Directory) << m;
}

TEST(FileSystem, PathsNormalAndJoinedWithOneSeparator) {
  struct Case {
    const char* path;
    const char* base;
    const char* want;
  } cases[] = {
      {"/a/b", "/", "/a/b"},      {"/a//b/", "/", "/a/b"},    {"b", "/a", "/a/b"},
      {"..", "/a/b", "/a"},       {"../..", "/a", "/"},       {"/../../etc", "/", "/etc"},
      {"./x/./y/..", "/a", "/a/x"}, {"", "/a", "/a"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalPath(c.path, c.base), c.want) << c.path << " in " << c.base;
  EXPECT_EQ(joinPath("/", "x"), "/x");
  EXPECT_EQ(joinPath("/a", "x"), "/a/x");
  EXPECT_EQ(joinPath("/a/", "x"), "/a/x");
}

TEST(FileSystem, RootedTreeReachesNothingAboveItsRoot) {
  FileTree outer;
  outer.dir("/inside");
  outer.file("/secret", "outside");
  outer.file("/inside/x", "in");
  RootedFileSystem rooted(outer.host("/inside"));
  auto f = rooted.openForReading("/../secret");
  EXPECT_FALSE(f);
  EXPECT_EQ(f.error().text(), "File not found");
  auto in = rooted.openForReading("/../../x");
  ASSERT_TRUE(in);
  OpenFile x = std::move(in).value();
  EXPECT_EQ(*x.read(10), "in");
  EXPECT_EQ(rooted.workingDirectory(), "/");
  EXPECT_EQ(rooted.mountPoints(), std::vector<std::string>{"/"});
}

TEST(FileSystem, OnlyRegularFilesAreOpened) {
  FileTree t;
  t.dir("/d");
  t.file("/f", "12345");
  t.fifo("/p");
  RootedFileSystem rooted(t.root().string());
  auto f = rooted.openForReading("/f");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->size(), 5u);
  f = core::Error{};  // closed
  // A FIFO: refused for reading and for writing, nothing waits.
  EXPECT_EQ(rooted.openForReading("/p").error().text(), "Not a regular file");
  EXPECT_EQ(rooted.writeFile("/p", "x").error().text(), "Not a regular file");
  EXPECT_EQ(rooted.openForReading("/d").error().text(), "Path/File access error");
  EXPECT_EQ(rooted.writeFile("/d", "x").error().text(), "Path/File access error");
  EXPECT_EQ(rooted.writeFile("/none/x", "x").error().text(), "Path not found");
  // A device, on the machine's own file system.
  EXPECT_EQ(DiskFileSystem().writeFile("/dev/null", "x").error().text(), "Not a regular file");
  EXPECT_EQ(DiskFileSystem().openForReading("/dev/zero").error().text(), "Not a regular file");
  // Writing replaces the whole content.
  EXPECT_TRUE(rooted.writeFile("/f", "ab").ok());
  EXPECT_EQ(t.read("/f"), "ab");
  // Listing says which entries are directories.
  auto entries = rooted.list("/");
  ASSERT_TRUE(entries);
  EXPECT_EQ(entries->size(), 3u);
  for (const DirEntry& e : *entries) EXPECT_EQ(e.directory, e.name == "d") << e.name;
}

// A name that is no regular file is refused before anything opens it (opening a
// device can act on it): the kernel reports no open of either name.
TEST(FileSystem, ANameThatIsNoRegularFileIsNeverOpened) {
  FileTree t;
  t.fifo("/p");
  RootedFileSystem rooted(t.root().string());
  int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, t.host("/p").c_str(), IN_OPEN), 0);
  ASSERT_GE(::inotify_add_watch(watch, "/dev/null", IN_OPEN), 0);
  EXPECT_EQ(rooted.openForReading("/p").error().text(), "Not a regular file");
  EXPECT_EQ(rooted.writeFile("/p", "x").error().text(), "Not a regular file");
  EXPECT_EQ(DiskFileSystem().openForReading("/dev/null").error().text(), "Not a regular file");
  alignas(inotify_event) char events[4096];
  EXPECT_LT(::read(watch, events, sizeof events), 0) << "a name was opened";
  ::close(watch);
}

}  // namespace
}  // namespace daylo::tk
