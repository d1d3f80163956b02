// Time of one DrawMonth with a table of 370 notes (the old design's most) and of
// 10,000 notes, several of them on the month drawn.
#include <benchmark/benchmark.h>

#include <chrono>

#include "program/startup.h"
#include "month/month_view.h"
#include "support/fixed_clock.h"
#include "support/headless_backend.h"

namespace {

using namespace std::chrono;
using namespace daylo;

// Notes spread over the years 1990-2030, every tenth one in October 2026 (the
// month drawn), a quarter of them yearly.
std::string noteFile(int count) {
  std::string bytes;
  const char flags[] = {'*', ' ', '@', '^'};
  for (int i = 0; i < count; ++i) {
    int year = i % 10 == 0 ? 2026 : 1990 + i % 41;
    int month = i % 10 == 0 ? 10 : 1 + i % 12;
    int day = 1 + (i * 7) % 28;
    auto s = core::dateFromParts(year, month, day).value();
    bytes += core::dayKey(s);
    bytes += flags[i % 4];
    bytes += "Note number " + std::to_string(i) + " with a few words";
    bytes += '\xEE';
  }
  return bytes;
}

void drawMonth(benchmark::State& st, int notes, bool mouse) {
  core::FixedClock clock(year{2026} / October / 14);
  tk::HeadlessBackend backend(mouse);
  tk::App app(backend);
  core::CalendarState state;
  daylo::month::MonthView view(app, state, clock);
  program::startUp(state, {clock, [&] { return mouse ? -1 : 0; }, "/nonexistent/daylo"}, view);
  state.notes.parse(noteFile(notes));
  for (auto _ : st) {
    view.drawMonth();
    benchmark::ClobberMemory();
  }
  st.counters["notes"] = state.notes.count();
}

void BM_DrawMonth370(benchmark::State& st) { drawMonth(st, 370, true); }
void BM_DrawMonth10000(benchmark::State& st) { drawMonth(st, 10000, true); }
void BM_DrawMonth370Keyboard(benchmark::State& st) { drawMonth(st, 370, false); }

}  // namespace

BENCHMARK(BM_DrawMonth370)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawMonth10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawMonth370Keyboard)->Unit(benchmark::kMicrosecond);
