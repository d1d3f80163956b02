#include "core/startup.h"

#include <unistd.h>

#include <climits>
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

void startUp(CalendarState& s, const StartupEnv& env, MainWindow& window) {
  // The tables: the note and holiday tables come empty with the state, the note
  // store with whatever allocation check it was given.
  s.monthLength = kMonthLength;
  // Today, as the clock gives it.
  Today t = today(env.clock);
  s.todayDay = t.known ? t.day : 0;
  // The holidays that fall on the same date every year.
  s.holidays.setFixed();
  // The month on display: a clock outside the range shows the nearest end.
  if (t.known) {
    s.curMonth = t.month;
    s.curYear = t.year;
  } else if (currentDateTime(env.clock) < kFirstSerial) {
    s.curMonth = 1;
    s.curYear = kFirstYear;
  } else {
    s.curMonth = 12;
    s.curYear = kLastYear;
  }
  // A blank screen, then whether a mouse answers.
  window.clearScreen();
  s.mousePresent = env.mouseReset && env.mouseReset() != 0;
  // The notes: beside the program unless the command line named a file.
  s.programDir = programDirOf(env.programPath);
  s.notesPath = notesPathOf(env.programPath, env.notesFile);
  s.notes.load(s.notesPath);
  // The month view covers the screen, over a black desktop.
  window.setBlankDesktop();
  window.maximize();
  // The title, the month's first weekday and length (its leap day included), and
  // the weekday header.
  window.printTitle();
  s.layOutMonth();
  window.printWeekdayHeader();
  // The day cells, the year's movable holidays, then the month drawn.
  window.createDayCells();
  s.holidays.compute(s.curYear);
  window.drawMonth();
  // A clock outside the range shows a month without today: the keyboard user then
  // needs the selection that a change of month would give.
  window.placeSelection();
}

}  // namespace daylo::core
