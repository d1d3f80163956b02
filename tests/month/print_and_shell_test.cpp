// "&Print" and "&Shell" of the month view on the headless screen: what reaches the
// printer and when the message comes, and the month view as it was after the shell.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "month/month_fixture.h"
#include "support/headless_printer.h"
#include "toolkit/printer.h"

namespace daylo::test {
namespace {

using namespace std::chrono;

// The printer and the shell of the test's own, there before the month view that
// is given them.
struct TestDevices {
  struct Shell final : core::CommandRunner {
    std::function<core::Status()> run;
    core::Status runInteractiveShell(const std::function<void()>& onStopSignal) override {
      onStop = onStopSignal;
      return run();
    }
    std::function<void()> onStop;  // what a stop signal would call
  };

  tk::HeadlessPrinter printer;
  Shell shell;
};

// A month view with a note and a holiday, and the two commands joined to a printer
// and a shell of the test's own.
struct CommandsFixture : TestDevices, MonthFixture {
  CommandsFixture()
      : MonthFixture(2001y / July / 4d, false, calDat({record(2001, 7, 20, '@', "Dentist at ten")}),
                     {}, {&printer, &shell}) {
    view.hooks.saveAtStopSignal = [this] { ++stopSaves; };
    // A message box that waits is closed with Enter, as the user would.
    h.backend.onIdle = [this] {
      if (h.backend.messages().size() > answered) {
        ++answered;
        h.backend.pushKey(tk::keys::Enter, 0, "\r");
      }
    };
  }
  std::size_t answered = 0;
  int stopSaves = 0;

  // The button's access key, as the user presses it.
  void press(char letter) { h.key(letter, tk::shift::Alt); }

  std::vector<bool> buttonsVisible() {
    std::vector<bool> out;
    for (int n = 1; n <= 7; ++n) out.push_back(view.button(n).visible());
    return out;
  }
};

const std::vector<bool> kAllVisible(7, true);

// The rows and cells where two screens differ, for a failure message.
std::string differences(const tk::Screen& got, const tk::Screen& want) {
  std::string out;
  for (int y = 0; y < tk::Screen::kHeight; ++y) {
    if (rowText(got, y) != rowText(want, y))
      out += "\n  row " + std::to_string(y) + ": [" + rowText(got, y) + "] not [" + rowText(want, y) + "]";
    for (int x = 0; x < tk::Screen::kWidth; ++x)
      if (got.at(x, y).fg != want.at(x, y).fg || got.at(x, y).bg != want.at(x, y).bg) {
        out += "\n  colours differ from " + std::to_string(x) + "," + std::to_string(y);
        break;
      }
  }
  return out;
}

TEST(PrintMonthView, TheWindowWithoutItsButtonsThenAFormFeedInOneDocument) {
  CommandsFixture f;
  ASSERT_TRUE(f.view.button(2).setFocus());  // where Alt+P puts it
  tk::Screen before = f.h.screen();
  f.press('P');

  // The image is the window's as the screen shows it, the buttons left out.
  for (int n = 1; n <= 7; ++n) f.view.button(n).setVisible(false);
  std::string want;
  for (const std::string& line : tk::formImage(f.view.form())) want += line + "\r\n";
  for (int n = 1; n <= 7; ++n) f.view.button(n).setVisible(true);
  want += "\f";
  EXPECT_EQ(f.printer.output, want);
  EXPECT_NE(want.find("July  2001"), std::string::npos);
  EXPECT_NE(want.find("Dentist"), std::string::npos);
  for (const char* caption : {"Next", "Back", "Year", "Print", "Shell", "Help", "Quit"})
    EXPECT_EQ(want.find(caption), std::string::npos) << caption;
  EXPECT_EQ(f.printer.pages, 1);
  EXPECT_EQ(f.printer.documents, 1);
  EXPECT_TRUE(f.h.backend.messages().empty());
  EXPECT_EQ(f.buttonsVisible(), kAllVisible);
  EXPECT_TRUE(f.h.screen() == before) << differences(f.h.screen(), before);
  EXPECT_TRUE(f.view.button(2).hasFocus());
}

TEST(PrintMonthView, OnlyAPrinterThatDoesNotAnswerGetsTheMessage) {
  struct Case {
    const char* what;
    int error, failFrom;
    bool message;
    int calls;  // print, new page and end of document calls made
    bool noSystem = false;  // no printing system answered at all
  };
  const Case cases[] = {
      {"no printer at the first line", 25, 0, true, 1},
      {"the printer stops answering in the grid", 25, 5, true, 6},
      {"out of paper: the page is still ejected and the document ended", 27, 3, false, 6},
      {"a timeout at the first line", 24, 0, false, 3},
      {"an error at the form feed only", 57, 25, false, 27},
      {"no scheduler at all: the message says what prints the month instead", 25, 0, true, 1, true},
  };
  for (const Case& c : cases) {
    CommandsFixture f;
    f.printer.failure = core::Error{c.error};
    f.printer.failFrom = c.failFrom;
    f.printer.noSystem = c.noSystem;
    f.press('P');
    std::vector<std::string> messages;
    if (c.message)
      messages.push_back(std::string("The printer is not responding.  Is it connected and turned on?") +
                         (c.noSystem ? "\nNothing could reach a printer: `daylo --month` writes the month as text." : ""));
    EXPECT_EQ(f.h.backend.messages(), messages) << c.what;
    EXPECT_EQ(f.printer.calls, c.calls) << c.what;
    EXPECT_EQ(f.buttonsVisible(), kAllVisible) << c.what;
    EXPECT_TRUE(f.view.button(2).hasFocus()) << c.what;
    EXPECT_FALSE(f.h.app.quitting()) << c.what;
  }
}

TEST(ShellToSystem, TheTerminalIsTheShellsThenTheMonthViewIsBackAsItWas) {
  CommandsFixture f;
  f.h.key(tk::keys::Right);  // the keyboard selection off today
  ASSERT_TRUE(f.view.button(7).setFocus());  // where Alt+S puts it
  tk::Screen before = f.h.screen();
  bool hiddenAndSuspended = false;
  f.shell.run = [&] {
    hiddenAndSuspended = !f.view.form().visible() && f.h.backend.suspends() == 1 &&
                         f.h.backend.resumes() == 0;
    f.view.form().print("written while the shell ran");  // Cls must take this away
    f.shell.onStop();  // a stop signal meanwhile: the caller's save, at once
    return core::Status{};
  };
  f.press('S');
  EXPECT_TRUE(hiddenAndSuspended);
  EXPECT_EQ(f.stopSaves, 1);
  EXPECT_EQ(f.h.backend.resumes(), 1);
  EXPECT_TRUE(f.h.backend.messages().empty());
  EXPECT_TRUE(f.h.screen() == before) << differences(f.h.screen(), before);
  EXPECT_TRUE(f.view.button(7).hasFocus());
  EXPECT_FALSE(f.h.app.quitting());
}

TEST(ShellToSystem, AShellThatCannotStartIsAMessageAndTheMonthViewStays) {
  CommandsFixture f;
  ASSERT_TRUE(f.view.button(7).setFocus());
  tk::Screen before = f.h.screen();
  f.shell.run = [] { return core::Status{core::errorFromErrno(ENOENT)}; };
  f.press('S');
  EXPECT_EQ(f.h.backend.messages(), std::vector<std::string>{"File not found"});
  EXPECT_FALSE(f.h.app.quitting());
  EXPECT_EQ(f.h.backend.resumes(), 1);
  EXPECT_TRUE(f.h.screen() == before) << differences(f.h.screen(), before);
}

}  // namespace
}  // namespace daylo::test
