// The program's command line: read with getopt_long, before the terminal is touched.
//
//   daylo [--keyboard] [--notes FILE] [--vdir DIR] [--holidays WHICH] [--week-starts DAY]
//   daylo [--notes FILE] [--holidays WHICH] [--week-starts DAY] --month [YYYY-MM] | --agenda [DAYS]
//   daylo --search WORDS [--notes FILE]
//   daylo --export-ics FILE|- [--notes FILE]
//   daylo --import-ics FILE|- [--notes FILE]
//   daylo --help | --version
#pragma once

#include <string>
#include <string_view>

namespace daylo::program {

struct CommandLine {
  enum class Action {
    Run,
    Help,     // usage on standard output, status 0
    Version,  // status 0
    Month,    // the month `year`-`month` (this month when 0) on standard output
    Agenda,   // the holidays and notes of today and the next `days` - 1 days
    BadUse,   // `error` and the usage on standard error, status 2
    Fail,     // `error` on standard error, status 1
    ExportIcs,  // the notes as an iCalendar file (`icsFile`, "-" for standard output)
    ImportIcs,  // an iCalendar file (`icsFile`, "-" for standard input) into the notes
    Search,     // the notes that hold every word of `words` on standard output
  };
  Action action = Action::Run;
  bool keyboard = false;  // keyboard mode: mouse reporting never switched on
  std::string notesFile;  // the notes file, made absolute; "" for CAL.DAT beside the program
  std::string icsFile;    // ExportIcs, ImportIcs: the file as given
  std::string vdir;       // the vdir the notes are mirrored in, made absolute; "" for none
  std::string error;      // what was wrong (BadUse, Fail), printable
  std::string holidays;   // --holidays as given (checked), "" when not given
  int weekStart = 0;      // --week-starts: core::kSundayFirst or kMondayFirst, 0 when not given
  int year = 0, month = 0;  // --month YYYY-MM; 0 for this month
  int days = 7;             // --agenda DAYS, 1 or more
  std::string words;        // --search WORDS (the arguments after it joined by blanks)
};

// The most days --agenda takes: the calendar's whole range.
inline constexpr int kMaxAgendaDays = 119069;

inline constexpr int kExitFailure = 1;
inline constexpr int kExitBadUse = 2;
// --search, as grep: 0 with notes found, 1 with none, 2 when the search could not be
// done (a mistake on the command line, notes that cannot be read, no output).
inline constexpr int kSearchNoneFound = 1;
inline constexpr int kSearchFailed = 2;

// `vdirFromEnvironment`: the value of DAYLO_VDIR (nullptr when not set), taken
// when --vdir is not given.
CommandLine parseCommandLine(int argc, char* const argv[], const char* vdirFromEnvironment = nullptr);

std::string usageText();
std::string versionText();

// What --help adds: the notes file this copy uses, and why that one.
std::string notesHelpText(const std::string& path, bool named, bool inDataHome);

// Writes `text` (the usage, the version, a month, the coming days) to standard
// output and makes sure it got there: a write that failed (a full disk, a closed
// standard output) is said on standard error. The exit status: 0, or kExitFailure after a failure.
int printToStandardOutput(const std::string& text);

// Standard output written a part at a time, as a long text is made (--agenda):
// put() is false once a write failed; finish() makes sure the rest got there and
// gives printToStandardOutput's status, having said any failure on standard error.
class StandardOutput {
 public:
  bool put(std::string_view text);
  int finish();

 private:
  int why_ = 0;  // the error number of the first failed write
};

}  // namespace daylo::program
