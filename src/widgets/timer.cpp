/*
 * Runs a Timer on the GLib main loop. restart replaces any source with a new g_timeout_add source,
 * and each firing calls tick, which dispatches onTimer while the timer is enabled.
 */
#include "widgets/timer.h"

#include <glib.h>

#include "widgets/dispatch.h"

namespace widgets {

namespace {
struct TimerSource {
  static gboolean fire(gpointer self) {
    Timer& timer = *static_cast<Timer*>(self);
    const unsigned before = timer.sourceId();
    timer.tick();
    // The handler may have stopped or restarted the timer: that source is gone.
    return timer.sourceId() == before ? TRUE : FALSE;
  }
};
}  // namespace

// Removing the source keeps it from firing into a destroyed timer.
Timer::~Timer() { stop(); }

void Timer::setInterval(int milliseconds) {
  if (interval_ == milliseconds) return;
  interval_ = milliseconds;
  if (enabled_) restart();
}

void Timer::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (enabled_)
    restart();
  else
    stop();
}

void Timer::tick() {
  if (enabled_ && onTimer) dispatch([this] { onTimer(*this); });
}

void Timer::attachToMainLoop() {
  attached_ = true;
  if (enabled_) restart();
}

void Timer::restart() {
  stop();
  // No source is added before attachToMainLoop or with an interval of 0 or less, so the timer then
  // stays stopped.
  if (attached_ && interval_ > 0)
    source_ = g_timeout_add(static_cast<guint>(interval_), TimerSource::fire, this);
}

void Timer::stop() {
  if (source_) g_source_remove(source_);
  source_ = 0;
}

}  // namespace widgets
