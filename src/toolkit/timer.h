// A timer on the event loop: Timer events every Interval milliseconds while
// enabled; Interval 0 stops it.
#pragma once

#include <functional>

#include "toolkit/backend.h"

namespace daylo::tk {

class App;

class Timer {
 public:
  explicit Timer(App& app);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  int interval() const { return interval_; }
  void setInterval(int ms);  // restarts the count
  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  std::function<void()> onTimer;

  bool running() const { return enabled_ && interval_ > 0; }
  Millis due() const { return due_; }

 private:
  friend class App;
  App& app_;
  int interval_ = 0;
  bool enabled_ = true;
  Millis due_{0};
};

}  // namespace daylo::tk
