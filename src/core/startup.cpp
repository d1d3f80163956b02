#include "core/startup.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

namespace daylo::core {

std::string programDirOf(const std::string& path) {
  size_t slash = path.size() > 1 ? path.find_last_of('/') : std::string::npos;
  if (slash == std::string::npos || slash == 0) return {};
  return path.substr(0, slash);
}

std::string currentProgramPath() {
  std::vector<char> buf(PATH_MAX + 1);
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return {};
  return std::string(buf.data(), static_cast<size_t>(n));
}

std::string notesPathOf(const std::string& programPath, const std::string& notesFile) {
  return notesFile.empty() ? calDatPath(programDirOf(programPath)) : notesFile;
}

UserDirs currentUserDirs() {
  UserDirs dirs;
  if (const char* d = std::getenv("XDG_DATA_HOME")) dirs.dataHome = d;
  if (const char* h = std::getenv("HOME"); h != nullptr && h[0] == '/') {
    dirs.home = h;
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
    dirs.home = pw->pw_dir;
  }
  return dirs;
}

namespace {

// An absolute directory without its trailing slashes ("/" stays), or "".
std::string absoluteDirectory(std::string dir) {
  if (dir.empty() || dir[0] != '/') return {};
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

}  // namespace

NotesLocation notesLocation(NotesPlace place, const std::string& programPath,
                            const std::string& notesFile, const UserDirs& dirs) {
  if (!notesFile.empty() || place == NotesPlace::BesideProgram)
    return {notesPathOf(programPath, notesFile), false};
  std::string base = absoluteDirectory(dirs.dataHome);
  if (base.empty()) {
    std::string home = absoluteDirectory(dirs.home);
    if (home.empty()) return {};
    base = (home == "/" ? "" : home) + "/.local/share";
  }
  return {(base == "/" ? "" : base) + "/daylo/CAL.DAT", true};
}

void setUpCalendar(CalendarState& s, const Clock& clock) {
  // The tables: the note and holiday tables come empty with the state, the note
  // store with whatever allocation check it was given.
  s.monthLength = kMonthLength;
  // Today, as the clock gives it.
  Today t = today(clock);
  s.todayDay = t.known ? t.day : 0;
  // The holidays that fall on the same date every year.
  s.holidays.setFixed();
  // The month on display: a clock outside the range shows the nearest end.
  if (t.known) {
    s.curMonth = t.month;
    s.curYear = t.year;
  } else if (currentDateTime(clock) < kFirstSerial) {
    s.curMonth = 1;
    s.curYear = kFirstYear;
  } else {
    s.curMonth = 12;
    s.curYear = kLastYear;
  }
}

void loadNotes(CalendarState& s, const std::string& programPath, const std::string& notesPath,
               bool makeDirectory) {
  s.programDir = programDirOf(programPath);
  s.notesPath = notesPathOf(programPath, notesPath);
  s.notes.load(s.notesPath);
  s.notes.makeDirectoryAtSave(makeDirectory);
  // What changed in a mirror of the notes since the last run comes in before the
  // first drawing.
  if (NotesMirror* mirror = s.notes.mirror()) mirror->takeIn(s.notes);
}

}  // namespace daylo::core
