#pragma once
// A timer of the event loop. With a display it rides on the GLib main loop; without
// one a test calls tick() by hand.
#include <string>

#include "widgets/component.h"

namespace widgets {

class Timer : public Component {
 public:

  explicit Timer(std::string name) : Component(std::move(name)) {}
  ~Timer() override;

  int interval() const { return interval_; }
  // Changing the interval of a running timer restarts its period.
  void setInterval(int milliseconds);
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);

  Notify onTimer;

  // One tick: runs the handler through the dispatch point, if the timer is enabled.
  void tick();

  // Lets the timer run on the main loop from now on (the application does this
  // when it has a display).
  void attachToMainLoop();
  unsigned sourceId() const { return source_; }

 private:
  void restart();
  void stop();

  int interval_{1000};
  bool enabled_{true};
  bool attached_{false};
  unsigned source_{0};
};

}  // namespace widgets
