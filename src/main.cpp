// DAYLO: reads the command line, claims the notes, then wires the real clock,
// terminal, mouse query, program directory, printer and shell together and runs the
// event loop; or prints a month or the coming days and ends.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "core/mouse_driver.h"
#include "core/notes_file.h"
#include "core/startup.h"
#include "platform/console_mouse.h"
#include "platform/cups_printer.h"
#include "platform/disk_file_system.h"
#include "platform/system_clock.h"
#include "platform/user_shell.h"
#include "program/calendar_commands.h"
#include "program/command_line.h"
#include "program/program.h"
#include "program/reports.h"
#include "program/settings.h"
#include "terminal/terminal_backend.h"
#include "toolkit/app.h"
#include "vdir/ical_items.h"
#include "vdir/mirror.h"

namespace {

using namespace daylo;

// Where this copy keeps its notes when none is named, chosen when it was built.
constexpr core::NotesPlace kNotesPlace =
    DAYLO_NOTES_IN_DATA_HOME ? core::NotesPlace::DataHome : core::NotesPlace::BesideProgram;

const char* environment(const char* name) { return std::getenv(name); }

// A file named in the settings file: "~/" from the home directory, a relative name
// from the settings file's directory.
std::string settingsFileName(const std::string& value, const std::string& settingsPath, const std::string& home) {
  if (value.rfind("~/", 0) == 0 && !home.empty()) return (home == "/" ? "" : home) + value.substr(1);
  if (value.empty() || value[0] == '/') return value;
  return settingsPath.substr(0, settingsPath.rfind('/') + 1) + value;
}

// What the command line leaves open, from the settings file, else the locale.
struct Choices {
  core::HolidayChoice holidays;
  int weekStart = core::kSundayFirst;
  std::string error;
};
Choices localChoices(const program::CommandLine& cl, const program::Settings& settings) {
  Choices c;
  const std::string timeLocale =
      program::localeName(environment("LC_ALL"), environment("LC_TIME"), environment("LANG"));
  std::string which = cl.holidays;
  if (which.empty())
    if (const program::Setting* s = settings.find("holidays"))
      which = s->value.find('/') != std::string::npos
                  ? settingsFileName(s->value, settings.path, core::currentUserDirs().home)
                  : s->value;
  if (which.empty()) {
    std::string territory = program::localeTerritory(timeLocale);
    which = !territory.empty() && core::findHolidayCountry(territory) ? territory : "us";
  }
  bool english = program::englishLanguage(
      program::localeName(environment("LC_ALL"), environment("LC_MESSAGES"), environment("LANG")));
  program::HolidayRead read = program::holidayChoice(which, english);
  c.holidays = std::move(read.choice);
  c.error = std::move(read.error);
  c.weekStart = cl.weekStart;
  if (c.weekStart == 0)
    if (const program::Setting* s = settings.find("week-starts")) c.weekStart = program::weekStartOf(s->value);
  if (c.weekStart == 0) c.weekStart = program::localeWeekStart(timeLocale);
  if (c.weekStart == 0) c.weekStart = core::kSundayFirst;
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  // Everything that can end the program before it starts is said before the terminal
  // is touched, so that it shows as a plain line.
  program::CommandLine cl = program::parseCommandLine(argc, argv, std::getenv("DAYLO_VDIR"));
  // The settings file: what the command line and the environment leave open. A
  // mistake in it ends the start here, as a mistake on the command line does.
  const std::string home = core::currentUserDirs().home;
  const program::SettingsRead settings =
      program::readSettings(program::settingsPath(std::getenv("XDG_CONFIG_HOME"), home));
  const bool runs = cl.action != program::CommandLine::Action::Help &&
                    cl.action != program::CommandLine::Action::Version &&
                    cl.action != program::CommandLine::Action::BadUse && cl.action != program::CommandLine::Action::Fail;
  if (runs && !settings.error.empty()) {
    std::fprintf(stderr, "daylo: %s\n", settings.error.c_str());
    return program::kExitBadUse;
  }
  if (const program::Setting* s = settings.settings.find("notes"); s && cl.notesFile.empty())
    cl.notesFile = settingsFileName(s->value, settings.settings.path, home);
  if (const program::Setting* s = settings.settings.find("vdir"); s && cl.vdir.empty())
    cl.vdir = settingsFileName(s->value, settings.settings.path, home);
  const std::string programPath = core::currentProgramPath();
  const core::NotesLocation notes =
      core::notesLocation(kNotesPlace, programPath, cl.notesFile, core::currentUserDirs());
  // The usage, and the file this copy keeps its notes in.
  const std::string help = program::usageText() +
                           program::notesHelpText(notes.path, !cl.notesFile.empty(),
                                                  kNotesPlace == core::NotesPlace::DataHome);
  switch (cl.action) {
    case program::CommandLine::Action::Help:
      return program::printToStandardOutput(help);
    case program::CommandLine::Action::Version:
      return program::printToStandardOutput(program::versionText());
    case program::CommandLine::Action::BadUse:
      std::fprintf(stderr, "daylo: %s\n%s", cl.error.c_str(), help.c_str());
      return program::kExitBadUse;
    case program::CommandLine::Action::Fail:
      std::fprintf(stderr, "daylo: %s\n", cl.error.c_str());
      return program::kExitFailure;
    case program::CommandLine::Action::Month:
    case program::CommandLine::Action::Agenda:
    case program::CommandLine::Action::ExportIcs:
    case program::CommandLine::Action::ImportIcs:
    case program::CommandLine::Action::Search:
    case program::CommandLine::Action::Run:
      break;
  }
  if (notes.path.empty()) {
    std::fputs("daylo: there is no place for the notes: neither XDG_DATA_HOME nor HOME names a "
               "directory (name a file with --notes FILE)\n", stderr);
    return cl.action == program::CommandLine::Action::Search ? program::kSearchFailed : program::kExitFailure;
  }
  Choices choices = runs ? localChoices(cl, settings.settings) : Choices{};
  if (!choices.error.empty()) {
    std::fprintf(stderr, "daylo: %s\n", choices.error.c_str());
    return program::kExitFailure;
  }
  platform::SystemClock clock;
  vdir::IcalItems icalItems([] { return std::time(nullptr); });
  std::optional<vdir::Mirror> mirror;
  if (!cl.vdir.empty()) mirror.emplace(cl.vdir, icalItems);
  // The month, the coming days, the search and the export read the notes as they are, without
  // the lock, with what the vdir holds that the next start would take in; they
  // write neither. Notes that cannot be read are said, and nothing is printed; a
  // vdir that cannot be read is said after the text.
  const bool reporting = cl.action == program::CommandLine::Action::Month ||
                         cl.action == program::CommandLine::Action::Agenda ||
                         cl.action == program::CommandLine::Action::Search ||
                         cl.action == program::CommandLine::Action::ExportIcs;
  if (reporting && mirror) {
    if (std::string problem = mirror->preview(); !problem.empty()) {
      std::fputs(problem.c_str(), stderr);
      return cl.action == program::CommandLine::Action::Search ? program::kSearchFailed : program::kExitFailure;
    }
  }
  auto withPreview = [&](int status) {
    if (!mirror) return status;
    std::string problem = mirror->previewProblem();
    if (problem.empty()) return status;
    std::fputs(problem.c_str(), stderr);
    return program::kExitFailure;
  };
  if (cl.action == program::CommandLine::Action::Month || cl.action == program::CommandLine::Action::Agenda) {
    program::Platform platform{clock, {}, programPath, notes.path};
    platform.notesMirror = mirror ? &*mirror : nullptr;
    platform.holidays = choices.holidays;
    platform.weekStart = choices.weekStart;
    const bool named = !cl.notesFile.empty();
    auto today = static_cast<core::Serial>(std::floor(core::currentDateTime(clock)));
    // The coming days go out as they are made: memory stays flat however many.
    program::StandardOutput out;
    program::Report report = cl.action == program::CommandLine::Action::Month
                                 ? program::monthReport(platform, named, cl.year, cl.month)
                                 : program::agendaReport(platform, named, today, cl.days,
                                                         [&](std::string_view lines) { return out.put(lines); });
    if (!report.problem.empty()) {
      std::fputs(report.problem.c_str(), stderr);
      return program::kExitFailure;
    }
    out.put(report.text);
    return withPreview(out.finish());
  }
  // The notes that hold some words, read as --agenda reads them (the vdir too); the
  // status as grep's.
  if (cl.action == program::CommandLine::Action::Search) {
    program::Platform platform{clock, {}, programPath, notes.path};
    platform.notesMirror = mirror ? &*mirror : nullptr;
    program::Report report = program::searchReport(platform, !cl.notesFile.empty(), cl.words);
    if (!report.problem.empty()) {
      std::fputs(report.problem.c_str(), stderr);
      return program::kSearchFailed;
    }
    int status = report.text.empty() ? program::kSearchNoneFound
                 : program::printToStandardOutput(report.text) == 0 ? 0
                                                                   : program::kSearchFailed;
    // A vdir that could not be read: the notes found may not be all there are.
    return withPreview(0) != 0 ? program::kSearchFailed : status;
  }
  // The notes out to an iCalendar file, or one into them (the import under the
  // lock, on the notes alone: the next start with the vdir mirrors it).
  if (cl.action == program::CommandLine::Action::ExportIcs)
    return withPreview(program::runCalendarCommand(cl, notes, mirror ? &*mirror : nullptr));
  if (cl.action == program::CommandLine::Action::ImportIcs) return program::runCalendarCommand(cl, notes);

  // A second copy on the same notes, a file far too big to be notes, or a --notes
  // that names no file for notes ends here.
  core::NotesClaim claim = core::claimNotes(notes.path, !cl.notesFile.empty(), notes.makeDirectory);
  if (!claim.problem.empty()) {
    std::fputs(claim.problem.c_str(), stderr);
    return program::kExitFailure;
  }
  // The vdir: made when missing, refused when it is no directory or may not be
  // written, locked against a second copy.
  if (mirror) {
    if (std::string problem = mirror->claim(); !problem.empty()) {
      std::fputs(problem.c_str(), stderr);
      return program::kExitFailure;
    }
  }

  program::Ending ending;
  std::string advice;
  {
    std::string why;
    auto opened = tk::TerminalBackend::open(
        {.mouse = !cl.keyboard, .consoleMouse = [] { return platform::gpmAnswers(); }}, &why);
    if (!opened) {
      std::fprintf(stderr, "daylo: %s\n", why.c_str());
      return program::kExitFailure;
    }
    tk::TerminalBackend& backend = **opened;
    tk::App app(backend);
    core::MouseDriver driver([&] { return backend.hasMouse(); });
    platform::CupsPrinter printer;  // libcups is loaded only when something is printed
    platform::UserShell shell;
    platform::DiskFileSystem disk;
    program::Program calendar(app, {clock, [&] { return driver.reset(); }, programPath,
                                    notes.path, &printer, &shell, &disk,
                                    notes.makeDirectory, mirror ? &*mirror : nullptr,
                                    std::move(choices.holidays), choices.weekStart});
    calendar.holdNotesLock(std::move(claim.lock));
    ending = calendar.run();
    advice = backend.advice();
  }  // the terminal is restored here, before anything is printed
  std::fputs(advice.c_str(), stderr);
  if (!ending.message.empty()) std::fputs(ending.message.c_str(), stderr);
  // The vdir's items that were left unread, named once the screen is the shell's again.
  if (mirror) std::fputs(mirror->report().c_str(), stderr);
  return ending.status;
}
