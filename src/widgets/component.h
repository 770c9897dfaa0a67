#pragma once
// Anything the form owns under a name: controls, timers, menu items.
#include <functional>
#include <string>

namespace widgets {

class Component;

// Event handlers receive the component that raised the event; key handlers also
// get the typed character, which they may set to 0 to discard it.
using Notify = std::function<void(Component&)>;
using KeyNotify = std::function<void(Component&, char&)>;

class Component {
 public:
  explicit Component(std::string name) : name_(std::move(name)) {}
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

}  // namespace widgets
