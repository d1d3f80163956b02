#include "program/command_line.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace daylo::program {
namespace {

using Action = CommandLine::Action;

CommandLine parse(std::vector<std::string> args, const char* vdirFromEnvironment = nullptr) {
  args.insert(args.begin(), "daylo");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return parseCommandLine(static_cast<int>(args.size()), argv.data(), vdirFromEnvironment);
}

std::string cwd() {
  char buf[4096];
  return ::getcwd(buf, sizeof buf) ? buf : "";
}

TEST(CommandLine, OptionsAndTheirMistakes) {
  struct Case {
    std::vector<std::string> args;
    Action action;
    bool keyboard;
    std::string notes;
    std::string error;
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
       "options '--export-ics' and '--import-ics' cannot be used together"},
      {{"--export-ics", "a", "b"}, Action::BadUse, false, "", "unexpected argument 'b'"},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const auto& a : c.args) name += a + " ";
    CommandLine got = parse(c.args);
    EXPECT_EQ(got.action, c.action) << name;
    EXPECT_EQ(got.error, c.error) << name;
    if (c.action == Action::BadUse) continue;
    EXPECT_EQ(got.keyboard, c.keyboard) << name;
    EXPECT_EQ(got.notesFile, c.notes) << name;
    EXPECT_EQ(got.icsFile, c.ics) << name;
  }
}

// --vdir DIR, else DAYLO_VDIR: made absolute from the directory the program was
// started in, without a trailing slash.
TEST(CommandLine, TheVdirFromTheOptionOrTheEnvironment) {
  struct Case {
    std::vector<std::string> args;
    const char* environment;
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
  };
  for (const Case& c : cases) {
    std::string name;
    for (const auto& a : c.args) name += a + " ";
    name += c.environment ? std::string("DAYLO_VDIR=") + c.environment : "";
    CommandLine got = parse(c.args, c.environment);
    EXPECT_EQ(got.error, c.error) << name;
    EXPECT_EQ(got.vdir, c.vdir) << name;
  }
}

TEST(CommandLine, UsageNamesEveryOption) {
  for (const char* option : {"--keyboard", "--notes FILE", "--vdir DIR", "--help", "--version",
                             "--export-ics FILE|-", "--import-ics FILE|-"})
    EXPECT_NE(usageText().find(option), std::string::npos) << option;
  EXPECT_EQ(usageText().rfind("Usage: daylo ", 0), 0u);
  EXPECT_EQ(versionText(), "DAYLO 0.1\n");
}

}  // namespace
}  // namespace daylo::program
