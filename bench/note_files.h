// Note files for the benchmarks: CAL.DAT contents of known sizes, made from a seed
// so that every run and every machine measures the same bytes. The same notes can
// be written as calcurse's appointment file, to load that calendar with as much.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace daylo::bench {

// What a generated file holds: `count` notes on days spread evenly over
// 1950-2049 (every key a five-digit serial), texts of words whose lengths average
// about `textBytes`; 1 in 100 notes yearly, 3 in 10 hidden, and in 1 in 10 some
// words on lines of their own (CR LF).
// `damagedBytes` > 0 makes instead a damaged file of that many bytes 0xEE.
struct NoteFileRecipe {
  std::string name;
  std::size_t count = 0;
  std::size_t textBytes = 0;
  std::size_t damagedBytes = 0;
  std::uint64_t seed = 13;
};

// The sizes the benchmarks measure: "empty", "10k", "100k" (about 1.8 MB),
// "damaged" (50 MiB of 0xEE) and "1M" (a million records, about 53 MB).
const std::vector<NoteFileRecipe>& noteFilePresets();
std::optional<NoteFileRecipe> noteFilePreset(std::string_view name);

// The CAL.DAT bytes: records back to back, each followed by 0xEE.
std::string calDatBytes(const NoteFileRecipe& recipe);

// The same notes as calcurse events ("MM/DD/YYYY [1] text", yearly ones with
// "{1Y}"), one line each; empty for a damaged file, which has no notes.
std::string calcurseApts(const NoteFileRecipe& recipe);

}  // namespace daylo::bench
