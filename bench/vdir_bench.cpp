// The notes mirrored in a vdir of 10,000 items: the start-up merge when nothing
// changed (what a start adds to its first screen), and the save after one changed
// note, with the number of the vdir's item files it touched ("items_touched"; the
// state file beside them is not counted).
//
// The files live in $DAYLO_BENCH_DIR (bench/run.sh points it into the build tree),
// else in the system's temporary directory.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>

#include "core/notes.h"
#include "note_files.h"
#include "vdir/ical_items.h"
#include "vdir/mirror.h"
#include "vdir/vdir_files.h"

namespace {

namespace fs = std::filesystem;
using namespace daylo;

// A mirrored vdir of a preset's notes, made once per run and removed at exit.
class MirroredNotes {
 public:
  explicit MirroredNotes(const std::string& preset) {
    const char* base = std::getenv("DAYLO_BENCH_DIR");
    std::string pattern = (base && *base ? fs::path(base) : fs::temp_directory_path()) / "vdir-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return;
    root_ = pattern;
    cal_ = (root_ / "CAL.DAT").string();
    dir_ = (root_ / "vdir").string();
    std::ofstream(cal_, std::ios::binary) << bench::calDatBytes(*bench::noteFilePreset(preset));
    Run r(*this);
    (void)r.notes.saveMirrored(cal_);
  }
  ~MirroredNotes() {
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
  }

  // A run up to its first screen: the notes loaded, the vdir taken in.
  struct Run {
    explicit Run(const MirroredNotes& m) : mirror(m.dir_, format) {
      notes.load(m.cal_);
      if (!mirror.claim().empty()) return;
      notes.mirrorTo(&mirror);
      mirror.takeIn(notes);
    }
    vdir::IcalItems format{[] { return std::time(nullptr); }};
    core::NoteStore notes;
    vdir::Mirror mirror;
  };

  const std::string& cal() const { return cal_; }
  const std::string& dir() const { return dir_; }

  // Every item file with its size, mtime and inode.
  std::map<std::string, std::tuple<off_t, long, ino_t>> items() const {
    std::map<std::string, std::tuple<off_t, long, ino_t>> out;
    for (const auto& e : fs::directory_iterator(dir_)) {
      std::string name = e.path().filename().string();
      struct stat st {};
      if (name[0] == '.' || ::stat(e.path().c_str(), &st) != 0) continue;
      out[name] = {st.st_size, st.st_mtim.tv_sec * 1'000'000'000L + st.st_mtim.tv_nsec, st.st_ino};
    }
    return out;
  }

 private:
  fs::path root_;
  std::string cal_, dir_;
};

MirroredNotes& mirrored10k() {
  static MirroredNotes m("10k");
  return m;
}

void BM_VdirStartUnchanged(benchmark::State& state) {
  MirroredNotes& m = mirrored10k();
  for (auto _ : state) {
    MirroredNotes::Run r(m);
    benchmark::DoNotOptimize(r.notes.count());
  }
}
BENCHMARK(BM_VdirStartUnchanged)->Name("BM_VdirStartUnchanged/10k")->Unit(benchmark::kMillisecond)->UseRealTime();

// The look at the directory alone: every file's size, mtime and inode.
void BM_VdirScan(benchmark::State& state) {
  MirroredNotes& m = mirrored10k();
  for (auto _ : state) benchmark::DoNotOptimize(vdir::scanItems(m.dir()));
}
BENCHMARK(BM_VdirScan)->Name("BM_VdirScan/10k")->Unit(benchmark::kMillisecond)->UseRealTime();

// A first run over the notes: an empty vdir gets an item for each of the 10,000
// notes at the first save (what takes the time: each item written and made
// durable), and the state file.
void BM_VdirFirstRun(benchmark::State& state) {
  MirroredNotes& m = mirrored10k();
  const std::string dir = m.dir() + "-first";
  for (auto _ : state) {
    state.PauseTiming();
    std::error_code ec;
    fs::remove_all(dir, ec);
    state.ResumeTiming();
    vdir::IcalItems format{[] { return std::time(nullptr); }};
    core::NoteStore notes;
    vdir::Mirror mirror(dir, format);
    notes.load(m.cal());
    if (!mirror.claim().empty()) {
      state.SkipWithError("the vdir could not be claimed");
      break;
    }
    notes.mirrorTo(&mirror);
    mirror.takeIn(notes);
    (void)notes.saveMirrored(m.cal());
    benchmark::DoNotOptimize(mirror.state().notes.size());
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_VdirFirstRun)->Name("BM_VdirFirstRun/10k")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_VdirSaveOneChanged(benchmark::State& state) {
  MirroredNotes& m = mirrored10k();
  MirroredNotes::Run r(m);
  int round = 0;
  const core::Serial day = core::keySerial(r.notes.note(r.notes.count() / 2).record);
  auto changeOne = [&] {
    r.notes.store(day, core::kOnceShown, "Changed " + std::to_string(++round), "");
    (void)r.notes.saveMirrored(m.cal());
  };
  auto before = m.items();
  changeOne();
  auto after = m.items();
  int touched = 0;
  for (const auto& [name, st] : after) touched += !before.count(name) || before.at(name) != st;
  for (const auto& [name, st] : before) touched += !after.count(name);
  for (auto _ : state) changeOne();
  state.counters["items_touched"] = touched;
}
BENCHMARK(BM_VdirSaveOneChanged)->Name("BM_VdirSaveOneChanged/10k")->Unit(benchmark::kMillisecond);

}  // namespace
