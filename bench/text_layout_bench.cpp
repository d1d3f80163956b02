// What typing one character costs the layout of a long note: WrappedText::edited
// after an insert at the end and in the middle of texts of 1,000 to 100,000
// characters, in lines of about 300 characters (a note) and as one line (the
// worst case: the changed line is the whole text). A fresh layout of the whole
// text is measured beside them.
#include <benchmark/benchmark.h>

#include <string>

#include "note_text.h"
#include "toolkit/text_layout.h"

namespace {

using daylo::tk::WrappedText;

// One character typed at `where` (0 the start, 1 the end) and taken out again, so
// that every iteration edits the same text.
void typeOne(benchmark::State& st, bool oneLine, double where) {
  std::string text = daylo::bench::noteText(static_cast<std::size_t>(st.range(0)), oneLine);
  WrappedText layout(53);
  layout.layout(text);
  std::size_t at = static_cast<std::size_t>(static_cast<double>(text.size()) * where);
  while (at > 0 && at < text.size() && (text[at] & 0xC0) == 0x80) --at;  // never inside a character
  for (auto _ : st) {
    text.insert(at, 1, 'x');
    layout.edited(text, at, 0, 1);
    text.erase(at, 1);
    layout.edited(text, at, 1, 0);
    benchmark::DoNotOptimize(layout.rowCount());
  }
  st.counters["rows"] = layout.rowCount();
  st.SetLabel("2 edits per iteration");
}

void freshLayout(benchmark::State& st, bool oneLine) {
  std::string text = daylo::bench::noteText(static_cast<std::size_t>(st.range(0)), oneLine);
  WrappedText layout(53);
  for (auto _ : st) {
    layout.layout(text);
    benchmark::DoNotOptimize(layout.rowCount());
  }
}

void BM_TypeAtTheEnd(benchmark::State& st) { typeOne(st, false, 1.0); }
void BM_TypeInTheMiddle(benchmark::State& st) { typeOne(st, false, 0.5); }
void BM_TypeInTheMiddleOfOneLine(benchmark::State& st) { typeOne(st, true, 0.5); }
void BM_FreshLayout(benchmark::State& st) { freshLayout(st, false); }

}  // namespace

BENCHMARK(BM_TypeAtTheEnd)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeInTheMiddle)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeInTheMiddleOfOneLine)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FreshLayout)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
