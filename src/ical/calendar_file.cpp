// Compiled for speed (-O2): an import of a large calendar goes through here.
#include "ical/calendar_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <barrier>
#include <system_error>
#include <thread>

#include "core/notes_file.h"
#include "ical/note_event.h"
#include "ical/note_merger.h"

namespace daylo::ical {

namespace {

std::string line(std::string_view what) { return "daylo: " + std::string(what) + "\n"; }

bool startsCaseBlind(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (asciiUpper(s[i]) != prefix[i]) return false;
  return true;
}

constexpr const char* kMostNotesText = "1,000,000";
static_assert(kMaxNotesPerImport == 1'000'000, "kMostNotesText says the bound");

std::string shown(const std::string& name) { return name == "-" ? "standard input" : core::printable(name); }

// `first(from, to)` for the items [0, count) cut into a few stretches, then
// `between()` once every stretch is done, then `second(from, to)` for the same
// stretches on the same threads. Each stretch has a thread of its own when there are
// enough items to be worth one: libical's reading and freeing of one item touch
// nothing of another's, they are most of an import's time, and a thread that frees
// what it read itself gives it back to its own heap. A thread that cannot be started
// leaves its stretch to this one.
template <typename First, typename Between, typename Second>
void inStretches(std::size_t count, First first, Between between, Second second) {
  constexpr std::size_t kItemsPerThread = 1000;
  constexpr std::size_t kMostThreads = 4;
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t parts = std::clamp<std::size_t>(count / kItemsPerThread, 1, std::min(cores, kMostThreads));
  auto from = [&](std::size_t part) { return count * part / parts; };
  std::barrier sync(static_cast<std::ptrdiff_t>(parts));
  auto helper = [&](std::size_t part) {
    first(from(part), from(part + 1));
    sync.arrive_and_wait();  // every stretch done
    sync.arrive_and_wait();  // `between` done
    second(from(part), from(part + 1));
  };
  std::vector<std::thread> helpers;
  std::size_t started = 1;
  for (; started < parts; ++started) {
    try {
      helpers.emplace_back(helper, started);
    } catch (const std::system_error&) {
      break;
    }
  }
  for (std::size_t part = started; part < parts; ++part) sync.arrive_and_drop();
  first(from(0), from(1));
  for (std::size_t part = started; part < parts; ++part) first(from(part), from(part + 1));
  sync.arrive_and_wait();
  between();
  sync.arrive_and_wait();
  second(from(0), from(1));
  for (std::size_t part = started; part < parts; ++part) second(from(part), from(part + 1));
  for (std::thread& t : helpers) t.join();
}

// What an item gives, with its name where a line of the report must name it.
struct ReadItem {
  ItemNotes got;
  std::string name;
  bool untaken = false;  // past the bound of an import's notes: its notes were not taken
};

// The notes of every item. Every item is read first: a moved occurrence of a
// recurring event is a component of its own, anywhere in the file, that its rule's
// item must know of; such a component's own notes are taken at once, and only one
// that gives notes takes its date out of its series. Each item is freed once its
// notes are taken. `leniencies` gets what was read leniently.
std::vector<ReadItem> notesOfItems(const std::vector<ItemText>& items, const TimeZones& zones, unsigned& leniencies) {
  std::vector<Component> parsed(items.size());
  std::vector<char> replaces(items.size());  // the item replaces an occurrence of a rule
  std::vector<unsigned> lenient(items.size());
  MovedOccurrences moved;
  std::vector<ReadItem> read(items.size());
  auto take = [&](std::size_t n) {
    ReadItem& r = read[n];
    r.got = notesOf(parsed[n].get(), moved, &zones);
    r.got.leniencies |= lenient[n];
    if (r.got.notes.empty() || !r.got.remarks.empty()) r.name = core::printable(itemName(parsed[n].get()));
  };
  auto readItems = [&](std::size_t from, std::size_t to) {
    for (std::size_t n = from; n < to; ++n) {
      parsed[n] = parseItem(items[n].text, &lenient[n]);
      replaces[n] = parsed[n] && replacesOccurrence(parsed[n].get());
      if (replaces[n]) take(n);
    }
  };
  auto findMoved = [&] {
    for (std::size_t n = 0; n < parsed.size(); ++n)
      if (replaces[n] && !read[n].got.notes.empty()) addMovedOccurrence(moved, parsed[n].get(), &zones);
  };
  auto takeNotes = [&](std::size_t from, std::size_t to) {
    // A stretch never holds more notes than one import takes: in file order, the
    // items of a stretch up to the bound come first in the whole file too.
    std::size_t taken = 0;
    for (std::size_t n = from; n < to; ++n) {
      if (taken > kMaxNotesPerImport) {
        read[n].untaken = true;
        parsed[n].reset();
        continue;
      }
      if (!parsed[n]) {
        read[n].got.skipped = "libical cannot read it";
        read[n].name = "an item";
        read[n].got.leniencies |= lenient[n];
        continue;
      }
      if (!replaces[n]) take(n);
      taken += read[n].got.notes.size();
      parsed[n].reset();
    }
  };
  inStretches(items.size(), readItems, findMoved, takeNotes);
  for (const ReadItem& r : read) leniencies |= r.got.leniencies;
  return read;
}

}  // namespace

std::string calendarOfNotes(const core::NoteStore& store, std::time_t now, std::string* warnings) {
  const std::string stamp = stampOf(now);
  UidSequence uids;
  std::string events;
  int unexported = 0;
  for (int i = 0; i < store.count(); ++i) {
    std::string_view record = store.note(i).record;
    std::optional<Note> note = noteOfRecord(record);
    if (!note) {
      // Records of 6 characters or less are never saved; any other names no day.
      if (record.size() > core::kKeyLength + 1) ++unexported;
      continue;
    }
    // A UID is drawn only for a record that names a day, so skipped records use none up.
    events += eventText(*note, uids.next(note->day), stamp);
  }
  // Unexported notes are a warning, not a failure: exportNotes passes its `err` here and leaves
  // the status at 0.
  if (unexported > 0 && warnings != nullptr)
    *warnings += line(std::to_string(unexported) +
                      (unexported == 1 ? " note names no day of 1753-2078 and was not exported"
                                       : " notes name no day of 1753-2078 and were not exported"));
  return calendarText(events);
}

RunOutcome exportNotes(const std::string& notesPath, const std::string& target, std::time_t now,
                       core::NotesMirror* mirror) {
  RunOutcome r;
  core::NoteStore store;
  store.load(notesPath);
  if (core::Status s = store.loadStatus(); !s.ok()) {
    r.status = 1;
    r.err = line(core::printable(notesPath) + ": " + std::string(s.error().text()));
    return r;
  }
  if (mirror) mirror->takeIn(store);
  // The notes themselves named as the export's file would be replaced by the calendar.
  struct stat notesStat {}, targetStat {};
  if (target != "-" && ::stat(notesPath.c_str(), &notesStat) == 0 && ::stat(target.c_str(), &targetStat) == 0 &&
      notesStat.st_dev == targetStat.st_dev && notesStat.st_ino == targetStat.st_ino) {
    r.status = 1;
    r.err = line(core::printable(target) + ": that is the notes file; it was left as it is");
    return r;
  }
  std::string text = calendarOfNotes(store, now, &r.err);
  if (target == "-") {
    r.out = std::move(text);
    return r;
  }
  // A pipe or a terminal (/dev/stdout, a named FIFO, /dev/tty) gets the calendar as
  // standard output does: written into, never replaced.
  if (::stat(target.c_str(), &targetStat) == 0 && (S_ISFIFO(targetStat.st_mode) || S_ISCHR(targetStat.st_mode))) {
    int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 || S_ISFIFO(targetStat.st_mode) || ::isatty(fd) != 0) {
      core::Status s = fd < 0 ? core::Status(core::errorFromErrno(errno)) : core::writeAll(fd, text);
      if (fd >= 0 && ::close(fd) != 0 && s.ok()) s = core::errorFromErrno(errno);
      if (!s.ok()) {
        r.status = 1;
        r.err += line(core::printable(target) + ": " + std::string(s.error().text()));
      }
      return r;
    }
    if (fd >= 0) ::close(fd);
  }
  if (core::Status s = core::writeWholeFile(target, text); !s.ok()) {
    r.status = 1;
    r.err += line(core::printable(target) + ": " + std::string(s.error().text()));
  }
  return r;
}

core::Result<std::string> readSource(const std::string& source) {
  int fd = source == "-" ? STDIN_FILENO : ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return core::errorFromErrno(errno, errno == ENOENT && source.find('/') != std::string::npos &&
                                                     ::access(source.substr(0, source.rfind('/') + 1).c_str(), F_OK) != 0);
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    if (fd != STDIN_FILENO) ::close(fd);
    return core::errorFromErrno(EISDIR);
  }
  std::string bytes;
  char buf[65536];
  core::Status failed;
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failed = core::errorFromErrno(errno);
      break;
    }
    if (n == 0) break;
    if (bytes.size() + static_cast<std::size_t>(n) > core::kMaxNotesFileSize) {
      failed = core::Error{core::kOutOfMemory};  // no calendar of notes is that big
      break;
    }
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  if (fd != STDIN_FILENO) ::close(fd);
  if (!failed.ok()) return failed.error();
  return bytes;
}

RunOutcome importNotes(const std::string& notesPath, const std::string& sourceName, std::string_view calendar,
                       bool notesNamed, bool directoryMayBeMade) {
  RunOutcome r;
  auto fail = [&](std::string what) {
    r.status = 1;
    r.err += line(what);
    return r;
  };
  // The same claim as a start: a running copy keeps its notes, and nothing is read
  // from a file that another copy may be about to replace.
  core::NotesClaim claim = core::claimNotes(notesPath, notesNamed, directoryMayBeMade);
  if (!claim.problem.empty()) {
    r.status = 1;
    r.err = claim.problem;
    return r;
  }
  if (std::string why = libicalProblem(); !why.empty()) return fail(why);
  // Lines ended by a CR alone (as old Mac programs wrote them) are lines too.
  std::string crLf;
  for (std::size_t cr = calendar.find('\r'); cr != std::string_view::npos; cr = calendar.find('\r', cr + 1))
    if (cr + 1 == calendar.size() || calendar[cr + 1] != '\n') {
      crLf = withCrLf(calendar);
      calendar = crLf;
      break;
    }
  const CalendarParts parts = calendarParts(calendar);
  const std::vector<ItemText>& items = parts.items;
  // A calendar without items is still a calendar; anything else without one is not.
  // Windows programs may begin a file of UTF-8 with a byte order mark.
  std::string_view body = calendar.starts_with("\xEF\xBB\xBF") ? calendar.substr(3) : calendar;
  std::size_t first = std::min(body.size(), body.find_first_not_of(" \t\r\n"));
  if (items.empty() && !startsCaseBlind(body.substr(first), "BEGIN:VCALENDAR"))
    return fail(shown(sourceName) + ": not an iCalendar file; nothing was imported");

  core::NoteStore store;
  store.load(notesPath);
  if (core::Status s = store.loadStatus(); !s.ok())
    return fail(core::printable(notesPath) + ": " + std::string(s.error().text()));
  std::vector<std::string> records;
  records.reserve(static_cast<std::size_t>(store.count()) + items.size());
  for (int i = 0; i < store.count(); ++i) records.emplace_back(store.note(i).record);
  NoteMerger merger(std::move(records));

  TimeZones zones;
  for (const ItemText& z : parts.zones) zones.addText(z.text);
  unsigned leniencies = 0;
  const std::vector<ReadItem> read = notesOfItems(items, zones, leniencies);

  int added = 0, present = 0, skipped = 0;
  bool failed = false;  // an item that could have given a note gave none
  bool changed = false;
  std::size_t made = 0;  // notes taken from the items so far
  for (std::size_t n = 0; n < items.size(); ++n) {
    const ItemNotes& got = read[n].got;
    auto where = [&] { return shown(sourceName) + ":" + std::to_string(items[n].line) + ": " + read[n].name; };
    made += got.notes.size();
    if (read[n].untaken || made > kMaxNotesPerImport) {
      r.status = 1;
      r.err += line(shown(sourceName) + ":" + std::to_string(items[n].line) + ": this item and the " +
                    std::to_string(items.size() - n - 1) + " items after it were not imported: one import "
                    "makes at most " + kMostNotesText + " notes; those before it were imported");
      break;
    }
    if (got.notes.empty()) {
      ++skipped;
      failed = failed || got.fault;
      r.err += line(where() + ": skipped: " + got.skipped);
      continue;
    }
    // Never a notes file that the next start refuses: this item and those after it
    // stay out when the notes could grow past what a start loads.
    std::uint64_t most = merger.fileSize();
    for (const Note& note : got.notes) most += NoteMerger::mostAdded(note);
    if (most > core::kMaxNotesFileSize) {
      r.status = 1;
      r.err += line(where() + " and the " + std::to_string(items.size() - n - 1) +
                    " items after it were not imported: the notes would be larger than the 256 MiB a "
                    "start loads; those before it were imported");
      break;
    }
    for (const std::string& remark : got.remarks) r.err += line(where() + ": " + remark);
    bool any = false;
    for (const Note& n : got.notes)
      if (merger.add(n) != NoteMerger::Outcome::Present) any = true;
    if (any) {
      ++added;
      changed = true;
    } else {
      ++present;
    }
  }
  if (changed) {
    core::Status s = directoryMayBeMade ? core::makeNotesDirectory(notesPath) : core::Status{};
    if (s.ok()) s = core::writeWholeFile(notesPath, merger.fileBytes(), &claim.lock, nullptr, core::NewFile::Private);
    if (!s.ok())
      return fail(core::printable(notesPath) + ": " + std::string(s.error().text()) + "; nothing was imported");
  }
  r.out = std::to_string(added) + " added, " + std::to_string(present) + " already present, " +
          std::to_string(skipped) + " skipped\n";
  for (const std::string& phrase : leniencyPhrases(leniencies))
    r.err += line(shown(sourceName) + ": read leniently: " + phrase);
  if (failed) r.status = 1;
  return r;
}

}  // namespace daylo::ical
