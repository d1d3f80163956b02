// The program's command line: read with getopt_long, before the terminal is touched.
//
//   daylo [--keyboard] [--notes FILE]
//   daylo --help | --version
#pragma once

#include <string>

namespace daylo::program {

struct CommandLine {
  enum class Action {
    Run,
    Help,     // usage on standard output, status 0
    Version,  // status 0
    BadUse,   // `error` and the usage on standard error, status 2
    Fail,     // `error` on standard error, status 1
  };
  Action action = Action::Run;
  bool keyboard = false;  // keyboard mode: mouse reporting never switched on
  std::string notesFile;  // the notes file, made absolute; "" for CAL.DAT beside the program
  std::string error;      // what was wrong (BadUse, Fail), printable
};

inline constexpr int kExitFailure = 1;
inline constexpr int kExitBadUse = 2;

CommandLine parseCommandLine(int argc, char* const argv[]);

std::string usageText();
std::string versionText();

// Writes `text` (the usage or the version) to standard output and makes sure it
// got there: a write that failed (a full disk, a closed standard output) is said on
// standard error. The exit status: 0, or kExitFailure after a failure.
int printToStandardOutput(const std::string& text);

}  // namespace daylo::program
