// The whole program under a stream of random input, from a seed: keys, typed bytes
// (escape sequences and broken UTF-8 among them), pastes, mouse presses, drags,
// releases and the wheel anywhere on and off the screen, Tab and Shift+Tab, time
// passing (today moves with it, across midnights), and now and then a terminal that
// goes away. The run is cut into sessions, each a program started on the notes the
// one before left, until the events are used up; every session changes the notes
// at least once.
//
// After every event: CurMonth and CurYear in range; at most one day cell white, with
// a mouse none until an arrow or Enter showed the keyboard selection, and from then
// on (without a mouse from the start) exactly one after a command moved the month
// view to another month. After every session: it ended with status 0 and nothing to say,
// CAL.DAT holds what the program's table serialises to (or, when the run changed
// nothing, what it held before), and that file loaded and saved again gives the
// same bytes. The file window sees only a tree of its own in the temporary
// directory, through a file system rooted there: the names typed to save under
// land in it too.
//
// Every other session mirrors the notes into a vdir, and now and then another
// program writes meanwhile: CAL.DAT rewritten with a note added, one dropped, or
// one dropped and another added (the count kept), and a new item of another
// client's put in the vdir. After such a session CAL.DAT still loads, a start takes
// in what the other client put there, and the start after it takes nothing in,
// reports nothing and changes neither file nor item: every note is one item.
//
// DAYLO_RANDOM_EVENTS sets the number of events (the test command runs a few
// thousand; `make random-input` a hundred thousand), DAYLO_RANDOM_SEED the seed. A
// failure names both, the session and the last events, so it can be replayed.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <cstdlib>
#include <deque>
#include <initializer_list>
#include <map>
#include <random>
#include <sstream>

#include "core/file_system.h"
#include "file_tree.h"
#include "month/month_fixture.h"
#include "program/program.h"
#include "support/headless_printer.h"
#include "vdir/ical_items.h"
#include "vdir/mirror.h"

namespace daylo::test {
namespace {

using namespace std::chrono;

long envNumber(const char* name, long fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  char* end = nullptr;
  long n = std::strtol(v, &end, 10);
  return end && *end == '\0' ? n : fallback;
}

// Today moves on with the backend's virtual time, a second of the clock for each
// virtual millisecond, so that a session crosses a few midnights.
class VirtualClock final : public core::Clock {
 public:
  VirtualClock(local_seconds start, tk::HeadlessBackend& backend) : start_(start), backend_(backend) {}
  local_seconds now() const override { return start_ + seconds{backend_.now().count()}; }

 private:
  local_seconds start_;
  tk::HeadlessBackend& backend_;
};

// "&Shell": the interpreter comes back at once.
class NoShell final : public core::CommandRunner {
 public:
  core::Status runInteractiveShell(const std::function<void()>&) override { return {}; }
};

local_seconds when(int y, int m, int d, int h = 0, int min = 0) {
  return at(std::chrono::year{y} / static_cast<unsigned>(m) / static_cast<unsigned>(d), h, min);
}

class Generator {
 public:
  explicit Generator(std::uint64_t seed) : rng_(seed) {}

  int number(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }
  template <typename T, std::size_t N>
  const T& pick(const T (&items)[N]) {
    return items[static_cast<std::size_t>(number(0, static_cast<int>(N) - 1))];
  }
  int pick(std::initializer_list<int> items) {
    return items.begin()[number(0, static_cast<int>(items.size()) - 1)];
  }
  char pickChar(std::string_view chars) {
    return chars[static_cast<std::size_t>(number(0, static_cast<int>(chars.size()) - 1))];
  }

  // Text as people type and paste it, with what they should not: invalid UTF-8,
  // 0xEE (the record end), control bytes, long runs.
  std::string text(int maxLength) {
    static const char* const pieces[] = {
        "Dentist", "3pm", " ", "  ", "\r\n", "\n", "\t", "é", "€", "日本", "🙂", "\xee",
        "\xee\x80\x80", "\xff", "\xc3", "\x1b", "\x7f", "\x01", "a", "Z", "0", "@", "^", "*",
        "&", "%s", "\\", "/", "..", "NOTES.TXT", "\xe2\x80\xae"};
    std::string out;
    int n = number(0, maxLength);
    while (static_cast<int>(out.size()) < n) out += pick(pieces);
    if (chance(0.02)) out += std::string(static_cast<std::size_t>(number(100, 3000)), 'x');
    return out;
  }

 private:
  std::mt19937_64 rng_;
};

// What one session's program is given, and what it was given to change.
struct Session {
  Session(const std::string& dir, local_seconds start, bool mouse, bool keyboardOption,
          const core::FileSystem& files, core::NotesMirror* mirror)
      : backend(mouse), app(backend), clock(start, backend),
        calendar(app, {.clock = clock,
                       // --keyboard: the terminal's mouse is never asked for.
                       .mouseReset = [mouse, keyboardOption] { return mouse && !keyboardOption ? -1 : 0; },
                       .programPath = dir + "/daylo",
                       .printer = &printer,
                       .commandRunner = &shell,
                       .fileSystem = &files,
                       .notesMirror = mirror}) {}

  tk::HeadlessBackend backend;
  tk::App app;
  VirtualClock clock;
  tk::HeadlessPrinter printer;
  NoShell shell;
  program::Program calendar;
};

class RandomInput {
 public:
  RandomInput(std::uint64_t seed, long events)
      : seed_(seed), budget_(events), gen_(seed), files_(tree_.root().string(), "/home/me", {"/", "/home"}) {
    // What the file window browses: text, a file too big, an empty one, one with
    // the end-of-file byte, a directory, a FIFO that must never be opened blocking.
    tree_.dir("/home/me/docs");
    tree_.dir("/tmp");
    tree_.file("/home/me/todo.txt", "milk\r\neggs\r\n");
    tree_.file("/home/me/letter.txt", std::string(1200, 'l'));
    tree_.file("/home/me/big.txt", std::string(30001, 'b'));
    tree_.file("/home/me/empty.txt", "");
    tree_.file("/home/me/FORMAT.COM", std::string("MZ\x1a\x00\xff", 5));
    tree_.file("/home/me/docs/caf\xc3\xa9 \xff.txt", "caf\xc3\xa9");
    tree_.fifo("/home/me/pipe");
  }

  void run() {
    // The first session starts on a damaged file now and then: garbage, bytes after
    // the last record, records too short to be written back.
    if (gen_.chance(0.5)) {
      std::string bytes;
      for (int i = gen_.number(0, 40); i > 0; --i) {
        bytes += gen_.chance(0.8) ? record(gen_.number(1990, 2010), gen_.number(1, 12),
                                           gen_.number(1, 28), gen_.pickChar("* @^?"), gen_.text(30))
                                  : gen_.text(8);
        bytes += core::kRecordEnd;
      }
      bytes += gen_.text(10);
      writeFile(calDatPath(), bytes);
    }
    while (used_ < budget_ && !::testing::Test::HasFatalFailure()) runSession();
    std::printf("%ld events in %d sessions (%d saved CAL.DAT), seed %llu; events by the window on top:",
                used_, sessions_, saves_, static_cast<unsigned long long>(seed_));
    for (const auto& [name, n] : onTop_) std::printf(" %s %ld", name.c_str(), n);
    std::printf("\n");
  }

 private:
  std::string calDatPath() const { return dir_.path + "/CAL.DAT"; }
  std::string vdirPath() const { return dir_.path + "/vdir"; }

  // Another program at work while the session runs: CAL.DAT written anew (a new
  // file renamed over it, as editors and sync tools do) with a note added, one
  // dropped, or one dropped and one added; or, with the vdir, a new item of another
  // client's.
  void anotherWriter() {
    if (mirror_ && gen_.chance(0.3)) {
      const std::string uid = "other-" + std::to_string(++othersMade_);
      const std::string date = std::to_string(gen_.number(1800, 2070) * 10000 + gen_.number(1, 12) * 100 +
                                              gen_.number(1, 28));
      const std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\nBEGIN:VEVENT\r\nUID:" + uid +
                               "\r\nDTSTAMP:20240101T000000Z\r\nDTSTART;VALUE=DATE:" + date + "\r\nSUMMARY:Meeting " +
                               uid + "\r\nATTENDEE:mailto:a@example.com\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
      writeFile(vdirPath() + "/" + uid + ".part", text);
      std::filesystem::rename(vdirPath() + "/" + uid + ".part", vdirPath() + "/" + uid + ".ics");
      note("another client's item " + uid);
      return;
    }
    core::NoteStore theirs;
    theirs.load(calDatPath());
    std::vector<std::string> records;
    for (int i = 0; i < theirs.count(); ++i)
      if (theirs.note(i).record.size() > core::kKeyLength + 1) records.emplace_back(theirs.note(i).record);
    const int action = records.empty() ? 0 : gen_.number(0, 2);
    if (action >= 1) records.erase(records.begin() + gen_.number(0, static_cast<int>(records.size()) - 1));
    if (action != 1 || records.empty())
      records.push_back(record(gen_.number(1800, 2070), gen_.number(1, 12), gen_.number(1, 28), gen_.pickChar("*@"),
                               "theirs " + std::to_string(used_)));
    std::string bytes;
    for (const std::string& r : records) bytes += r + core::kRecordEnd;
    writeFile(calDatPath() + ".other", bytes);
    std::filesystem::rename(calDatPath() + ".other", calDatPath());
    otherWrote_ = true;
    lastWritten_ = bytes;
    note(std::string("another program ") + (action == 0 ? "added" : action == 1 ? "dropped" : "replaced") +
         " a note of CAL.DAT");
  }

  // CAL.DAT and the vdir as the session left them: CAL.DAT loads; a start takes in
  // what another client put there meanwhile, and the start after it takes nothing
  // in, says nothing, and its quit changes neither: every note is one item.
  void checkMirrored() {
    auto itemsNow = [&] {
      std::map<std::string, std::string> out;
      for (const auto& e : std::filesystem::directory_iterator(vdirPath()))
        if (e.path().extension() == ".ics") out[e.path().filename().string()] = readFile(e.path().string());
      return out;
    };
    for (int run = 0; run < 2; ++run) {
      const std::string file = readFile(calDatPath());
      const auto items = itemsNow();
      core::NoteStore notes;
      notes.load(calDatPath());
      ASSERT_TRUE(notes.loadStatus().ok()) << where() << "CAL.DAT does not load";
      const std::string table = notes.serialize();
      vdir::Mirror fresh(vdirPath(), items_);
      ASSERT_EQ(fresh.claim(), "") << where();
      notes.mirrorTo(&fresh);
      fresh.takeIn(notes);
      ASSERT_EQ(core::quitSave(notes, calDatPath()), std::nullopt) << where();
      ASSERT_EQ(fresh.report(), "") << where();
      if (run == 0) continue;
      ASSERT_EQ(notes.serialize(), table) << where() << "a start on the mirrored notes took something in";
      ASSERT_EQ(readFile(calDatPath()), file) << where() << "a start on the mirrored notes changed CAL.DAT";
      ASSERT_EQ(itemsNow(), items) << where() << "a start on the mirrored notes changed the vdir";
      int notesWithText = 0;
      for (int i = 0; i < notes.count(); ++i) notesWithText += notes.note(i).record.size() > core::kKeyLength + 1;
      ASSERT_LE(items.size(), static_cast<std::size_t>(notesWithText)) << where() << "an item without its note";
    }
  }

  void runSession() {
    ++sessions_;
    bool mouse = gen_.chance(0.5);
    bool keyboardOption = mouse && gen_.chance(0.3);  // --keyboard: the mouse goes unreported
    mouse_ = mouse && !keyboardOption;
    // Today: anywhere in the calendar, at its two ends, or outside it.
    local_seconds start;
    switch (gen_.number(0, 9)) {
      case 0: start = at(1753y / January / 1d); break;
      case 1: start = at(2078y / December / 31d, 23, 58); break;
      case 2: start = when(gen_.pick({1600, 1700, 2100, 2500}), 3, 9); break;
      default:
        start = when(gen_.number(1753, 2078), gen_.number(1, 12), gen_.number(1, 28),
                     gen_.number(0, 23), gen_.number(0, 59));
    }
    const std::string before = readFile(calDatPath());
    otherWrote_ = false;
    lastWritten_ = before;
    std::optional<vdir::Mirror> mirror;
    if (sessions_ % 2 == 0) {
      mirror.emplace(vdirPath(), items_);
      ASSERT_EQ(mirror->claim(), "") << where();
    }
    mirror_ = mirror ? &*mirror : nullptr;
    Session s(dir_.path, start, mouse, keyboardOption, files_, mirror_);
    session_ = &s;
    lastEvents_.clear();
    started_ = false;
    keysShown_ = false;
    keysSent_ = false;
    bool changed = false;
    s.backend.onIdle = [&] {
      if (::testing::Test::HasFatalFailure()) return;  // ends the session: no more events
      checkAfterEvent();
      if (!changed) {
        // The one change every session makes: a note stored on some day.
        changed = true;
        auto day = core::dateFromParts(gen_.number(1753, 2078), gen_.number(1, 12), gen_.number(1, 28));
        std::string text = "n" + gen_.text(40);
        s.calendar.state().notes.store(*day, gen_.pickChar("* @^"), text, s.calendar.state().notesPath);
      }
      if (used_ >= budget_) {
        note("terminal gone (events used up)");
        s.backend.push(tk::Event::terminate());
        return;
      }
      remember();
      pushEvent();
      ++used_;
    };
    program::Ending end = s.calendar.run();
    session_ = nullptr;
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_EQ(end.status, 0) << where() << end.message;
    ASSERT_EQ(end.message, "") << where();

    const std::string after = readFile(calDatPath());
    const std::string table = s.calendar.state().notes.serialize();
    if (after != table) {
      // Saved nothing: the table is what the file held, which stays as it was (or
      // as the other program last wrote it).
      core::NoteStore loaded;
      loaded.parse(before);
      ASSERT_EQ(after, lastWritten_) << where() << "CAL.DAT is neither the table nor the old file";
      if (!otherWrote_) {
        ASSERT_EQ(table, loaded.serialize()) << where() << "the notes changed but were not saved";
      }
    }
    core::NoteStore again;
    again.load(calDatPath());
    ASSERT_TRUE(again.save(calDatPath()).ok()) << where();
    if (after == table) {
      ++saves_;
      ASSERT_EQ(readFile(calDatPath()), after) << where() << "load and save changed the file";
    }
    if (mirror) {
      ASSERT_EQ(mirror->report(), "") << where();
      mirror.reset();
      mirror_ = nullptr;
      ASSERT_NO_FATAL_FAILURE(checkMirrored());
    }
  }

  // Pushes one random event (a few for a drag).
  void pushEvent() {
    tk::HeadlessBackend& b = session_->backend;
    before_ = observe();
    lastKey_ = 0;
    int kind = gen_.number(0, 99);
    if (!mouse_ && kind >= 70 && kind < 90) kind = gen_.number(0, 69);  // no mouse reports
    if (kind < 30) {
      static const int codes[] = {tk::keys::Enter, tk::keys::Esc, tk::keys::Tab, tk::keys::Tab,
                                  tk::keys::Left, tk::keys::Right, tk::keys::Up, tk::keys::Down,
                                  tk::keys::Left, tk::keys::Right, tk::keys::Up, tk::keys::Down,
                                  tk::keys::PgUp, tk::keys::PgDn, tk::keys::PgUp, tk::keys::PgDn,
                                  tk::keys::Home, tk::keys::End, tk::keys::F1, tk::keys::Backspace,
                                  tk::keys::Delete, tk::keys::Insert, tk::keys::Space, tk::keys::F2};
      int code = gen_.pick(codes);
      // Esc quits from the month view: kept rare, so that sessions go deep.
      if (code == tk::keys::Esc && gen_.chance(0.7)) code = tk::keys::Tab;
      int shiftState = gen_.chance(0.25) ? gen_.number(1, 7) : 0;
      std::string text = code == tk::keys::Enter ? "\r" : code == tk::keys::Tab && shiftState == 0 ? "\t"
                         : code == tk::keys::Esc ? "\x1b" : code == tk::keys::Space ? " " : "";
      lastKey_ = code;
      if (code == tk::keys::Enter || code == tk::keys::Up || code == tk::keys::Down ||
          code == tk::keys::Left || code == tk::keys::Right)
        keysSent_ = true;
      note("key " + std::to_string(code) + " shift " + std::to_string(shiftState));
      b.pushKey(code, shiftState, text);
    } else if (kind < 42) {
      // Alt and a letter: the access keys of every window.
      char letter = "NBYPSHDECLUOFAX-+NBQ"[gen_.number(0, 19)];
      note(std::string("alt ") + letter);
      b.pushKey(letter >= 'A' ? letter : 0, tk::shift::Alt, letter >= 'A' ? "" : std::string(1, letter));
    } else if (kind < 55) {
      // Bytes as a terminal sends them: text, keys' escape sequences, broken ones.
      static const char* const sequences[] = {"\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D", "\x1b[5~",
                                              "\x1b[6~", "\x1bOP", "\x1b[Z", "\t", "\r", "\x7f",
                                              "\x1b[1;5C", "\x1b[", "\x1b[99999999999~", "\x1bO",
                                              "\x1b[<0;5;5M", "\x1b[M", "\x1b[200~", "\x1b[201~",
                                              "\x1bq", "\x1bn", "\x1b\x1b", "\x00", "\x03"};
      std::string bytes = gen_.chance(0.5) ? gen_.text(12) : std::string(gen_.pick(sequences));
      // Without a mouse the terminal backend drops mouse reports; this one does not.
      if (!mouse_ && bytes.starts_with("\x1b[M")) bytes = "\x1b[";
      if (!mouse_ && bytes.starts_with("\x1b[<")) bytes = "\x1b[Z";
      if (bytes.empty()) bytes = "x";
      note("bytes " + printable(bytes));
      keysSent_ = true;
      b.pushBytes(bytes);
    } else if (kind < 62 && gen_.chance(0.08)) {
      anotherWriter();
    } else if (kind < 62) {
      std::string text = gen_.text(80);
      note("paste " + printable(text.substr(0, 40)));
      b.pushPaste(text);
    } else if (kind < 70) {
      int ms = gen_.pick({1, 250, 600, 2100, 20000, 60000});
      note("time +" + std::to_string(ms) + " ms");
      b.advance(tk::Millis{ms});
      b.pushKey(0, 0, "");  // a key nothing uses, so that the loop runs the due timers
    } else if (kind < 90) {
      // Mouse: anywhere, also off the 80 x 25 screen (a larger terminal).
      auto x = [&] { return gen_.chance(0.9) ? gen_.number(0, 79) : gen_.number(-3, 90); };
      auto y = [&] { return gen_.chance(0.9) ? gen_.number(0, 24) : gen_.number(-3, 30); };
      int button = gen_.pick({1, 1, 1, 2, 4});
      int px = x(), py = y();
      switch (gen_.number(0, 5)) {
        case 0:
        case 1:
          note("click " + std::to_string(px) + "," + std::to_string(py));
          b.pushClick(px, py, button);
          break;
        case 2: {
          note("drag from " + std::to_string(px) + "," + std::to_string(py));
          b.pushMouse(tk::MouseEvent::Action::Press, px, py, button);
          for (int i = gen_.number(1, 4); i > 0; --i) b.pushMouse(tk::MouseEvent::Action::Move, x(), y(), button);
          b.pushMouse(tk::MouseEvent::Action::Release, x(), y(), button);
          break;
        }
        case 3:
          note("press " + std::to_string(px) + "," + std::to_string(py));
          b.pushMouse(tk::MouseEvent::Action::Press, px, py, button);
          break;
        case 4:
          note("release " + std::to_string(px) + "," + std::to_string(py));
          b.pushMouse(tk::MouseEvent::Action::Release, px, py, button);
          break;
        default:
          note("wheel " + std::to_string(px) + "," + std::to_string(py));
          b.pushMouse(gen_.chance(0.5) ? tk::MouseEvent::Action::WheelUp : tk::MouseEvent::Action::WheelDown,
                      px, py, 0);
      }
    } else if (kind < 99 || gen_.chance(0.8)) {
      static const int letters[] = {'A', 'Z', 'N', 'Q', '1', '0'};
      int code = gen_.pick(letters);
      note("letter " + std::string(1, static_cast<char>(code)));
      b.pushKey(code, 0, std::string(1, static_cast<char>(code >= 'A' ? code + 32 : code)));
    } else {
      note("terminal gone");
      b.push(tk::Event::terminate());
    }
  }

  // What the checks compare before and after an event.
  struct Observed {
    bool monthOnTop = false;
    int month = 0, year = 0;
    int white = 0;
    std::string cells;
  };

  Observed observe() {
    program::Program& p = session_->calendar;
    Observed o;
    o.month = p.state().curMonth;
    o.year = p.state().curYear;
    const tk::Form* top = session_->app.topForm();
    o.monthOnTop = top == &p.monthView().form();
    ++onTop_[top ? top->name() : "none"];
    // On top, the screen tells which cells are white; under another window, the
    // cells' own colours do.
    const tk::Screen& shown = session_->backend.shown();
    for (int i = 1; i <= 35; ++i) {
      tk::PictureBox& cell = p.monthView().cell(i);
      bool white = o.monthOnTop ? MonthFixture::cellBackground(shown, i) == tk::colors::White
                                : cell.shownOnScreen() && cell.backColor == tk::colors::White;
      o.white += white;
      if (white) o.cells += " " + std::to_string(i);
    }
    return o;
  }

  void checkAfterEvent() {
    const core::CalendarState& st = session_->calendar.state();
    ASSERT_TRUE(st.curMonth >= 1 && st.curMonth <= 12) << where() << "CurMonth " << st.curMonth;
    ASSERT_TRUE(st.curYear >= core::kFirstYear && st.curYear <= core::kLastYear)
        << where() << "CurYear " << st.curYear;
    if (!started_) {
      started_ = true;
      before_ = observe();
      return;
    }
    Observed now = observe();
    ASSERT_LE(now.white, 1) << where() << "white day cells:" << now.cells;
    if (mouse_ && !keysShown_) {
      if (now.white == 0) return;
      ASSERT_TRUE(keysSent_) << where() << "a white day cell with a mouse, not shown by a key";
      keysShown_ = true;
      return;
    }
    if (before_.monthOnTop && now.monthOnTop) {
      if (now.month != before_.month || now.year != before_.year) {
        ASSERT_EQ(now.white, 1) << where() << "white day cells after a change of month";
      }
      bool arrow = lastKey_ == tk::keys::Up || lastKey_ == tk::keys::Down ||
                   lastKey_ == tk::keys::Left || lastKey_ == tk::keys::Right;
      if (arrow && before_.white == 1) {
        ASSERT_EQ(now.white, 1) << where() << "the selection was lost";
      }
    }
  }

  void note(std::string what) { pending_ = std::move(what); }
  void remember() {
    if (!pending_.empty()) lastEvents_.push_back(pending_);
    pending_.clear();
    if (lastEvents_.size() > 25) lastEvents_.pop_front();
  }

  std::string where() {
    std::ostringstream out;
    out << "DAYLO_RANDOM_SEED=" << seed_ << " DAYLO_RANDOM_EVENTS=" << budget_ << ", session "
        << sessions_ << (mouse_ ? " (mouse)" : " (keyboard)") << ", event " << used_
        << "; the last events:";
    for (const std::string& e : lastEvents_) out << "\n  " << e;
    if (!pending_.empty()) out << "\n  " << pending_;
    out << "\n";
    return out.str();
  }

  static std::string printable(std::string_view s) {
    std::string out;
    for (unsigned char c : s) {
      if (c >= 0x20 && c < 0x7F && c != '\\') {
        out += static_cast<char>(c);
      } else {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02x", c);
        out += buf;
      }
    }
    return out;
  }

  std::uint64_t seed_;
  long budget_;
  long used_ = 0;
  int sessions_ = 0;
  int saves_ = 0;
  Generator gen_;
  TempDir dir_;
  FileTree tree_;
  tk::RootedFileSystem files_;
  Session* session_ = nullptr;
  vdir::IcalItems items_{[] { return std::time_t{1800000000}; }};
  core::NotesMirror* mirror_ = nullptr;
  int othersMade_ = 0;          // items another client put in the vdir
  bool otherWrote_ = false;     // another program wrote CAL.DAT during this session
  std::string lastWritten_;     // what CAL.DAT held at the start or as another program last wrote it
  bool mouse_ = false;
  bool started_ = false;
  bool keysShown_ = false;  // with a mouse: the keys showed the selection
  bool keysSent_ = false;   // an arrow or Enter went in (as a key or as bytes)
  Observed before_;
  int lastKey_ = 0;
  std::string pending_;
  std::deque<std::string> lastEvents_;
  std::map<std::string, long> onTop_;
};

TEST(RandomInput, EveryWindowSurvivesASeededStreamOfEvents) {
  auto seed = static_cast<std::uint64_t>(envNumber("DAYLO_RANDOM_SEED", 20261101));
  long events = envNumber("DAYLO_RANDOM_EVENTS", 3000);
  RecordProperty("seed", std::to_string(seed));
  RandomInput(seed, events).run();
}

}  // namespace
}  // namespace daylo::test
