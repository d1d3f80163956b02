// Fuzzes the key decoder: whatever bytes a terminal sends, in whatever pieces and
// with whatever pauses, the events carry no control character and no invalid UTF-8
// in their text (a key's text is its one character; Enter, Tab, Backspace and Esc
// have their own), mouse positions are on the screen's side of zero, and once the
// timeouts have passed nothing is left waiting.
//
// The input is pieces: a byte whose low 6 bits are the length of the bytes that
// follow and whose high 2 bits the pause before them (0, 13, 26 or 39 ms, around the
// 25 ms of a lone Esc), or 600 ms when the length is 63 (past a stalled paste). An
// input of odd length is read as a terminal of a single-byte character set (Latin-1,
// whose bytes 0x80-0x9F are C1 controls) would send it.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_checks.h"
#include "terminal/key_decoder.h"

using namespace daylo::tk;

namespace {

void check(bool ok, const char* what) { daylo::fuzz::check(ok, "key_decoder_fuzz", what); }

bool hasControl(std::string_view s, bool lineBreaksAndTabs) {
  for (unsigned char c : s) {
    if (lineBreaksAndTabs && (c == '\t' || c == '\r' || c == '\n')) continue;
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

void checkEvent(const Event& e) {
  switch (e.type) {
    case Event::Type::Key: {
      const KeyEvent& k = e.key;
      check(k.code != 0 || !k.text.empty(), "a key with neither code nor text");
      check(daylo::fuzz::validUtf8(k.text), "a key's text is not UTF-8");
      if (k.text == "\r") check(k.code == keys::Enter, "CR that is not Enter");
      else if (k.text == "\t") check(k.code == keys::Tab, "TAB that is not Tab");
      else if (k.text == "\b") check(k.code == keys::Backspace, "BS that is not Backspace");
      else if (k.text == "\x1b") check(k.code == keys::Esc, "ESC that is not Esc");
      else check(!hasControl(k.text, false), "a control character in a key's text");
      break;
    }
    case Event::Type::Paste:
      check(daylo::fuzz::validUtf8(e.text), "a paste is not UTF-8");
      check(!hasControl(e.text, true), "a control character in a paste");
      check(e.text.find("\xc2\x80") == std::string::npos && e.text.find("\xc2\x9b") == std::string::npos,
            "a C1 control in a paste");
      break;
    case Event::Type::Mouse:
      check(e.mouse.x >= 0 && e.mouse.y >= 0, "a mouse position before the screen");
      break;
    case Event::Type::Terminate:
      check(false, "the decoder made a terminate event");
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  KeyDecoder d;
  if (size % 2 == 1) {
    KeyDecoder::HighBytes latin1{};
    for (char32_t b = 0x80; b <= 0xFF; ++b) latin1[b - 0x80] = b;
    d.setCharset(latin1);
  }
  KeyDecoder::Millis now{0};
  std::size_t i = 0;
  auto drain = [&] {
    for (int n = 0; auto e = d.next(now); ++n) {
      checkEvent(*e);
      check(n < 100000, "the decoder never runs dry");
    }
  };
  while (i < size) {
    std::uint8_t head = data[i++];
    std::size_t len = head & 0x3F;
    int pause = len == 63 ? 600 : (head >> 6) * 13;
    if (len == 63) len = 8;
    len = std::min(len, size - i);
    now += KeyDecoder::Millis{pause};
    drain();
    d.feed(std::string_view(reinterpret_cast<const char*>(data + i), len), now);
    i += len;
    drain();
  }
  // Long after the last byte, everything has been decided.
  now += KeyDecoder::Millis{10000};
  drain();
  check(!d.deadline().has_value(), "bytes still wait long after the last one");
  return 0;
}
