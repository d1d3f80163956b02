// Finding notes in the 100k notes of note_files.h: the search itself
// (BM_FindNotes), the text --search prints (BM_SearchText), and in the search
// window from the words entered to the list drawn on the screen (BM_SearchToList):
// the whole table searched, the rows made, the window composed. Each for a word of few notes, one of many ("cafe", which
// the notes write "Café", so every note is folded), two words, and none found.
#include <benchmark/benchmark.h>

#include <string>

#include "core/note_search.h"
#include "core/notes.h"
#include "note_files.h"
#include "program/reports.h"
#include "search/search_window.h"
#include "support/headless_backend.h"
#include "toolkit/app.h"

namespace {

using namespace daylo;

const core::NoteStore& notes100k() {
  static const core::NoteStore* notes = [] {
    auto* n = new core::NoteStore;
    n->parse(bench::calDatBytes(*bench::noteFilePreset("100k")));
    return n;
  }();
  return *notes;
}

const char* const kWords[] = {"tickets leeds", "cafe", "dinner zurich", "nowhere"};

// Runs `measure(notes, words)` for the words of the benchmark's argument; the
// number it gives last is the counter `what`.
template <class Measure>
void overTheNotes(benchmark::State& state, const char* what, Measure measure) {
  const core::NoteStore& notes = notes100k();
  const char* words = kWords[state.range(0)];
  std::size_t n = 0;
  for (auto _ : state) {
    n = measure(notes, words);
    benchmark::DoNotOptimize(n);
  }
  state.SetLabel(words);
  state.counters[what] = static_cast<double>(n);
}

void BM_FindNotes(benchmark::State& state) {
  overTheNotes(state, "found", [](const core::NoteStore& notes, const char* words) {
    return core::findNotes(notes, core::NoteSearch(words)).size();
  });
}
BENCHMARK(BM_FindNotes)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// What --search prints, the notes loaded aside: the search and the text made of
// the notes found.
void BM_SearchText(benchmark::State& state) {
  overTheNotes(state, "bytes", [](const core::NoteStore& notes, const char* words) {
    return program::searchText(notes, words).size();
  });
}
BENCHMARK(BM_SearchText)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// From the words to the list on the screen: the box's text set (as the key that
// completes it, or Enter with more notes than a key searches), the window drawn.
void BM_SearchToList(benchmark::State& state) {
  const core::NoteStore& notes = notes100k();
  const char* words = kWords[state.range(0)];
  tk::HeadlessBackend backend;
  tk::App app(backend);
  search::SearchWindow window(app, notes);
  window.form().show();
  for (auto _ : state) {
    state.PauseTiming();
    window.wordsText().setText("");
    app.compose();
    state.ResumeTiming();
    window.wordsText().setText(words);
    window.search();
    benchmark::DoNotOptimize(app.compose());
  }
  state.SetLabel(words);
  state.counters["found"] = static_cast<double>(window.found().size());
}
BENCHMARK(BM_SearchToList)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
