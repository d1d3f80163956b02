// What a key typed into a text box costs from the key to the screen: the event loop
// handles the key (the box edits its text and lays out again only the paragraph it
// changed) and draws the screen, for notes of 1,000 to 100,000 characters in the
// notepad's box (55 x 16, a scroll bar), typed at the start, in the middle and at the
// end, and of 10 MB at the start. Each
// iteration types one character and takes it out with Backspace, two keys and two
// screens, so that every iteration edits the same text.
#include <benchmark/benchmark.h>

#include <string>

#include "note_text.h"
#include "support/headless_backend.h"
#include "toolkit/app.h"
#include "toolkit/form.h"
#include "toolkit/text_box.h"

namespace {

using namespace daylo::tk;

void typeOne(benchmark::State& st, double where, bool oneLine = false) {
  HeadlessBackend backend;
  App app(backend);
  Form form(app, "Form2");
  form.borderStyle = BorderStyle::fixedSingle;
  form.left = 13, form.top = 2, form.width = 57, form.height = 24;
  TextBox box("Text1", true);
  box.scrollBar = true;
  box.width = 55, box.height = 16;
  form.adopt(box);
  form.show();
  box.setFocus();
  box.setText(daylo::bench::noteText(static_cast<std::size_t>(st.range(0)), oneLine));
  box.setSelStart(static_cast<std::size_t>(static_cast<double>(box.text().size()) * where));
  app.step(Millis{0});  // the first screen, with the text laid out
  for (auto _ : st) {
    backend.pushKey('X', 0, "x");
    app.step(Millis{0});
    backend.pushKey(keys::Backspace, 0, "\b");
    app.step(Millis{0});
  }
  app.step(Millis{0});
  benchmark::DoNotOptimize(backend.shown());
  st.counters["rows"] = box.rowCount();
  st.SetLabel("2 keys and 2 screens per iteration");
}

void BM_TextBoxTypeAtTheStart(benchmark::State& st) { typeOne(st, 0.0); }
void BM_TextBoxTypeAtTheStartOfOneLine(benchmark::State& st) { typeOne(st, 0.0, true); }
void BM_TextBoxTypeAtTheEnd(benchmark::State& st) { typeOne(st, 1.0); }
void BM_TextBoxTypeInTheMiddle(benchmark::State& st) { typeOne(st, 0.5); }
void BM_TextBoxTypeInTheMiddleOfOneLine(benchmark::State& st) { typeOne(st, 0.5, true); }

// A one-line box (the file window's name box, 34 x 1) holding a line of `range(0)`
// bytes, typed into at its end: each iteration one character and a Backspace, two
// keys and two screens.
void BM_OneLineBoxTypeAtTheEnd(benchmark::State& st) {
  HeadlessBackend backend;
  App app(backend);
  Form form(app, "Form2");
  form.left = 2, form.top = 2, form.width = 40, form.height = 5;
  TextBox box("Text2");
  box.borderStyle = BorderStyle::single;
  box.width = 34, box.height = 3;
  form.adopt(box);
  form.show();
  box.setFocus();
  box.setText(std::string(static_cast<std::size_t>(st.range(0)), 'n'));
  box.setSelStart(box.text().size());
  app.step(Millis{0});
  for (auto _ : st) {
    backend.pushKey('X', 0, "x");
    app.step(Millis{0});
    backend.pushKey(keys::Backspace, 0, "\b");
    app.step(Millis{0});
  }
  benchmark::DoNotOptimize(backend.shown());
  st.SetLabel("2 keys and 2 screens per iteration");
}

}  // namespace

// A key's cost must not grow with the line: 44 kB against 100 bytes (typing a
// whole line then costs its length, not its square).
BENCHMARK(BM_OneLineBoxTypeAtTheEnd)->Arg(100)->Arg(44000)->Unit(benchmark::kMicrosecond);

// A key's cost must not grow with the note: 10 MB against 1 kB, in lines of about
// 300 bytes and as one paragraph (the goal, at most twice, is printed by make bench).
BENCHMARK(BM_TextBoxTypeAtTheStart)->Arg(1000)->Arg(10000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextBoxTypeAtTheStartOfOneLine)->Arg(1000)->Arg(10000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextBoxTypeAtTheEnd)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextBoxTypeInTheMiddle)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextBoxTypeInTheMiddleOfOneLine)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
