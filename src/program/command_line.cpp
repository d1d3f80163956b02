/*
 * Turns the argument list into a CommandLine and builds the help and version texts.
 * parseCommandLine() collects what the options ask for during one getopt_long scan, then settles
 * which of them exclude each other and which single action results. Mistakes come back as a
 * CommandLine with action BadUse and an unknown current directory as Fail; parsing itself prints
 * nothing. The scan's state (optarg, optind, optopt) is global to the process and shared with the
 * helper that reads optional values, so two parses must not run at once. StandardOutput remembers
 * its first write error, which only finish() reports.
 */
#include "program/command_line.h"

#include <getopt.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "core/dates.h"
#include "core/errors.h"
#include "core/holiday_rules.h"
#include "core/note_search.h"
#include "program/settings.h"

namespace daylo::program {

namespace {

// Long options only; their values lie above every character, so that getopt's
// answer tells a long option from an unknown short one.
enum : int {
  kKeyboard = 256, kNotes, kHelp, kVersion, kMonth, kAgenda, kExportIcs, kImportIcs, kVdir, kSearch, kHolidays,
  kWeekStarts
};

// The null third column makes getopt_long return the last column, and the row of zeros ends the
// table. GNU getopt also accepts an unambiguous beginning of a name (--vd for --vdir), so a new
// option can make an abbreviation that works today ambiguous.
const option kOptions[] = {
    {"keyboard", no_argument, nullptr, kKeyboard},
    {"notes", required_argument, nullptr, kNotes},
    {"month", optional_argument, nullptr, kMonth},
    {"agenda", optional_argument, nullptr, kAgenda},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {"export-ics", required_argument, nullptr, kExportIcs},
    {"import-ics", required_argument, nullptr, kImportIcs},
    {"vdir", required_argument, nullptr, kVdir},
    {"holidays", required_argument, nullptr, kHolidays},
    {"week-starts", required_argument, nullptr, kWeekStarts},
    {"search", required_argument, nullptr, kSearch},
    {nullptr, 0, nullptr, 0},
};

// Gives messages the full name even when the option was typed abbreviated. The null test skips the
// closing row, from which no string could be built.
std::string longName(int value) {
  for (const option& o : kOptions)
    if (o.name != nullptr && o.val == value) return std::string("--") + o.name;
  return "?";
}

CommandLine badUse(std::string error) {
  CommandLine c;
  c.action = CommandLine::Action::BadUse;
  c.error = std::move(error);
  return c;
}

// The directory the program was started in, for a relative notes file: the
// program may later work elsewhere, the notes stay where they were named.
std::string currentDirectory() {
  std::vector<char> buf(256);
  // getcwd answers ERANGE when the path and its closing null do not fit, so the buffer doubles
  // (256, 512, 1024...) until they do. Another error gives an empty string, with the reason in
  // errno.
  for (;;) {
    if (::getcwd(buf.data(), buf.size()) != nullptr) return buf.data();
    if (errno != ERANGE) return {};
    buf.resize(buf.size() * 2);
  }
}

// A name made absolute from the directory the program was started in; nothing
// (with errno set) when that directory is unknown.
std::optional<std::string> absolute(const std::string& name) {
  // An empty name stays empty: it means that no --notes was given, and joining it to the directory
  // would name the directory itself.
  if (name.empty() || name[0] == '/') return name;
  std::string dir = currentDirectory();
  if (dir.empty()) return std::nullopt;
  // The root already is a slash: from / the name a.dat becomes /a.dat, from /home/u it becomes
  // /home/u/a.dat.
  return (dir == "/" ? "" : dir) + "/" + name;
}

// Reads the errno that getcwd left in absolute(), so it has to be called straight after that one
// fails.
CommandLine unknownDirectory(const std::string& what) {
  core::Error why = core::errorFromErrno(errno);
  CommandLine c;
  c.action = CommandLine::Action::Fail;
  c.error = what + " cannot be found again: the current directory is unknown (" + std::string(why.text()) + ")";
  return c;
}

// A whole number of 1 to `digits` decimal digits, nothing else.
std::optional<int> digitsValue(std::string_view text, std::size_t digits) {
  // The length limit also keeps the sum inside an int: callers allow at most 6 digits, so 999999
  // is the largest result. Leading zeros count, so 007 is refused where two digits are allowed.
  if (text.empty() || text.size() > digits) return std::nullopt;
  int value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    value = value * 10 + (ch - '0');
  }
  return value;
}

// True for -3, false for a lone dash and for -3d.
bool isNegativeNumber(std::string_view text) {
  return text.size() > 1 && text[0] == '-' &&
         text.find_first_not_of("0123456789", 1) == std::string_view::npos;
}

// The value of an option whose value may be left out: `--month=2026-12`, or the
// next argument when it is no option (`--month 2026-12`); null when there is none.
const char* optionalValue(int argc, char* const argv[]) {
  // getopt fills optarg only for the = form of an optional value. Taking the next argument must
  // also move optind on, or the scan would meet the value again as a stray argument.
  if (optarg != nullptr) return optarg;
  if (optind < argc && argv[optind][0] != '-') return argv[optind++];
  return nullptr;
}

// --month YYYY-MM: sets the month, or says what is wrong with it.
std::optional<std::string> readMonth(std::string_view text, CommandLine& c) {
  auto dash = text.find('-');
  // A dash at index 4 means at least 5 characters, so substr(5) cannot throw. 2026-12 gives 2026
  // and 12, and 2026-3 gives March, while 2026- and 2026-123 leave the month empty.
  std::optional<int> year = dash == 4 ? digitsValue(text.substr(0, 4), 4) : std::nullopt;
  std::optional<int> month = year ? digitsValue(text.substr(5), 2) : std::nullopt;
  if (!month)
    return "option '--month' takes a month as YYYY-MM, not '" + core::printable(text) + "'";
  // From here on the text is known to be digits and one dash, so the messages can quote it without
  // printable().
  if (*month < 1 || *month > 12)
    return "the month " + std::string(text) + " is out of range: MM must be from 01 to 12";
  if (*year < core::kFirstYear || *year > core::kLastYear)
    return "the month " + std::string(text) + " is outside the calendar (1753-01 to 2078-12)";
  c.year = *year;
  c.month = *month;
  return std::nullopt;
}

}  // namespace

CommandLine parseCommandLine(int argc, char* const argv[], const char* vdirFromEnvironment) {
  CommandLine c;
  bool help = false, version = false;
  std::string notes;
  bool notesGiven = false;
  // --month and --agenda: what goes to standard output instead of the calendar.
  CommandLine::Action report = CommandLine::Action::Run;
  bool reportAgenda = false;
  int icsOption = 0;  // --export-ics or --import-ics
  bool search = false;
  std::optional<std::string> vdir;
  opterr = 0;  // the messages are ours, with the bytes made printable
  optind = 0;  // a fresh scan (GNU), also when called again
  // The usual start has no arguments: the option scanner (and its code) is left alone.
  const bool scan = argc > 1;
  // The short option string is a lone colon: no single letter is an option, and a missing value
  // comes back as ':' instead of '?'. Unless POSIXLY_CORRECT is set, GNU getopt moves arguments
  // that are not options behind the rest, so the leftovers stand from optind on when the scan
  // ends.
  for (int opt; scan && (opt = ::getopt_long(argc, argv, ":", kOptions, nullptr)) != -1;) {
    switch (opt) {
      case kKeyboard:
        c.keyboard = true;
        break;
      case kNotes:
        notes = optarg;
        // Tells an empty --notes value, which is a mistake, from no --notes at all.
        notesGiven = true;
        break;
      case kHelp:
        help = true;
        break;
      case kVersion:
        version = true;
        break;
      case kVdir:
        if (vdir) return badUse("option '--vdir' is given twice; name one directory");
        vdir = optarg;
        if (vdir->empty()) return badUse("option '--vdir' needs a directory name");
        break;
      case kHolidays:
        // checkHolidays() answers with the reason for refusing the value, or an empty string when
        // it will do.
        if (std::string why = checkHolidays(optarg); !why.empty()) return badUse("option '--holidays': " + why);
        c.holidays = optarg;
        break;
      case kWeekStarts:
        c.weekStart = weekStartOf(optarg);
        if (c.weekStart == 0)
          return badUse("option '--week-starts' takes monday or sunday, not '" + core::printable(optarg) + "'");
        break;
      case kMonth:
        report = CommandLine::Action::Month;
        if (const char* value = optionalValue(argc, argv)) {
          if (auto wrong = readMonth(value, c)) return badUse(*wrong);
        } else {
          // Zeros stand for no month named; they also undo an earlier --month 2026-12 on the same
          // command line.
          c.year = c.month = 0;
        }
        break;
      case kAgenda:
        reportAgenda = true;
        c.days = 7;
        // A negative number after it is its value, out of range, not an option.
        if (optarg == nullptr && optind < argc && isNegativeNumber(argv[optind])) optarg = argv[optind++];
        if (const char* value = optionalValue(argc, argv)) {
          std::optional<int> days = digitsValue(value, 6);
          if (!days || *days < 1 || *days > kMaxAgendaDays)
            return badUse("option '--agenda' takes a number of days from 1 to " +
                          std::to_string(kMaxAgendaDays) + ", not '" + core::printable(value) + "'");
          c.days = *days;
        }
        break;
      case kSearch:
        search = true;
        c.words = optarg;
        break;
      case kExportIcs:
      case kImportIcs:
        // The same option given again is accepted, and its later file name replaces the earlier
        // one.
        if (icsOption != 0 && icsOption != opt)
          return badUse("options '--export-ics' and '--import-ics' exclude each other");
        icsOption = opt;
        c.icsFile = optarg;
        if (c.icsFile.empty()) return badUse("option '" + longName(opt) + "' needs a file name");
        break;
      case ':':
        if (optopt == kSearch) return badUse("option '--search' needs a word to find");
        if (optopt == kHolidays || optopt == kWeekStarts) return badUse("option '" + longName(optopt) + "' needs a value");
        return badUse("option '" + longName(optopt) + "' needs a " + (optopt == kVdir ? "directory" : "file") + " name");
      default:  // '?'
        // A table value in optopt here means a known option was given a value it does not take, as
        // in --help=x. A smaller positive value is the unknown letter itself. Zero is an unknown
        // or ambiguous long name, which getopt has already stepped past, hence optind - 1.
        if (optopt >= kKeyboard) return badUse("option '" + longName(optopt) + "' takes no value");
        if (optopt > 0) {
          char letter[] = {'-', static_cast<char>(optopt), '\0'};
          return badUse("unknown option '" + core::printable(letter) + "'");
        }
        return badUse("unknown option '" + core::printable(argv[optind - 1]) + "'");
    }
  }
  // The words of a search may come as several arguments: `--search passport number`.
  for (; search && optind < argc; ++optind) c.words += std::string(" ") + argv[optind];
  // Values of --month and --agenda were taken during the scan and the words of a search just
  // above, so what remains belongs to no option.
  if (scan && optind < argc) return badUse("unexpected argument '" + core::printable(argv[optind]) + "'");
  if (notesGiven && notes.empty()) return badUse("option '--notes' needs a file name");
  // The agenda has a flag of its own so that the clash with --month is seen in either order; one
  // shared variable would keep only the later option.
  if (reportAgenda) {
    if (report == CommandLine::Action::Month) return badUse("options '--month' and '--agenda' exclude each other");
    report = CommandLine::Action::Agenda;
  }
  if (icsOption != 0) {
    if (report != CommandLine::Action::Run)
      return badUse("options '" + longName(icsOption) + "' and '" +
                    (report == CommandLine::Action::Month ? "--month" : "--agenda") + "' exclude each other");
    report = icsOption == kExportIcs ? CommandLine::Action::ExportIcs : CommandLine::Action::ImportIcs;
  }
  if (search) {
    if (report != CommandLine::Action::Run) {
      const std::string other = report == CommandLine::Action::Month    ? "--month"
                                : report == CommandLine::Action::Agenda ? "--agenda"
                                                                        : longName(icsOption);
      return badUse("options '--search' and '" + other + "' exclude each other");
    }
    if (core::NoteSearch(c.words).empty()) return badUse("option '--search' needs a word to find");
    report = CommandLine::Action::Search;
  }
  // After the checks, so a mistake beside --help is still reported, but before the paths are
  // resolved, so help works where the current directory is unknown. Given both, help wins over
  // version.
  if (help) {
    c.action = CommandLine::Action::Help;
    return c;
  }
  if (version) {
    c.action = CommandLine::Action::Version;
    return c;
  }
  std::optional<std::string> notesPath = absolute(notes);
  if (!notesPath) return unknownDirectory("the notes file " + core::printable(notes));
  notes = std::move(*notesPath);
  // The option before the environment; an empty variable names no directory.
  if (!vdir && vdirFromEnvironment != nullptr && *vdirFromEnvironment != '\0') vdir = vdirFromEnvironment;
  // A relative name from the environment is resolved like one from the option. Trailing slashes
  // are dropped, /cal// becoming /cal, but the size test leaves / itself whole.
  if (vdir) {
    std::optional<std::string> dir = absolute(*vdir);
    if (!dir) return unknownDirectory("the vdir " + core::printable(*vdir));
    while (dir->size() > 1 && dir->back() == '/') dir->pop_back();
    c.vdir = std::move(*dir);
  }
  c.notesFile = std::move(notes);
  c.action = report;
  return c;
}

std::string usageText() {
  std::string keys;
  for (const SettingKey& k : settingKeys()) {
    std::string name = "  " + std::string(k.name);
    std::string help(k.help);
    // Indents the further lines of a help text to the column of the first. The step of 17 is the
    // line break plus its 16 blanks; without it the search would find the same break for ever.
    for (std::size_t at = 0; (at = help.find('\n', at)) != std::string::npos; at += 17) help.replace(at, 1, "\n" + std::string(16, ' '));
    // Pads to column 16: a key of 10 letters makes 12 with its two blanks and gets 4 more. From 16
    // on it gets a single blank, which also keeps the unsigned subtraction from wrapping round.
    keys += name + std::string(name.size() < 16 ? 16 - name.size() : 1, ' ') + help + "\n";
  }
  // The codes of the countries with built-in holidays, as many a line as fit.
  std::string countries, line;
  for (const core::HolidayCountry& c : core::holidayCountries()) {
    std::string code(c.code.size(), ' ');
    std::transform(c.code.begin(), c.code.end(), code.begin(),
                   [](char ch) { return static_cast<char>(std::tolower(static_cast<unsigned char>(ch))); });
    // With the indent of 16, no line passes 78 columns as long as the codes are short. Of
    // two-letter codes 21 fit: 20 take 59 characters, and 59 + 1 + 2 is exactly 62.
    if (line.size() + 1 + code.size() > 62) {
      countries += std::string(16, ' ') + line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + code;
  }
  // The loop writes a line only when the next code does not fit, so the last one is still pending
  // here.
  if (!line.empty()) countries += std::string(16, ' ') + line + "\n";
  return "Usage: daylo [--keyboard] [--notes FILE] [--vdir DIR] [--holidays WHICH]\n"
         "             [--week-starts monday|sunday]\n"
         "       daylo [--notes FILE] [--vdir DIR] [--holidays WHICH] [--week-starts DAY]\n"
         "             --month [YYYY-MM]\n"
         "       daylo [--notes FILE] [--vdir DIR] [--holidays WHICH] [--week-starts DAY]\n"
         "             --agenda [DAYS]\n"
         "       daylo --search WORDS [--notes FILE] [--vdir DIR]\n"
         "       daylo --export-ics FILE|- [--notes FILE] [--vdir DIR]\n"
         "       daylo --import-ics FILE|- [--notes FILE]\n"
         "       daylo --help | --version\n"
         "DAYLO, a desk calendar for the terminal.\n"
         "\n"
         "  --keyboard    keyboard mode, also where the terminal has a mouse: the arrow\n"
         "                keys move the white selection and Enter opens the day\n"
         "  --notes FILE  keep the notes in FILE instead of this copy's CAL.DAT\n"
         "  --vdir DIR    keep the notes mirrored in the directory DIR, one iCalendar\n"
         "                event per .ics file, for vdirsyncer to sync with a CalDAV\n"
         "                server (default: $DAYLO_VDIR when set); with --month,\n"
         "                --agenda, --search and --export-ics, the notes as the next start\n"
         "                would take them in from DIR, neither written\n"
         "  --holidays WHICH\n"
         "                the holidays shown: none, us, a country's code (below), with\n"
         "                a region (de-by, gb-sct, ca-qc), or an iCalendar file or vdir\n"
         "                directory of all-day events (default: the settings file, else\n"
         "                the locale's country, else us)\n" +
         countries +
         "  --week-starts monday|sunday\n"
         "                the first day of the week (default: the settings file, else\n"
         "                the locale, else sunday)\n"
         "  --month [YYYY-MM]\n"
         "                print the month (this month when none is given) as the month\n"
         "                view shows it, without its buttons, and end\n"
         "  --agenda [DAYS]\n"
         "                print the holidays and notes of today and the next DAYS-1 days\n"
         "                (7 days when none is given), one line each, and end\n"
         "  --search WORDS\n"
         "                print the notes that hold every one of the words, anywhere and\n"
         "                in any order (case and accents aside), in date order, and end;\n"
         "                status 0 when one was found, 1 when none, 2 for a mistake\n"
         "  --export-ics FILE\n"
         "                write every note to FILE (- for standard output) as one\n"
         "                iCalendar (RFC 5545) calendar, one VEVENT a note, and end\n"
         "  --import-ics FILE\n"
         "                add the events of the iCalendar file FILE (- for standard\n"
         "                input) to the notes, and end; a second import of the same\n"
         "                file adds nothing\n"
         "  --help        show this help and end\n"
         "  --version     show the version and end\n"
         "\n"
         "The settings file, $XDG_CONFIG_HOME/daylo/daylo.conf (~/.config/daylo/daylo.conf),\n"
         "holds lines of key = value ('#' starts a comment); the command line and the\n"
         "environment win over it. Its keys:\n" +
         keys;
}

std::string notesHelpText(const std::string& path, bool named, bool inDataHome) {
  // A file named with --notes decides the wording, whatever inDataHome says.
  std::string where = named        ? "the file named with --notes"
                      : inDataHome ? "$XDG_DATA_HOME/daylo/CAL.DAT, with ~/.local/share when\n"
                                     "XDG_DATA_HOME is unset or not absolute"
                                   : "CAL.DAT beside the program";
  return "\nThis copy keeps its notes in " + where + ":\n  " +
         (path.empty() ? std::string("(no home directory is known)") : core::printable(path)) + "\n";
}

// The project's version, given by the build.
std::string versionText() { return "DAYLO " DAYLO_VERSION "\n"; }

int printToStandardOutput(const std::string& text) {
  StandardOutput out;
  // The answer can be dropped, because the object keeps the failure and finish() turns it into the
  // exit status.
  out.put(text);
  return out.finish();
}

bool StandardOutput::put(std::string_view text) {
  // After a failure nothing more is written, so no later text follows a gap, and the first cause
  // is kept.
  if (why_ != 0) return false;
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && !std::ferror(stdout)) return true;
  // errno was cleared before the write, so a value found here is not left over from earlier. EIO
  // fills in when there is none, since why_ at 0 would mean success.
  why_ = errno != 0 ? errno : EIO;
  return false;
}

int StandardOutput::finish() {
  // The buffer goes out here, not at exit, so that a failure is still seen.
  errno = 0;
  // The flush runs even after a failed put(), but its error does not replace the earlier one.
  if (std::fflush(stdout) != 0 && why_ == 0) why_ = errno != 0 ? errno : EIO;
  // The stream's error flag stays set once raised, so this also catches a failed write to stdout
  // that did not go through put().
  if (why_ == 0 && std::ferror(stdout)) why_ = EIO;
  if (why_ == 0) return 0;
  std::fprintf(stderr, "daylo: standard output could not be written: %s\n",
               std::string(core::errorFromErrno(why_).text()).c_str());
  return kExitFailure;
}

}  // namespace daylo::program
