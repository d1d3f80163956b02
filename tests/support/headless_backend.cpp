/*
 * Queues key, mouse and raw byte input for a toolkit loop and replays it on virtual time. The push
 * helpers append to one queue; waitEvent empties the decoder before it takes the next queue entry,
 * so bytes and ready-made events come out in the order they were pushed.
 */
#include "support/headless_backend.h"

namespace daylo::tk {

void HeadlessBackend::pushKey(int code, int shiftState, std::string text) {
  push(Event::ofKey({code, shiftState, std::move(text)}));
}

void HeadlessBackend::pushPaste(std::string_view text) {
  pushBytes("\x1b[200~" + std::string(text) + "\x1b[201~");
}

void HeadlessBackend::pushClick(int x, int y, int button) {
  pushMouse(MouseEvent::Action::Press, x, y, button);
  pushMouse(MouseEvent::Action::Release, x, y, button);
}

void HeadlessBackend::pushMouse(MouseEvent::Action action, int x, int y, int button, int shiftState) {
  MouseEvent m;
  m.action = action;
  m.button = button;
  m.x = x;
  m.y = y;
  m.shift = shiftState;
  push(Event::ofMouse(m));
}

std::optional<Event> HeadlessBackend::waitEvent(Millis timeout) {
  for (;;) {
    if (auto e = decoder_.next(now_)) return e;
    if (!queue_.empty() && std::holds_alternative<std::string>(queue_.front())) {
      decoder_.feed(std::get<std::string>(queue_.front()), now_);
      queue_.pop_front();
      continue;
    }
    // Bytes that wait for the rest of a sequence: the typist paused.
    if (auto d = decoder_.deadline()) {
      // Jumps the clock instead of sleeping, and never backwards: a lone Esc fed at 0 ms is
      // decided at 25 ms.
      if (*d > now_) now_ = *d;
      if (auto e = decoder_.next(now_)) return e;
      continue;
    }
    break;
  }
  if (queue_.empty() && onIdle) onIdle();
  if (queue_.empty()) {
    // Nothing more will come: let timers that are due now run, then end the loops.
    if (timeout.count() == 0) return std::nullopt;
    closed_ = true;
    return std::nullopt;
  }
  // onIdle may have pushed bytes; these must go through the decoder, so the wait starts over.
  if (std::holds_alternative<std::string>(queue_.front())) return waitEvent(timeout);
  Event e = std::move(std::get<Event>(queue_.front()));
  queue_.pop_front();
  return e;
}

}  // namespace daylo::tk
