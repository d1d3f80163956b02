// The note store at the sizes of note_files.h: loading CAL.DAT from a file (what
// start-up does), and the save at quit after one change, alone and split into
// building the bytes and writing them (temporary file, fsync, rename).
//
// The files live in $DAYLO_BENCH_DIR (bench/run.sh points it into the build tree,
// on the disk the program would be on), else in the system's temporary directory.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

#include "core/notes.h"
#include "note_files.h"

namespace {

namespace fs = std::filesystem;
using namespace daylo;

// One directory for the run, removed at exit.
class BenchDir {
 public:
  BenchDir() {
    const char* base = std::getenv("DAYLO_BENCH_DIR");
    std::string pattern = (base && *base ? fs::path(base) : fs::temp_directory_path()) / "notes-bench-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~BenchDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

BenchDir& benchDir() {
  static BenchDir dir;
  return dir;
}

// The preset's bytes, made once per run.
const std::string& presetBytes(const std::string& name) {
  static std::map<std::string, std::string> made;
  auto it = made.find(name);
  if (it == made.end()) it = made.emplace(name, bench::calDatBytes(*bench::noteFilePreset(name))).first;
  return it->second;
}

// CAL.DAT of the preset in a directory of its own for each use (`use`), so that
// the saves never change the file the loads read.
std::string presetFile(const std::string& name, const char* use) {
  fs::path dir = benchDir().path() / (name + "-" + use);
  fs::create_directories(dir);
  std::string path = core::calDatPath(dir.string());
  if (!fs::exists(path)) std::ofstream(path, std::ios::binary) << presetBytes(name);
  return path;
}

void setBytes(benchmark::State& st, std::size_t bytes) {
  st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * bytes));
  st.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_Load(benchmark::State& st, const char* preset) {
  if (benchDir().path().empty()) return st.SkipWithError("no directory for the files");
  std::string path = presetFile(preset, "load");
  int count = 0;
  for (auto _ : st) {
    core::NoteStore store;
    store.load(path);
    count = store.count();
    benchmark::DoNotOptimize(count);
  }
  st.counters["notes"] = count;
  setBytes(st, presetBytes(preset).size());
}

// The change before each save: the note of 14 October 2026 gets one of two texts,
// so that every save has something new to write.
void changeOneNote(core::NoteStore& store, std::int64_t round, const std::string& path) {
  static const core::Serial day = core::dateFromParts(2026, 10, 14).value();
  store.store(day, core::kOnceShown, round % 2 ? "Changed note, odd" : "Changed note, even", path);
}

void BM_SaveChanged(benchmark::State& st, const char* preset) {
  if (benchDir().path().empty()) return st.SkipWithError("no directory for the files");
  std::string path = presetFile(preset, "save");
  core::NoteStore store;
  store.load(path);
  std::int64_t round = 0;
  for (auto _ : st) {
    st.PauseTiming();
    changeOneNote(store, round++, path);
    st.ResumeTiming();
    if (core::Status saved = store.save(path); !saved) {
      st.SkipWithError(std::string(saved.error().text()).c_str());
      break;
    }
  }
  setBytes(st, presetBytes(preset).size());
}

// The part of the save that builds the file's bytes.
void BM_Serialize(benchmark::State& st, const char* preset) {
  core::NoteStore store;
  store.parse(presetBytes(preset));
  for (auto _ : st) {
    std::string bytes = store.serialize();
    benchmark::DoNotOptimize(bytes.data());
  }
  setBytes(st, presetBytes(preset).size());
}

// The part of the save that writes them: temporary file, fsync, rename.
void BM_WriteFile(benchmark::State& st, const char* preset) {
  if (benchDir().path().empty()) return st.SkipWithError("no directory for the files");
  std::string path = presetFile(preset, "write");
  const std::string& bytes = presetBytes(preset);
  for (auto _ : st) {
    if (core::Status written = core::writeWholeFile(path, bytes); !written) {
      st.SkipWithError(std::string(written.error().text()).c_str());
      break;
    }
  }
  setBytes(st, bytes.size());
}

}  // namespace

BENCHMARK_CAPTURE(BM_Load, empty, "empty")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, 10k, "10k")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, 100k, "100k")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, 1M, "1M")->Unit(benchmark::kMillisecond);
// Today a single load of this file takes seconds and gigabytes: one round is enough.
BENCHMARK_CAPTURE(BM_Load, damaged, "damaged")->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_CAPTURE(BM_SaveChanged, 10k, "10k")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SaveChanged, 100k, "100k")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SaveChanged, 1M, "1M")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Serialize, 100k, "100k")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WriteFile, 100k, "100k")->Unit(benchmark::kMillisecond)->UseRealTime();
