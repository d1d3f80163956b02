/*
 * Checks how command line arguments become a CommandLine, and what the help, usage and version
 * texts say. The option tests are tables: a row holds the arguments and the expected result, and a
 * loop sends them through parse(), which builds an argv as main would get it and calls
 * parseCommandLine. The action and the error are compared first, or the error and the directory
 * for --vdir; the other fields are compared only in rows where they are meant to hold. The row's
 * arguments are printed with a failure, so that it can be traced to its row. The tests share no
 * state, but relative names are expected under the current directory, which must not change during
 * a test.
 */
#include "program/command_line.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace daylo::program {
namespace {

using Action = CommandLine::Action;

// Takes the arguments by value because argv needs writable strings that live through the call.
// They are gone when it returns, so a result that pointed into argv would dangle. With no second
// argument the environment variable counts as unset, whatever the real environment holds.
CommandLine parse(std::vector<std::string> args, const char* vdirFromEnvironment = nullptr) {
  // The program name takes argv[0], as in main. It must go in before the pointers are collected,
  // since an insertion can move the strings.
  args.insert(args.begin(), "daylo");
  std::vector<char*> argv;
  // By reference: pointers into a loop copy would dangle after each round.
  for (std::string& a : args) argv.push_back(a.data());
  // argv ends with a null pointer that argc does not count: {"--agenda", "4"} gives argc 3 and
  // four entries in argv.
  argv.push_back(nullptr);
  return parseCommandLine(static_cast<int>(args.size()), argv.data(), vdirFromEnvironment);
}

// The arguments of a case, for its messages.
std::string joined(const std::vector<std::string>& args) {
  std::string name;
  // A blank follows each argument, the last one too; no arguments give an empty name.
  for (const auto& a : args) name += a + " ";
  return name;
}

// Gives the prefix expected before relative names, so the rows hold wherever the tests are
// started. If getcwd fails, for instance on a path that does not fit the buffer, the result is
// empty and "notes.dat" would be expected as "/notes.dat".
std::string cwd() {
  char buf[4096];
  return ::getcwd(buf, sizeof buf) ? buf : "";
}

// Rows with a repeated option expect the last value to win: "--notes a --notes /b" gives "/b".
// Help wins over --keyboard, --version after it and an import.
TEST(CommandLine, OptionsAndTheirMistakes) {
  struct Case {
    std::vector<std::string> args;
    Action action;
    // Filled in for mistakes too, but not compared there.
    bool keyboard;
    // Expected as an absolute path: "notes.dat" becomes cwd() + "/notes.dat", while
    // "/srv/notes.dat" stays as it is.
    std::string notes;
    // The whole message must match. A control character from the user is expected as "?", so that
    // the message cannot send an escape sequence to the terminal: "--\x1b[2J" is shown as
    // '--?[2J'.
    std::string error;
    // The default lets rows without an ICS file leave out the last value; they then expect an
    // empty name. Unlike the notes file, the name is expected just as given: "out.ics" stays
    // relative and "-" stays "-".
    std::string ics = "";
  } cases[] = {
      {{}, Action::Run, false, "", ""},
      {{"--keyboard"}, Action::Run, true, "", ""},
      {{"--key"}, Action::Run, true, "", ""},  // a unique abbreviation, as getopt_long allows
      {{"--notes", "/srv/notes.dat"}, Action::Run, false, "/srv/notes.dat", ""},
      {{"--notes=/srv/notes.dat", "--keyboard"}, Action::Run, true, "/srv/notes.dat", ""},
      {{"--notes", "notes.dat"}, Action::Run, false, cwd() + "/notes.dat", ""},
      {{"--notes", "a", "--notes", "/b"}, Action::Run, false, "/b", ""},
      {{"--help"}, Action::Help, false, "", ""},
      {{"--keyboard", "--help"}, Action::Help, true, "", ""},
      {{"--version"}, Action::Version, false, "", ""},
      {{"--help", "--version"}, Action::Help, false, "", ""},
      {{"--bogus"}, Action::BadUse, false, "", "unknown option '--bogus'"},
      {{"-k"}, Action::BadUse, false, "", "unknown option '-k'"},
      {{"--\x1b[2J"}, Action::BadUse, false, "", "unknown option '--?[2J'"},
      {{"--notes"}, Action::BadUse, false, "", "option '--notes' needs a file name"},
      {{"--notes="}, Action::BadUse, false, "", "option '--notes' needs a file name"},
      {{"--help=yes"}, Action::BadUse, false, "", "option '--help' takes no value"},
      {{"notes.dat"}, Action::BadUse, false, "", "unexpected argument 'notes.dat'"},
      {{"--keyboard", "2024"}, Action::BadUse, true, "", "unexpected argument '2024'"},
      {{"--", "--help"}, Action::BadUse, false, "", "unexpected argument '--help'"},
      {{"--export-ics", "out.ics"}, Action::ExportIcs, false, "", "", "out.ics"},
      {{"--export-ics", "-"}, Action::ExportIcs, false, "", "", "-"},
      {{"--import-ics=-", "--notes", "/n.dat"}, Action::ImportIcs, false, "/n.dat", "", "-"},
      {{"--notes", "n.dat", "--import-ics", "in.ics"}, Action::ImportIcs, false, cwd() + "/n.dat", "", "in.ics"},
      {{"--import-ics", "a.ics", "--import-ics", "b.ics"}, Action::ImportIcs, false, "", "", "b.ics"},
      {{"--import-ics", "a.ics", "--help"}, Action::Help, false, "", "", "a.ics"},
      {{"--export-ics"}, Action::BadUse, false, "", "option '--export-ics' needs a file name"},
      {{"--import-ics="}, Action::BadUse, false, "", "option '--import-ics' needs a file name"},
      {{"--export-ics", "a", "--import-ics", "b"}, Action::BadUse, false, "",
       "options '--export-ics' and '--import-ics' exclude each other"},
      {{"--export-ics", "a", "--month"}, Action::BadUse, false, "", "options '--export-ics' and '--month' exclude each other"},
      {{"--agenda", "--import-ics", "a"}, Action::BadUse, false, "", "options '--import-ics' and '--agenda' exclude each other"},
      {{"--export-ics", "a", "b"}, Action::BadUse, false, "", "unexpected argument 'b'"},
  };
  for (const Case& c : cases) {
    const std::string name = joined(c.args);
    CommandLine got = parse(c.args);
    EXPECT_EQ(got.action, c.action) << name;
    EXPECT_EQ(got.error, c.error) << name;
    // After a mistake only the action and the message count; the other fields are left open.
    if (c.action == Action::BadUse) continue;
    EXPECT_EQ(got.keyboard, c.keyboard) << name;
    EXPECT_EQ(got.notesFile, c.notes) << name;
    EXPECT_EQ(got.icsFile, c.ics) << name;
  }
}

// --search WORDS: the words as one argument or several, joined by blanks; no word
// at all, or another report beside it, is a mistake.
TEST(CommandLine, Search) {
  struct Case {
    std::vector<std::string> args;
    Action action;
    // Words are gathered even across another option: "--search=passport --notes /n.dat number"
    // gives "passport number". An argument of blanks and tabs alone counts as no word.
    std::string words;
    std::string error;
  } cases[] = {
      {{"--search", "passport"}, Action::Search, "passport", ""},
      {{"--search", "passport number"}, Action::Search, "passport number", ""},
      {{"--search", "passport", "number"}, Action::Search, "passport number", ""},
      {{"--search=passport", "--notes", "/n.dat", "number"}, Action::Search, "passport number", ""},
      {{"--search", "-x"}, Action::Search, "-x", ""},  // a word may begin with a dash
      {{"--search", "a", "--help"}, Action::Help, "a", ""},
      {{"--search"}, Action::BadUse, "", "option '--search' needs a word to find"},
      {{"--search="}, Action::BadUse, "", "option '--search' needs a word to find"},
      {{"--search", " \t "}, Action::BadUse, "", "option '--search' needs a word to find"},
      {{"--search", "a", "--agenda"}, Action::BadUse, "", "options '--search' and '--agenda' exclude each other"},
      {{"--month", "--search", "a"}, Action::BadUse, "", "options '--search' and '--month' exclude each other"},
      {{"--search", "a", "--export-ics", "-"}, Action::BadUse, "",
       "options '--search' and '--export-ics' exclude each other"},
      {{"--agenda", "3", "4"}, Action::BadUse, "", "unexpected argument '4'"},  // only a search takes more
  };
  for (const Case& c : cases) {
    const std::string name = joined(c.args);
    CommandLine got = parse(c.args);
    EXPECT_EQ(got.action, c.action) << name;
    EXPECT_EQ(got.error, c.error) << name;
    // Also compares the row that ends in Help, where the word "a" given before --help is still
    // expected.
    if (c.action != Action::BadUse) {
      EXPECT_EQ(got.words, c.words) << name;
    }
  }
  // The newline at the end of the pattern makes sure that nothing follows [--vdir DIR] on that
  // usage line.
  EXPECT_NE(usageText().find("daylo --search WORDS [--notes FILE] [--vdir DIR]\n"), std::string::npos);
}

// --vdir DIR, else DAYLO_VDIR: made absolute from the directory the program was
// started in, without a trailing slash.
TEST(CommandLine, TheVdirFromTheOptionOrTheEnvironment) {
  struct Case {
    std::vector<std::string> args;
    // nullptr is an unset variable, "" one that is set but empty; both expect no directory.
    const char* environment;
    // "cal//" loses both slashes, but "/" stays "/", since without its slash no name would be
    // left.
    std::string vdir;
    std::string error;
  } cases[] = {
      {{}, nullptr, "", ""},
      {{}, "", "", ""},
      {{}, "/srv/cal/", "/srv/cal", ""},
      {{}, "cal", cwd() + "/cal", ""},
      {{"--vdir", "/home/u/cal"}, "/srv/cal", "/home/u/cal", ""},
      {{"--vdir=cal//"}, nullptr, cwd() + "/cal", ""},
      {{"--vdir", "/"}, nullptr, "/", ""},
      {{"--vdir"}, nullptr, "", "option '--vdir' needs a directory name"},
      {{"--vdir="}, "/srv/cal", "", "option '--vdir' needs a directory name"},
      {{"--vdir", "a", "--vdir", "b"}, nullptr, "", "option '--vdir' is given twice; name one directory"},
      {{"--vdir=a", "--agenda", "--vdir=a"}, nullptr, "", "option '--vdir' is given twice; name one directory"},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const auto& a : c.args) name += a + " ";
    // The null check comes first because a null pointer must not be appended to a string.
    name += c.environment ? std::string("DAYLO_VDIR=") + c.environment : "";
    CommandLine got = parse(c.args, c.environment);
    EXPECT_EQ(got.error, c.error) << name;
    // Compared for mistakes as well: "--vdir=" must leave the directory empty and not fall back to
    // the "/srv/cal" of the environment.
    EXPECT_EQ(got.vdir, c.vdir) << name;
  }
}

// --month [YYYY-MM] and --agenda [DAYS]: the value as the next argument or after
// "=", or none; what is malformed or out of range is a mistake (status 2).
TEST(CommandLine, MonthAndAgenda) {
  // The start of the message for a malformed value; the rows add the value in quotes. A month that
  // is well formed but out of range has messages of its own, and MM is judged before the
  // calendar's limits: 1752-13 is reported for its 13, not for its year.
  const std::string usage = "option '--month' takes a month as YYYY-MM, not ";
  // The rows try both sides of the limits: 119069 is taken, 119070 and 0 are not. 99999999999 does
  // not fit a 32-bit int and must still be refused with its digits shown. After a blank, "-3" is
  // read as a bad number but "-k" as an unknown option.
  const std::string days = "option '--agenda' takes a number of days from 1 to 119069, not ";
  struct Case {
    std::vector<std::string> args;
    Action action;
    // Year and month 0 mean that no month was given. days is 7 unless --agenda sets it, so the
    // month rows expect 7 too.
    int year, month, days;
    std::string error;
  } cases[] = {
      {{"--month"}, Action::Month, 0, 0, 7, ""},
      {{"--month", "2026-12"}, Action::Month, 2026, 12, 7, ""},
      {{"--month=2026-12"}, Action::Month, 2026, 12, 7, ""},
      {{"--month=1753-01"}, Action::Month, 1753, 1, 7, ""},
      {{"--month", "2078-12", "--notes", "/n.dat"}, Action::Month, 2078, 12, 7, ""},
      {{"--month", "2026-3"}, Action::Month, 2026, 3, 7, ""},
      {{"--month", "--keyboard"}, Action::Month, 0, 0, 7, ""},  // an option is no month
      {{"--month", "1752-12"}, Action::BadUse, 0, 0, 0,
       "the month 1752-12 is outside the calendar (1753-01 to 2078-12)"},
      {{"--month=2079-01"}, Action::BadUse, 0, 0, 0,
       "the month 2079-01 is outside the calendar (1753-01 to 2078-12)"},
      {{"--month", "2026-13"}, Action::BadUse, 0, 0, 0, "the month 2026-13 is out of range: MM must be from 01 to 12"},
      {{"--month", "2026-00"}, Action::BadUse, 0, 0, 0, "the month 2026-00 is out of range: MM must be from 01 to 12"},
      {{"--month=1752-13"}, Action::BadUse, 0, 0, 0, "the month 1752-13 is out of range: MM must be from 01 to 12"},
      {{"--month", "2026-123"}, Action::BadUse, 0, 0, 0, usage + "'2026-123'"},
      {{"--month", "26-12"}, Action::BadUse, 0, 0, 0, usage + "'26-12'"},
      {{"--month", "2026/12"}, Action::BadUse, 0, 0, 0, usage + "'2026/12'"},
      {{"--month", "2026-"}, Action::BadUse, 0, 0, 0, usage + "'2026-'"},
      {{"--month="}, Action::BadUse, 0, 0, 0, usage + "''"},
      {{"--month", "12 2026"}, Action::BadUse, 0, 0, 0, usage + "'12 2026'"},
      {{"--month", "2026-12", "x"}, Action::BadUse, 0, 0, 0, "unexpected argument 'x'"},
      {{"--agenda"}, Action::Agenda, 0, 0, 7, ""},
      {{"--agenda", "4"}, Action::Agenda, 0, 0, 4, ""},
      {{"--agenda=4"}, Action::Agenda, 0, 0, 4, ""},
      {{"--agenda=119069"}, Action::Agenda, 0, 0, 119069, ""},
      {{"--agenda", "0"}, Action::BadUse, 0, 0, 0, days + "'0'"},
      {{"--agenda=119070"}, Action::BadUse, 0, 0, 0, days + "'119070'"},
      {{"--agenda=99999999999"}, Action::BadUse, 0, 0, 0, days + "'99999999999'"},
      {{"--agenda", "four"}, Action::BadUse, 0, 0, 0, days + "'four'"},
      {{"--agenda=-3"}, Action::BadUse, 0, 0, 0, days + "'-3'"},
      {{"--agenda", "-3"}, Action::BadUse, 0, 0, 0, days + "'-3'"},
      {{"--agenda", "-0"}, Action::BadUse, 0, 0, 0, days + "'-0'"},
      {{"--agenda", "-k"}, Action::BadUse, 0, 0, 0, "unknown option '-k'"},
      {{"--agenda= 4"}, Action::BadUse, 0, 0, 0, days + "' 4'"},
      {{"--agenda=\x1b"}, Action::BadUse, 0, 0, 0, days + "'?'"},
      {{"--month", "--agenda"}, Action::BadUse, 0, 0, 0, "options '--month' and '--agenda' exclude each other"},
      {{"--agenda", "3", "--month"}, Action::BadUse, 0, 0, 0, "options '--month' and '--agenda' exclude each other"},
      {{"--agenda", "--help"}, Action::Help, 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    const std::string name = joined(c.args);
    CommandLine got = parse(c.args);
    EXPECT_EQ(got.action, c.action) << name;
    EXPECT_EQ(got.error, c.error) << name;
    // The zeros in the rows for mistakes and for Help are only fillers, so those rows stop here.
    if (c.action != Action::Month && c.action != Action::Agenda) continue;
    EXPECT_EQ(got.year, c.year) << name;
    EXPECT_EQ(got.month, c.month) << name;
    EXPECT_EQ(got.days, c.days) << name;
  }
}

// The two flags choose the wording: the first stands for a file named with --notes, the second for
// the one under XDG_DATA_HOME; with neither, the file is beside the program.
TEST(CommandLine, HelpNamesTheNotesFileOfThisCopy) {
  EXPECT_EQ(notesHelpText("/opt/daylo/CAL.DAT", false, false),
            "\nThis copy keeps its notes in CAL.DAT beside the program:\n  /opt/daylo/CAL.DAT\n");
  EXPECT_EQ(notesHelpText("/home/ann/.local/share/daylo/CAL.DAT", false, true),
            "\nThis copy keeps its notes in $XDG_DATA_HOME/daylo/CAL.DAT, with ~/.local/share when\n"
            "XDG_DATA_HOME is unset or not absolute:\n  /home/ann/.local/share/daylo/CAL.DAT\n");
  // With both flags set, the --notes wording wins. The escape character in the path is expected as
  // "?".
  EXPECT_EQ(notesHelpText("/srv/n\x1b.dat", true, true),
            "\nThis copy keeps its notes in the file named with --notes:\n  /srv/n?.dat\n");
}

TEST(CommandLine, UsageNamesEveryOption) {
  // The options are looked for together with their value's placeholder, so a changed placeholder
  // fails here too. The --search line has its check in the Search test.
  for (const char* option : {"--keyboard", "--notes FILE", "--vdir DIR", "--month [YYYY-MM]", "--agenda [DAYS]",
                             "--help", "--version", "--export-ics FILE|-", "--import-ics FILE|-"})
    EXPECT_NE(usageText().find(option), std::string::npos) << option;
  // rfind from position 0 can match only at the very start, so the text must begin with these
  // words.
  EXPECT_EQ(usageText().rfind("Usage: daylo ", 0), 0u);
  EXPECT_EQ(versionText(), "DAYLO 0.1\n");
}

}  // namespace
}  // namespace daylo::program
