/*
 * Feeds prepared keys and clicks to the event loop from a queue, in the order they were pushed.
 * When the queue is empty and onIdle adds nothing, a wait with a nonzero timeout marks the backend
 * closed.
 */
#include "toolkit/headless_backend.h"

#include "toolkit/text.h"

namespace daylo::tk {

void HeadlessBackend::pushKey(int code, int shiftState, std::string text) {
  push(Event::ofKey({code, shiftState, std::move(text)}));
}

void HeadlessBackend::pushText(std::string_view s) {
  while (!s.empty()) {
    Glyph g = decodeGlyph(s);
    std::string ch(s.substr(0, g.bytes));
    s.remove_prefix(g.bytes);
    int code = 0;
    unsigned char b = static_cast<unsigned char>(ch[0]);
    // Letters share the code of their capital: 'a' (97) gives 65, as 'A' does. Characters without
    // a case here keep code 0 and carry only their text.
    if (b >= 'a' && b <= 'z') code = b - 32;
    else if ((b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == ' ') code = b;
    else if (b == '\r') code = 13;
    push(Event::ofKey({code, (b >= 'A' && b <= 'Z') ? shift::Shift : 0, ch}));
  }
}

void HeadlessBackend::pushClick(int x, int y, int button) {
  push(Event::ofMouse({MouseEvent::Action::Press, button, x, y, 0}));
  push(Event::ofMouse({MouseEvent::Action::Release, button, x, y, 0}));
}

std::optional<Event> HeadlessBackend::waitEvent(Millis timeout) {
  if (queue_.empty() && onIdle) onIdle();
  if (queue_.empty()) {
    // Nothing more will come: let timers that are due now run, then end the loops.
    if (timeout.count() == 0) return std::nullopt;
    closed_ = true;
    return std::nullopt;
  }
  Event e = std::move(queue_.front());
  queue_.pop_front();
  return e;
}

}  // namespace daylo::tk
