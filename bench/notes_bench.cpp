// The note store at the sizes of note_files.h: loading CAL.DAT from a file (what
// start-up does), and the save after one change, alone and split into building the
// bytes and writing them (temporary file, fsync, rename); and the whole program's
// notepad stored with OK, which saves at once, from the key to the notepad closed.
//
// The files live in $DAYLO_BENCH_DIR (bench/run.sh points it into the build tree,
// on the disk the program would be on), else in the system's temporary directory.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>

#include "core/notes.h"
#include "note_files.h"
#include "program/program.h"
#include "support/fixed_clock.h"
#include "support/headless_backend.h"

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
    if (core::Status saved = store.save(path); !saved.ok()) {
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
    if (core::Status written = core::writeWholeFile(path, bytes); !written.ok()) {
      st.SkipWithError(std::string(written.error().text()).c_str());
      break;
    }
  }
  setBytes(st, bytes.size());
}

// The whole program in keyboard mode on the headless screen, on 14 October 2026,
// with the preset's notes as its CAL.DAT (in a directory of its own for `use`).
struct CalendarRun {
  CalendarRun(const char* preset, const char* use)
      : path(presetFile(preset, use)),
        calendar(app, {clock, [] { return 0; }, (fs::path(path).parent_path() / "daylo").string()}) {
    calendar.startUp();
    settle();
  }
  // Every key pushed handled, and the screen composed.
  void settle() {
    app.runUntil([&] { return !backend.pending(); });
    app.compose();
  }
  bool notepadOpen() { return calendar.notepad().form().visible(); }

  std::string path;
  core::FixedClock clock{std::chrono::year{2026} / std::chrono::October / 14};
  tk::HeadlessBackend backend{false};
  tk::App app{backend};
  program::Program calendar;
};

// The notepad of today (Enter) given one of two texts, then Alt+O: the store, the
// save through the program's one save path (the merge with another writer's file,
// the mirror where there is one), the notepad closed and the month drawn again on
// the screen. Opening and typing are not timed.
void BM_StoreWithOk(benchmark::State& st, const char* preset) {
  if (benchDir().path().empty()) return st.SkipWithError("no directory for the files");
  CalendarRun run(preset, "ok");
  std::int64_t round = 0;
  for (auto _ : st) {
    st.PauseTiming();
    run.backend.pushKey(tk::keys::Enter, 0, "\r");
    run.settle();
    run.calendar.notepad().noteText().setText(round++ % 2 ? "Changed note, odd" : "Changed note, even");
    st.ResumeTiming();
    run.backend.pushKey('O', tk::shift::Alt);
    run.settle();
    if (run.notepadOpen()) {
      st.SkipWithError("the notepad is still open after OK");
      break;
    }
  }
  std::ifstream saved(run.path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  if (bytes.find("Changed note, ") == std::string::npos) st.SkipWithError("OK did not save the note");
  st.counters["notes"] = run.calendar.state().notes.count();
  setBytes(st, presetBytes(preset).size());
}

// A key typed into that notepad and taken out again (two keys, two screens): OK
// saves, a key does not, so a key costs with 100,000 notes what it costs with none.
void BM_NotepadKey(benchmark::State& st, const char* preset) {
  if (benchDir().path().empty()) return st.SkipWithError("no directory for the files");
  CalendarRun run(preset, "key");
  run.backend.pushKey(tk::keys::Enter, 0, "\r");
  run.settle();
  for (auto _ : st) {
    run.backend.pushKey('X', 0, "x");
    run.app.step(tk::Millis{0});
    run.backend.pushKey(tk::keys::Backspace, 0, "\b");
    run.app.step(tk::Millis{0});
  }
  if (!run.notepadOpen()) st.SkipWithError("the notepad did not open");
  st.counters["notes"] = run.calendar.state().notes.count();
  st.SetLabel("2 keys and 2 screens per iteration");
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
BENCHMARK_CAPTURE(BM_StoreWithOk, 100k, "100k")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_NotepadKey, empty, "empty")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_NotepadKey, 100k, "100k")->Unit(benchmark::kMicrosecond);
