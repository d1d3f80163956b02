// The note table as whole entries, for tests that check what the store holds: an
// entry's record with the date its key names, the plain rule of which notes belong
// to a day, and the table walked or indexed as copies of its entries.
#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

#include "core/notes.h"

namespace daylo::test {

struct NoteEntry {
  std::string record;                // key (5 chars) + flag + text, bytes as in the file
  int month = 0, day = 0, year = 0;  // from the key; all 0 when the key names no day

  // An entry whose month, day and year are read from the record's key.
  static NoteEntry fromRecord(std::string record);

  char flag() const;              // character 6, or '\0' when the record is shorter
  std::string_view text() const;  // from character 7 on (empty when shorter)
  bool shown() const;             // flag '*' or '@'
  bool yearly() const;            // flag '@' or '^'
};

// True when the note belongs to that day: yearly notes match their month and day
// in any year, all others only their exact date.
bool noteMatchesDay(const NoteEntry& e, int year, int month, int day);

// The entries in table order, as copies. A view of the store; it stays valid while
// the store lives.
class NoteTable {
 public:
  class iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = NoteEntry;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = NoteEntry;

    iterator() = default;
    NoteEntry operator*() const { return NoteTable(*s_)[i_]; }
    iterator& operator++() {
      ++i_;
      return *this;
    }
    iterator operator++(int) {
      iterator old = *this;
      ++i_;
      return old;
    }
    bool operator==(const iterator& o) const { return i_ == o.i_; }

   private:
    friend class NoteTable;
    iterator(const core::NoteStore* s, std::size_t i) : s_(s), i_(i) {}
    const core::NoteStore* s_ = nullptr;
    std::size_t i_ = 0;
  };

  explicit NoteTable(const core::NoteStore& s) : s_(&s) {}
  std::size_t size() const { return static_cast<std::size_t>(s_->count()); }
  bool empty() const { return size() == 0; }
  NoteEntry operator[](std::size_t i) const {
    return NoteEntry::fromRecord(std::string(s_->note(static_cast<int>(i)).record));
  }
  NoteEntry front() const { return (*this)[0]; }
  iterator begin() const { return {s_, 0}; }
  iterator end() const { return {s_, size()}; }

 private:
  const core::NoteStore* s_;
};

inline NoteTable entries(const core::NoteStore& s) { return NoteTable(s); }

}  // namespace daylo::test
