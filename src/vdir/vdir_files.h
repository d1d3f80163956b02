// The files of a vdir: a directory holding one iCalendar item per file, named
// <something>.ics, that sync tools (vdirsyncer) and other programs (khal,
// todoman) read and write beside DAYLO.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/notes_file.h"

namespace daylo::vdir {

// What tells that a file was changed, replaced or renamed since it was last
// seen: its size, its mtime in nanoseconds and its inode.
struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t mtimeNs = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileStamp&) const = default;
};

struct DirEntry {
  std::string name;
  FileStamp stamp;
};

// The items of the directory: regular files whose names end in ".ics" and do not
// begin with a dot, in the order of their names; and the files that writes killed
// before their rename left there (see removeLeftoverTemporaries). A large directory
// is looked at by a few threads at once: the stat of each file is most of the cost
// of a start on an unchanged vdir.
struct DirScan {
  std::vector<DirEntry> items;
  std::vector<std::string> leftovers;  // the files the temporaries stand for
};
core::Result<DirScan> scanItems(const std::string& dir);

// The stamp of dir/name; error 53 when it is not there.
core::Result<FileStamp> stampOf(const std::string& dir, const std::string& name);

// Whether dir/name is there, as any kind of file (a symbolic link, dangling or not,
// counts); an error when the directory cannot tell (not searchable, no directory).
core::Result<bool> nameTaken(const std::string& dir, const std::string& name);

// Why the directory cannot be written to now (gone, no directory any more, not
// searchable or writable), or ok.
core::Status directoryUsable(const std::string& dir);

// The longest path of a vdir: its items, their temporary files and its state file
// must fit the system's path length beside it.
inline constexpr std::size_t kMaxDirectoryPath = 4096 - 160;

// An item's bytes and the stamp of the file that was read.
struct ItemBytes {
  std::string bytes;
  FileStamp stamp;
};
// Reads dir/name whole. A file larger than `limit` is refused (error 7).
inline constexpr std::uint64_t kMaxItemSize = std::uint64_t{16} << 20;
core::Result<ItemBytes> readItem(const std::string& dir, const std::string& name,
                                 std::uint64_t limit = kMaxItemSize);

// Writes dir/name through a temporary file beside it whose name ends in ".tmp",
// fsync and rename (the notes file's writer): a failure or a kill leaves the old
// file or the new one, never a part. The stamp of the file written. Made private
// to the user (0600); a `fresh` item must not be there at all (nothing at its
// name is followed or replaced: error 58).
core::Result<FileStamp> writeItem(const std::string& dir, const std::string& name, std::string_view bytes,
                                  core::NotesLock* lock = nullptr, bool fresh = false);

// New items of the directory at once (each name and its bytes): as writeItem
// writes each, but made durable together (core::writeNewFiles), never over a file
// that is there meanwhile. The stamp of each file written, or why not, in order.
std::vector<core::Result<FileStamp>> writeNewItems(const std::string& dir,
                                                   const std::vector<std::pair<std::string, std::string_view>>& items);

// True when the last change to the directory's names was the rename that put
// dir/name in its place (the directory's mtime is that file's ctime): nothing was
// added, removed or renamed in the directory since that file was written.
bool lastRenamedWas(const std::string& dir, const std::string& name);
// Makes lastRenamedWas false for dir/name until it is written again (its ctime moves).
void markTouched(const std::string& dir, const std::string& name);

// Removes dir/name (a file already gone counts as removed).
core::Status removeItem(const std::string& dir, const std::string& name);

// Removes what writes killed before their rename left in the directory, for the
// files a scan named.
void removeLeftoverTemporaries(const std::string& dir, const std::vector<std::string>& leftovers);

// Makes the directory ready before the screen is taken: created with its parents
// (mode 0700) when missing; the line for standard error when it is not a
// directory or may not be written, else "".
std::string prepareDirectory(const std::string& dir);

// Whether `dir` is a directory of calendars rather than one calendar (khal's and
// vdirsyncer's usual layout with `collections` set): it holds no item and one
// directory or more. The line for standard error that names one of them to use
// with --vdir (one that holds items when there is such), else "".
std::string collectionsIn(const std::string& dir);

}  // namespace daylo::vdir
