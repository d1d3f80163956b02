// Writes one of the benchmarks' note files:
//   make_note_file PRESET CAL.DAT [APTS]
// PRESET is empty, 10k, 100k, damaged or 1M; APTS, when given, gets the same notes
// in calcurse's appointment format.
#include <cstdio>
#include <string>

#include "note_files.h"

namespace {

bool writeFile(const char* path, const std::string& bytes) {
  std::FILE* f = std::fopen(path, "wb");
  if (f == nullptr) {
    std::perror(path);
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok) std::perror(path);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace daylo::bench;
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: make_note_file PRESET CAL.DAT [APTS]\n");
    return 2;
  }
  auto recipe = noteFilePreset(argv[1]);
  if (!recipe) {
    std::fprintf(stderr, "make_note_file: unknown preset %s (one of:", argv[1]);
    for (const auto& p : noteFilePresets()) std::fprintf(stderr, " %s", p.name.c_str());
    std::fprintf(stderr, ")\n");
    return 2;
  }
  if (!writeFile(argv[2], calDatBytes(*recipe))) return 1;
  if (argc == 4 && !writeFile(argv[3], calcurseApts(*recipe))) return 1;
  return 0;
}
