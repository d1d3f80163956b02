// The notepad's file window (Form7) on the real terminal and the machine's file
// system, for tests/terminal/test_file_access.py. A stand-in for the notepad: a
// form at the top of the screen with a multi-line text box and the buttons "&File"
// (Form7 over it, working on the text box) and "&Quit". Esc on the stand-in or
// "&Quit" ends the probe, which then writes the text box's text to the file named
// on its command line.
//
//   file_access_probe OUTPUT
#include <cstdio>
#include <fstream>
#include <string>

#include "files/file_access.h"
#include "platform/disk_file_system.h"
#include "terminal/terminal_backend.h"
#include "toolkit/app.h"
#include "toolkit/command_button.h"
#include "toolkit/form.h"
#include "toolkit/text_box.h"

int main(int argc, char** argv) {
  using namespace daylo;
  if (argc != 2) {
    std::fputs("usage: file_access_probe OUTPUT\n", stderr);
    return 2;
  }
  std::string text;
  {
    std::string why;
    auto opened = tk::TerminalBackend::open({}, &why);
    if (!opened) {
      std::fprintf(stderr, "file_access_probe: %s\n", why.c_str());
      return 1;
    }
    tk::App app(**opened);
    platform::DiskFileSystem disk;
    files::FileAccess form7(app, disk);

    tk::Form notepad(app, "Form2");
    notepad.borderStyle = tk::BorderStyle::fixedSingle;
    notepad.setCaption("Notepad probe");
    notepad.left = 13;
    notepad.top = 2;
    notepad.width = 57;
    notepad.height = 22;
    tk::TextBox text1("Text1", true);
    text1.scrollBar = true;
    text1.width = 55;
    text1.height = 16;
    tk::CommandButton file("Command7", "&File");
    file.top = 17;
    file.left = 23;
    file.width = 10;
    file.height = 3;
    file.tabIndex = 1;
    tk::CommandButton quit("Command1", "&Quit");
    quit.top = 17;
    quit.left = 41;
    quit.width = 8;
    quit.height = 3;
    quit.tabIndex = 2;
    for (tk::Control* c : {static_cast<tk::Control*>(&text1), static_cast<tk::Control*>(&file),
                           static_cast<tk::Control*>(&quit)})
      notepad.adopt(*c);
    file.onClick = [&] { form7.open(text1); };
    quit.onClick = [&] { app.quit(); };
    auto escQuits = [&](int& code, int) {
      if (code == tk::keys::Esc) app.quit();
    };
    file.onKeyDown = escQuits;
    quit.onKeyDown = escQuits;
    notepad.show();
    app.run();
    text = text1.text();
  }  // the terminal is restored here
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << text;
  return out ? 0 : 1;
}
