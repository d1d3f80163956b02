#include "vdir/mirror.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <map>
#include <set>
#include <system_error>
#include <unordered_map>

#include "ical/note_merger.h"

namespace daylo::vdir {

namespace {

constexpr std::size_t kTextAt = core::kKeyLength + 1;  // where a record's text begins

// Whether the notes file holds the record (more than key and flag).
bool written(std::string_view record) { return record.size() > kTextAt; }

NoteParts partsOf(std::string_view record) {
  return {std::string(record.substr(0, core::kKeyLength)), record[core::kKeyLength],
          std::string(record.substr(kTextAt))};
}

std::string recordOf(const NoteParts& n) { return n.key + n.flag + n.text; }

std::string withClash(std::string_view ours, std::string_view theirs) {
  std::string t(ours);
  t += "\r\n";
  t += kClashLine;
  t += "\r\n";
  t += theirs;
  return t;
}

constexpr int kFileNotFound = 53;

// Why a file that is there could not be read as an item.
std::string unreadReason(core::Error e) {
  if (e.number == core::kOutOfMemory) return "it is larger than " + std::to_string(kMaxItemSize >> 20) + " MiB";
  return "it cannot be read: " + std::string(e.text());
}

// An item's reading, a note with no text counting as none.
ItemReading readingOf(const ItemFormat& format, std::string_view bytes) {
  ItemReading r = format.read(bytes);
  if (r.ok && r.readOnly.empty() && r.note.text.empty()) {
    r.ok = false;
    r.reason = "it has no text";
  }
  return r;
}

}  // namespace

Mirror::Mirror(std::string dir, const ItemFormat& format) : dir_(std::move(dir)), format_(format) {}

std::string Mirror::claim() {
  if (std::string p = prepareDirectory(dir_); !p.empty()) return p;
  const std::string shown = core::printable(dir_);
  core::Result<core::NotesLock> lock = core::NotesLock::take(dir_ + "/" + std::string(kStateFileName));
  if (!lock) {
    if (lock.error().number == core::kFileAlreadyOpen)
      return "daylo: the vdir " + shown + " is in use by another copy of DAYLO\n";
    return "daylo: the vdir " + shown + " cannot be locked: " + std::string(lock.error().text()) + "\n";
  }
  lock_ = std::move(lock).value();
  // The usual start: the directory as DAYLO left it. Nothing is read before the
  // first screen; the first save looks at every file.
  if (lastRenamedWas(dir_, std::string(kStateFileName))) {
    later_ = true;
    return {};
  }
  // Not DAYLO's own vdir as it left it: it may be a directory of calendars.
  if (std::string p = collectionsIn(dir_); !p.empty()) return p;
  try {
    found_ = std::async(std::launch::async, look, dir_);
  } catch (const std::system_error&) {
    found_ = std::async(std::launch::deferred, look, dir_);  // no thread to be had
  }
  return {};
}

std::string Mirror::preview() {
  preview_ = true;
  return collectionsIn(dir_);
}

std::string Mirror::previewProblem() const {
  if (problems_.empty()) return {};
  return "daylo: the vdir " + core::printable(dir_) +
         " could not be read, so what it holds that the notes have not taken in yet is not shown\n";
}

Mirror::Found Mirror::look(const std::string& dir) {
  core::Result<FileStamp> before = stampOf(dir, ".");
  Found f{std::nullopt, {}, before, scanItems(dir)};
  // A state that cannot be read counts as none: everything there is taken in by
  // the rules of a first mirror, which lose nothing and add nothing twice.
  core::Result<ItemBytes> bytes = readItem(dir, std::string(kStateFileName), std::uint64_t{1} << 30);
  if (bytes) {
    f.state = parseState(bytes->bytes);
    if (f.state) f.stateBytes = std::move(bytes).value().bytes;
  }
  return f;
}

Mirror::Pairing Mirror::pair(const core::NoteStore& notes) const {
  Pairing p;
  p.groupOfNote.assign(static_cast<std::size_t>(notes.count()), -1);
  p.noteOfGroup.assign(state_.notes.size(), -1);
  std::vector<std::string> records;
  records.reserve(state_.notes.size());
  for (const MirroredNote& g : state_.notes) records.push_back(g.record());
  // First the notes as they were mirrored, then those changed since, by their day.
  std::unordered_map<std::string_view, std::deque<int>> byRecord;
  for (std::size_t g = 0; g < records.size(); ++g) byRecord[records[g]].push_back(static_cast<int>(g));
  for (int i = 0; i < notes.count(); ++i) {
    std::string_view r = notes.note(i).record;
    if (!written(r)) continue;
    auto it = byRecord.find(r);
    if (it == byRecord.end() || it->second.empty()) continue;
    int g = it->second.front();
    it->second.pop_front();
    p.groupOfNote[static_cast<std::size_t>(i)] = g;
    p.noteOfGroup[static_cast<std::size_t>(g)] = i;
  }
  // Then a note changed since by the note of its day (of its kind and display
  // flag first) that lost its own: never a read-only item's date, which is only
  // ever its exact record.
  auto byPrefix = [&](std::size_t length) {
    std::unordered_map<std::string_view, std::deque<int>> byKey;
    for (std::size_t g = 0; g < state_.notes.size(); ++g) {
      const MirroredNote& n = state_.notes[g];
      if (p.noteOfGroup[g] >= 0 || n.items.empty() || n.items[0].readOnly) continue;
      byKey[std::string_view(records[g]).substr(0, length)].push_back(static_cast<int>(g));
    }
    if (byKey.empty()) return;
    for (int i = 0; i < notes.count(); ++i) {
      std::string_view r = notes.note(i).record;
      if (!written(r) || p.groupOfNote[static_cast<std::size_t>(i)] >= 0) continue;
      auto it = byKey.find(r.substr(0, length));
      if (it == byKey.end() || it->second.empty()) continue;
      int g = it->second.front();
      it->second.pop_front();
      p.groupOfNote[static_cast<std::size_t>(i)] = g;
      p.noteOfGroup[static_cast<std::size_t>(g)] = i;
    }
  };
  byPrefix(kTextAt);
  byPrefix(core::kKeyLength);
  return p;
}

bool Mirror::readOnly(const core::NoteStore& notes, int entry) const {
  if (entry < 0 || entry >= notes.count()) return false;
  const MirrorState* state = &state_;
  if (later_) {
    // Not taken in yet (the first save does): the state as the file holds it.
    if (!peeked_) {
      peeked_ = true;
      if (core::Result<ItemBytes> b = readItem(dir_, std::string(kStateFileName), std::uint64_t{1} << 30))
        if (std::optional<MirrorState> st = parseState(b->bytes)) peek_ = std::move(*st);
    }
    state = &peek_;
  }
  std::string_view rec = notes.note(entry).record;
  for (const MirroredNote& g : state->notes)
    if (!g.items.empty() && g.items[0].readOnly && g.record() == rec) return true;
  return false;
}

// ---- start-up ----

bool Mirror::unchanged(const std::vector<DirEntry>& scan,
                       const std::unordered_map<std::string_view, std::size_t>& byName) const {
  std::vector<bool> known(scan.size());
  auto same = [&](const std::string& name, const FileStamp& stamp) {
    auto it = byName.find(name);
    if (it == byName.end() || scan[it->second].stamp != stamp) return false;
    known[it->second] = true;
    return true;
  };
  for (const MirroredNote& g : state_.notes)
    for (const MirroredItem& item : g.items)
      if (!same(item.name, item.stamp)) return false;
  for (const UnreadableItem& u : state_.unreadable)
    if (!same(u.name, u.stamp)) return false;
  // And no file the state does not know.
  return std::all_of(known.begin(), known.end(), [](bool k) { return k; });
}

void Mirror::takeIn(core::NoteStore& notes) {
  if (!notes.loadStatus().ok()) {
    off_ = true;
    problems_.push_back("daylo: the notes could not be read, so the vdir " + core::printable(dir_) +
                        " was left as it is\n");
    return;
  }
  if (later_) return;  // taken in at the first save
  if (preview_) {
    struct stat st {};
    if (::stat(dir_.c_str(), &st) != 0 && errno == ENOENT) return;  // made at the first start
  }
  absorb(notes, found_.valid() ? found_.get() : look(dir_));
}

void Mirror::splitJoined(core::NoteStore& notes) {
  // A state written when several items of a day made one note: each item becomes
  // a note of its own again. The note that held them all (as it was mirrored) is
  // replaced by the first item's; one changed since keeps its text, and the other
  // items come in beside it, so that nothing is lost.
  if (std::none_of(state_.notes.begin(), state_.notes.end(), [](const MirroredNote& g) { return g.items.size() > 1; }))
    return;
  std::unordered_map<std::string, std::deque<int>> byRecord;
  for (int i = 0; i < notes.count(); ++i) byRecord[std::string(notes.note(i).record)].push_back(i);
  std::vector<MirroredNote> next;
  for (MirroredNote& g : state_.notes) {
    std::erase_if(g.items, [](const MirroredItem& it) { return it.pending; });
    if (g.items.size() <= 1) {
      if (!g.items.empty()) next.push_back(std::move(g));
      continue;
    }
    std::optional<int> held;
    if (auto it = byRecord.find(g.record()); it != byRecord.end() && !it->second.empty()) {
      held = it->second.front();
      it->second.pop_front();
    }
    for (std::size_t k = 0; k < g.items.size(); ++k) {
      MirroredItem& item = g.items[k];
      std::string rec = item.key + item.flag + item.text;
      if (k == 0 && held) notes.setRecord(*held, rec);
      else if (k > 0) notes.appendRecord(rec);
      next.push_back({item.key, item.flag, {std::move(item)}});
    }
  }
  state_.notes = std::move(next);
}

void Mirror::absorb(core::NoteStore& notes, Found found) {
  if (!found.scan) {
    off_ = true;
    problem(".", "read", found.scan.error());
    return;
  }
  if (found.state) {
    state_ = std::move(*found.state);
    stateBytes_ = std::move(found.stateBytes);
  }
  if (!preview_) removeLeftoverTemporaries(dir_, found.scan->leftovers);
  sealable_ = found.dir.ok() && found.scan->leftovers.empty();
  if (found.dir) scanned_ = *found.dir;
  splitJoined(notes);
  const std::vector<DirEntry>& scan = found.scan->items;
  std::unordered_map<std::string_view, std::size_t> byName;
  byName.reserve(scan.size());
  for (std::size_t s = 0; s < scan.size(); ++s) byName[scan[s].name] = s;
  if (unchanged(scan, byName)) return;  // the usual start: nothing to take in
  std::vector<bool> seen(scan.size());

  // The table as it becomes: changed records, removed entries, records added.
  const auto count = static_cast<std::size_t>(notes.count());
  std::map<std::size_t, std::string> changed;
  std::set<std::size_t> removed;
  std::vector<std::string> added;
  auto current = [&](std::size_t i) -> std::string {
    if (i >= count) return added[i - count];
    auto it = changed.find(i);
    return it != changed.end() ? it->second : std::string(notes.note(static_cast<int>(i)).record);
  };
  auto setCurrent = [&](std::size_t i, std::string r) {
    if (i >= count) added[i - count] = std::move(r);
    else changed[i] = std::move(r);
  };

  std::vector<MirroredNote> groups = state_.notes;
  Pairing p = pair(notes);
  std::vector<int> groupOfNote = p.groupOfNote;
  // Whether each note changed in DAYLO since the last mirror (or was deleted).
  std::vector<bool> dirty(groups.size());
  for (std::size_t g = 0; g < groups.size(); ++g) {
    int i = p.noteOfGroup[g];
    dirty[g] = i < 0 || notes.note(i).record != groups[g].record();
  }

  // An item the state does not know becomes a note of its own, or, when a note of
  // the table that has no item yet is the same (its day, its kind and display flag
  // and its exact text), that note's item: what a first mirror, one without its
  // state file, or one after a run killed before it wrote the state finds. Each
  // note is taken once; nothing is ever joined.
  std::unordered_map<std::string, std::vector<std::size_t>> unpaired;  // by key and flag
  bool indexed = false;
  std::unordered_map<std::size_t, std::string> canonical;
  auto sameText = [&](std::size_t i, const std::string& rec, const std::string& text) {
    std::string_view mine = std::string_view(rec).substr(kTextAt);
    if (mine == text) return true;
    // As the note comes back from an item written for it (the screen's characters
    // for bytes that are no UTF-8, CR LF line breaks).
    auto it = canonical.find(i);
    if (it == canonical.end()) {
      NoteParts n = partsOf(rec);
      ItemReading back = format_.read(format_.create(n, "daylo-match"));
      it = canonical.emplace(i, back.ok ? back.note.text : std::string(mine)).first;
    }
    return it->second == text;
  };
  auto attach = [&](MirroredItem item) {
    if (!indexed) {
      for (std::size_t i = 0; i < count; ++i) {
        std::string_view r = notes.note(static_cast<int>(i)).record;
        if (written(r) && groupOfNote[i] < 0) unpaired[std::string(r.substr(0, kTextAt))].push_back(i);
      }
      indexed = true;
    }
    if (auto it = unpaired.find(item.key + item.flag); it != unpaired.end()) {
      std::vector<std::size_t>& candidates = it->second;
      for (std::size_t c = 0; c < candidates.size(); ++c) {
        std::size_t i = candidates[c];
        if (removed.count(i) || groupOfNote[i] >= 0) continue;
        if (!sameText(i, current(i), item.text)) continue;
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(c));
        MirroredNote g{item.key, item.flag, {}};
        // The state remembers the note's own record, so that it is not written again.
        std::string rec = current(i);
        g.key = rec.substr(0, core::kKeyLength);
        g.flag = rec[core::kKeyLength];
        item.key = g.key;
        item.flag = g.flag;
        item.text = rec.substr(kTextAt);
        g.items.push_back(std::move(item));
        groupOfNote[i] = static_cast<int>(groups.size());
        groups.push_back(std::move(g));
        dirty.push_back(false);
        return;
      }
    }
    added.push_back(item.key + item.flag + item.text);
    groupOfNote.push_back(static_cast<int>(groups.size()));
    groups.push_back({item.key, item.flag, {std::move(item)}});
    dirty.push_back(false);
  };

  // Items of the state against the directory.
  struct Ref {
    std::size_t g, k;
  };
  std::vector<Ref> gone;
  std::vector<std::pair<Ref, std::size_t>> changedItems;  // and where they are in the scan
  std::vector<std::size_t> readAgain;  // read-only files that changed: their dates come anew
  for (std::size_t g = 0; g < groups.size(); ++g) {
    for (std::size_t k = 0; k < groups[g].items.size(); ++k) {
      const MirroredItem& item = groups[g].items[k];
      auto it = byName.find(item.name);
      if (it == byName.end()) {
        gone.push_back({g, k});
        continue;
      }
      seen[it->second] = true;
      if (scan[it->second].stamp == item.stamp) continue;
      if (!item.readOnly) {
        changedItems.push_back({{g, k}, it->second});
        continue;
      }
      gone.push_back({g, k});
      readAgain.push_back(it->second);
    }
  }
  for (std::size_t s : readAgain) seen[s] = false;
  std::vector<UnreadableItem> unreadable;
  for (const UnreadableItem& u : state_.unreadable) {
    auto it = byName.find(u.name);
    if (it == byName.end() || scan[it->second].stamp != u.stamp) continue;  // gone, or to be read again
    seen[it->second] = true;
    unreadable.push_back(u);
  }
  // A file renamed by another tool keeps its inode, size and mtime.
  if (!gone.empty()) {
    std::unordered_map<std::uint64_t, std::size_t> goneByInode;
    for (std::size_t n = 0; n < gone.size(); ++n)
      if (!groups[gone[n].g].items[gone[n].k].readOnly) goneByInode[groups[gone[n].g].items[gone[n].k].stamp.inode] = n;
    for (std::size_t s = 0; s < scan.size(); ++s) {
      if (seen[s]) continue;
      auto it = goneByInode.find(scan[s].stamp.inode);
      if (it == goneByInode.end()) continue;
      Ref r = gone[it->second];
      if (r.g == SIZE_MAX) continue;
      MirroredItem& item = groups[r.g].items[r.k];
      if (item.stamp != scan[s].stamp || item.name.empty()) continue;
      item.name = scan[s].name;
      seen[s] = true;
      gone[it->second] = {SIZE_MAX, 0};
    }
    std::erase_if(gone, [](const Ref& r) { return r.g == SIZE_MAX; });
  }

  // What the changed and the new files say.
  struct Read {
    Ref ref;  // g = SIZE_MAX: a new file
    std::size_t s;
    FileStamp stamp;  // of the file as it was read
    ItemReading reading;
  };
  std::vector<Read> reads;
  std::vector<MirroredItem> toAttach;
  auto readFile = [&](std::size_t s, Ref ref) {
    core::Result<ItemBytes> b = readItem(dir_, scan[s].name);
    if (!b && b.error().number == kFileNotFound) return;  // gone meanwhile: seen at the next start
    ItemReading r;
    if (b) r = readingOf(format_, b->bytes);
    else r.reason = unreadReason(b.error());
    if (!b) b = ItemBytes{{}, scan[s].stamp};
    if (!r.ok) {
      unreadable.push_back({scan[s].name, b->stamp, r.reason});
      if (ref.g != SIZE_MAX) groups[ref.g].items[ref.k].name.clear();  // its note stays as it is
      return;
    }
    if (!r.readOnly.empty()) {
      if (ref.g != SIZE_MAX) gone.push_back(ref);  // no longer one note: its dates come anew
      for (NoteParts& n : r.readOnly)
        toAttach.push_back({scan[s].name, r.uid, b->stamp, std::move(n.key), n.flag, std::move(n.text), false, true});
      return;
    }
    reads.push_back({ref, s, b->stamp, std::move(r)});
  };
  for (auto& [ref, s] : changedItems) readFile(s, ref);
  std::unordered_map<std::string, std::size_t> goneByUid;
  for (std::size_t n = 0; n < gone.size(); ++n)
    if (!groups[gone[n].g].items[gone[n].k].readOnly) goneByUid[groups[gone[n].g].items[gone[n].k].uid] = n;
  for (std::size_t s = 0; s < scan.size(); ++s) {
    if (seen[s]) continue;
    std::size_t before = reads.size();
    readFile(s, {SIZE_MAX, 0});
    if (reads.size() == before) continue;
    // Renamed and changed: the same UID under another name.
    auto it = goneByUid.find(reads.back().reading.uid);
    if (it != goneByUid.end() && gone[it->second].g != SIZE_MAX) {
      reads.back().ref = gone[it->second];
      groups[reads.back().ref.g].items[reads.back().ref.k].name = scan[s].name;
      gone[it->second].g = SIZE_MAX;
    }
  }
  std::erase_if(gone, [](const Ref& r) { return r.g == SIZE_MAX; });

  auto itemFrom = [&](const Read& r) {
    return MirroredItem{scan[r.s].name, r.reading.uid, r.stamp, r.reading.note.key, r.reading.note.flag,
                        r.reading.note.text};
  };
  // Changed items: the note takes the item's day, flag and text; a note changed
  // here as well keeps both texts.
  for (const Read& r : reads) {
    if (r.ref.g == SIZE_MAX) {
      toAttach.push_back(itemFrom(r));
      continue;
    }
    MirroredNote& group = groups[r.ref.g];
    MirroredItem& item = group.items[r.ref.k];
    const NoteParts& now = r.reading.note;
    int i = p.noteOfGroup[r.ref.g];
    if (i < 0) {  // deleted here, changed there: the change is kept
      item.name.clear();
      toAttach.push_back(itemFrom(r));
      continue;
    }
    auto e = static_cast<std::size_t>(i);
    if (!dirty[r.ref.g]) {
      group.key = now.key;
      group.flag = now.flag;
      setCurrent(e, recordOf(now));
    } else {
      std::string rec = current(e);
      std::string text = rec.substr(kTextAt);
      if (!ical::holdsText(text, now.text)) setCurrent(e, rec.substr(0, kTextAt) + withClash(text, now.text));
    }
    item = itemFrom(r);
  }
  // A removed item takes its note away, unless the note changed here.
  for (const Ref& r : gone) {
    int i = p.noteOfGroup[r.g];
    if (i >= 0 && !dirty[r.g]) removed.insert(static_cast<std::size_t>(i));
    groups[r.g].items[r.k].name.clear();
  }
  // New items in the order of their days, then of their names: every machine
  // that takes in the same items gives the notes of a day the same order.
  std::stable_sort(toAttach.begin(), toAttach.end(), [](const MirroredItem& a, const MirroredItem& b) {
    return core::keySerial(a.key) < core::keySerial(b.key);
  });
  for (MirroredItem& item : toAttach) attach(std::move(item));

  // Never more than a start loads: items that would make the notes file larger
  // leave the table and the directory as they are, for this run.
  std::uint64_t size = notes.serializedSize();
  auto fileSize = [](std::string_view r) -> std::uint64_t { return written(r) ? r.size() + 1 : 0; };
  for (auto& [i, rec] : changed)
    if (!removed.count(i)) size += fileSize(rec) - fileSize(notes.note(static_cast<int>(i)).record);
  for (const std::string& rec : added) size += fileSize(rec);
  for (std::size_t i : removed)
    if (i < count) size -= fileSize(notes.note(static_cast<int>(i)).record);
  if (size > core::kMaxNotesFileSize) {
    off_ = true;
    problems_.push_back("daylo: the items of the vdir " + core::printable(dir_) +
                        " would make the notes larger than the 256 MiB a start loads, so the vdir was "
                        "left as it is and the notes were kept as they were\n");
    return;
  }

  // The table takes it all; the state follows the table's order.
  for (auto& [i, rec] : changed)
    if (!removed.count(i)) notes.setRecord(static_cast<int>(i), rec);
  for (const std::string& rec : added) notes.appendRecord(rec);
  for (auto it = removed.rbegin(); it != removed.rend(); ++it) notes.eraseEntry(static_cast<int>(*it));

  MirrorState next;
  auto keep = [&](MirroredNote& g) {
    std::erase_if(g.items, [](const MirroredItem& it) { return it.name.empty() && !it.pending; });
    if (!g.items.empty()) next.notes.push_back(std::move(g));
  };
  std::vector<bool> placed(groups.size());
  for (std::size_t i = 0; i < groupOfNote.size(); ++i) {
    int g = groupOfNote[i];
    if (g < 0 || removed.count(i)) continue;
    placed[static_cast<std::size_t>(g)] = true;
    keep(groups[static_cast<std::size_t>(g)]);
  }
  // Notes deleted here: their items go at the next save (a read-only item's dates
  // stay in the state, so that they never come back).
  for (std::size_t g = 0; g < groups.size(); ++g)
    if (!placed[g] && (g >= p.noteOfGroup.size() || p.noteOfGroup[g] < 0)) keep(groups[g]);
  next.unreadable = std::move(unreadable);
  state_ = std::move(next);
}


// ---- saving ----

void Mirror::beforeSave(core::NoteStore& notes) {
  if (off_ || preview_) return;
  if (later_) {
    later_ = false;
    absorb(notes, look(dir_));
    if (off_) return;
  }
  pairing_ = pair(notes);
  pairedAt_ = notes.replacements();
  for (int i = 0; i < notes.count(); ++i) {
    int g = pairing_.groupOfNote[static_cast<std::size_t>(i)];
    if (g < 0) continue;
    MirroredNote& group = state_.notes[static_cast<std::size_t>(g)];
    std::string rec(notes.note(i).record);
    if (rec == group.record()) continue;
    // Changed here: was its item changed elsewhere while the program ran?
    for (MirroredItem& item : group.items) {
      if (item.pending || item.readOnly) continue;
      core::Result<FileStamp> st = stampOf(dir_, item.name);
      if (!st || *st == item.stamp) continue;  // unchanged, or gone (written again)
      core::Result<ItemBytes> b = readItem(dir_, item.name);
      if (!b) continue;
      ItemReading r = readingOf(format_, b->bytes);
      if (!r.ok || !r.readOnly.empty()) {
        // Left for the next start, which reads it whole.
        if (!r.ok) state_.unreadable.push_back({item.name, b->stamp, r.reason});
        item.name.clear();
        continue;
      }
      std::string_view text = std::string_view(rec).substr(kTextAt);
      if (!ical::holdsText(text, r.note.text) && r.note.text != item.text) {
        rec = rec.substr(0, kTextAt) + withClash(text, r.note.text);
        notes.setRecord(i, rec);
      }
      item = {item.name, r.uid, b->stamp, r.note.key, r.note.flag, r.note.text};
    }
    std::erase_if(group.items, [](const MirroredItem& it) { return it.name.empty() && !it.pending; });
  }
}

void Mirror::afterSave(const core::NoteStore& notes, bool saved) {
  if (off_ || later_ || preview_) return;
  // A directory that went away, is no directory any more, or may no longer be
  // searched or written: nothing is written to it at this save, the state stays.
  stopped_ = false;
  if (core::Status usable = directoryUsable(dir_); !usable.ok()) {
    directoryFailed(usable.error());
    pairing_ = {};
    return;
  }
  // Whether the directory is still as the last look found it, but for DAYLO's own
  // writes that follow.
  core::Result<FileStamp> now = stampOf(dir_, ".");
  const bool clean = sealable_ && now && *now == scanned_;
  // The table was replaced by another program's file merged in: its entries are
  // other notes than those paired before, matched again note by note.
  if (pairing_.groupOfNote.size() != static_cast<std::size_t>(notes.count()) ||
      pairedAt_ != notes.replacements())
    pairing_ = pair(notes);
  // The names and UIDs a new item must not take.
  taken_.clear();
  for (const MirroredNote& g : state_.notes)
    for (const MirroredItem& it : g.items) {
      taken_.insert(it.name);
      taken_.insert(it.uid);
    }
  for (const UnreadableItem& u : state_.unreadable) taken_.insert(u.name);
  MirrorState next;
  std::vector<bool> placed(state_.notes.size());
  // The new items are written together after the others (a first mirror makes
  // one for every note): where each goes in `next`, and its bytes.
  std::vector<std::size_t> created;
  std::vector<std::string> createdBytes;
  for (int i = 0; i < notes.count(); ++i) {
    std::string_view rec = notes.note(i).record;
    if (!written(rec)) continue;
    int g = pairing_.groupOfNote[static_cast<std::size_t>(i)];
    MirroredNote group;
    if (g >= 0) {
      placed[static_cast<std::size_t>(g)] = true;
      group = std::move(state_.notes[static_cast<std::size_t>(g)]);
    } else {
      group = {std::string(rec.substr(0, core::kKeyLength)), rec[core::kKeyLength], {}};
    }
    bool pending = std::any_of(group.items.begin(), group.items.end(), [](const MirroredItem& it) { return it.pending; });
    if (!stopped_ && (pending || rec != group.record())) {
      NoteParts note = partsOf(rec);
      if (std::optional<std::string> bytes = newItem(note, group)) {
        created.push_back(next.notes.size());
        createdBytes.push_back(std::move(*bytes));
      } else {
        writeNote(note, group);
      }
    }
    if (!group.items.empty()) next.notes.push_back(std::move(group));
  }
  if (!created.empty()) {
    std::vector<std::pair<std::string, std::string_view>> files;
    files.reserve(created.size());
    for (std::size_t k = 0; k < created.size(); ++k) files.emplace_back(next.notes[created[k]].items[0].name, createdBytes[k]);
    // A few go one by one, as any item is written; many together.
    constexpr std::size_t kFewItems = 16;
    std::vector<core::Result<FileStamp>> w;
    if (files.size() < kFewItems) {
      for (const auto& [name, bytes] : files) w.push_back(vdir::writeItem(dir_, name, bytes, nullptr, true));
    } else {
      w = writeNewItems(dir_, files);
    }
    for (std::size_t k = 0; k < created.size(); ++k) {
      MirroredItem& item = next.notes[created[k]].items[0];
      if (!w[k]) {
        failed(item.name, "written", w[k].error());
        next.notes[created[k]].items.clear();  // made at the next save
        continue;
      }
      item.pending = false;
      item.stamp = *w[k];
    }
    std::erase_if(next.notes, [](const MirroredNote& g) { return g.items.empty(); });
  }
  // Deleted notes: their items go, unless changed elsewhere meanwhile (then the
  // next start takes them in again).
  for (std::size_t g = 0; g < state_.notes.size(); ++g) {
    if (placed[g]) continue;
    MirroredNote& group = state_.notes[g];
    if (!stopped_) std::erase_if(group.items, [&](const MirroredItem& it) { return !it.readOnly && removeIfUnchanged(it); });
    if (!group.items.empty()) next.notes.push_back(std::move(group));
  }
  next.unreadable = std::move(state_.unreadable);
  state_ = std::move(next);
  pairing_ = {};
  // The state file speaks for the notes file: written only when that holds the table.
  if (!saved || stopped_) return;
  // Written again, with the same bytes, where that tells the next start that the
  // directory is as DAYLO left it; when another program changed it since it was
  // looked at, the next start must look at it again.
  const std::string name(kStateFileName);
  std::string bytes = serializeState(state_);
  // A rename sets the file's ctime and the directory's mtime one after the other
  // (on ext4), and a clock tick between the two leaves them apart: then the write
  // is made again, a few times at most.
  for (int tries = 0; tries < 3 && (bytes != stateBytes_ || (clean && !lastRenamedWas(dir_, name))); ++tries) {
    core::Result<FileStamp> w = vdir::writeItem(dir_, name, bytes, &lock_);
    if (!w) {
      problem(name, "written", w.error());
      break;
    }
    stateBytes_ = bytes;
  }
  if (!clean) markTouched(dir_, name);
  sealable_ = clean;
  if (core::Result<FileStamp> after = stampOf(dir_, ".")) scanned_ = *after;
}

std::optional<std::string> Mirror::newItem(const NoteParts& note, MirroredNote& group) {
  std::vector<MirroredItem>& items = group.items;
  if (!items.empty() && (items[0].readOnly || !(items[0].name.empty() || items[0].pending))) return std::nullopt;
  group.key = note.key;
  group.flag = note.flag;
  if (stopped_) return std::nullopt;
  if (items.empty()) items.emplace_back();
  MirroredItem& item = items[0];
  std::optional<std::string> name = freeName(note, item.uid);
  if (!name) return std::nullopt;  // writeNote says why
  item.name = std::move(*name);
  item.key = note.key;
  item.flag = note.flag;
  item.text = note.text;
  return format_.create(note, item.uid);
}

void Mirror::writeNote(const NoteParts& note, MirroredNote& group) {
  std::vector<MirroredItem>& items = group.items;
  if (!items.empty() && items[0].readOnly) return;  // the other program's item stays as it is
  group.key = note.key;
  group.flag = note.flag;
  if (items.empty()) items.emplace_back();
  MirroredItem& item = items[0];
  bool ok = item.name.empty() || item.pending ? createItem(item, note) : writeItem(item, note);
  if (!ok && (item.name.empty() || item.pending)) items.clear();
}

bool Mirror::writeItem(MirroredItem& item, const NoteParts& note) {
  std::optional<std::string> bytes;
  if (core::Result<ItemBytes> old = readItem(dir_, item.name)) bytes = format_.update(old->bytes, note);
  if (!bytes) bytes = format_.create(note, item.uid);
  core::Result<FileStamp> w = vdir::writeItem(dir_, item.name, *bytes);
  if (!w) {
    failed(item.name, "written", w.error());
    return false;
  }
  item.stamp = *w;
  item.key = note.key;
  item.flag = note.flag;
  item.text = note.text;
  return true;
}

bool Mirror::createItem(MirroredItem& item, const NoteParts& note) {
  if (stopped_) return false;
  std::optional<std::string> name = freeName(note, item.uid);
  if (!name) return false;
  item.name = std::move(*name);
  core::Result<FileStamp> w = vdir::writeItem(dir_, item.name, format_.create(note, item.uid), nullptr, true);
  if (!w) {
    failed(item.name, "written", w.error());
    return false;
  }
  item.pending = false;
  item.stamp = *w;
  item.key = note.key;
  item.flag = note.flag;
  item.text = note.text;
  return true;
}

bool Mirror::removeIfUnchanged(const MirroredItem& item) {
  if (item.pending) return true;   // never written
  if (item.readOnly) return true;  // the file stays for the other dates it gives
  core::Result<FileStamp> st = stampOf(dir_, item.name);
  if (!st) return true;            // already gone
  if (*st != item.stamp) return true;  // changed elsewhere: left for the next start
  if (core::Status s = removeItem(dir_, item.name); !s.ok()) {
    failed(item.name, "removed", s.error());
    return false;
  }
  return true;
}

std::optional<std::string> Mirror::freeName(const NoteParts& note, std::string& uid) {
  constexpr int kTries = 1000;
  for (int n = 0; n < kTries; ++n) {
    uid = format_.newUid(note, n);
    std::string name = uid + ".ics";
    if (taken_.count(uid) || taken_.count(name)) continue;
    // Any file in the place counts, a dangling symbolic link too: a new item is
    // never written through a name another program put there.
    core::Result<bool> there = nameTaken(dir_, name);
    if (!there) {
      failed(name, "written", there.error());
      return std::nullopt;
    }
    if (*there) continue;  // a file of another client
    taken_.insert(uid);
    taken_.insert(name);
    return name;
  }
  failed(format_.newUid(note, 0) + ".ics", "written", core::Error{core::kFileExists});
  return std::nullopt;
}

void Mirror::failed(const std::string& name, const char* what, core::Error e) {
  // The directory itself failing stops this save's writing there at once.
  if (core::Status usable = directoryUsable(dir_); !usable.ok()) {
    stopped_ = true;
    directoryFailed(usable.error());
    return;
  }
  problem(name, what, e);
}

void Mirror::directoryFailed(core::Error e) {
  problems_.push_back("daylo: the vdir " + core::printable(dir_) + " could not be written to: " +
                      std::string(e.text()) + "; it was left as it was at this save\n");
}

void Mirror::problem(const std::string& name, const char* what, core::Error e) {
  problems_.push_back("daylo: " + core::printable(dir_ + "/" + name) + " could not be " + what + ": " +
                      std::string(e.text()) + "\n");
}

std::string Mirror::report() const {
  std::string out;
  for (const UnreadableItem& u : state_.unreadable)
    out += "daylo: " + core::printable(dir_ + "/" + u.name) + " was left as it is: " + core::printable(u.reason) + "\n";
  for (const std::string& p : problems_) out += p;
  return out;
}

}  // namespace daylo::vdir
