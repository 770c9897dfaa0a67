#pragma once
// The form data: a window described as a table of controls, timers and menu items,
// the way a designer file reads. Events are bound to callables, so that a handler
// that does not exist fails to build.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "widgets/accessibility.h"
#include "widgets/component.h"
#include "widgets/types.h"

typedef struct _cairo_surface cairo_surface_t;

namespace widgets {

enum class Kind { Label, Edit, Button, ComboBox, ListBox, Panel, Image };

// Settings that differ from a control's defaults.
enum Option : unsigned {
  Hidden = 1u << 0,
  Disabled = 1u << 1,
  ReadOnly = 1u << 2,
  CenterText = 1u << 3,
  Opaque = 1u << 4,       // a label that paints its background
  FixedSize = 1u << 5,    // a label that keeps its size whatever its text
  BevelRaised = 1u << 6,  // a panel with a one-pixel raised border
  ShowHint = 1u << 7,
  DefaultButton = 1u << 8,
  KeepsFocusAway = 1u << 9,  // a button that leaves the focus where it is when clicked
};

struct Bytes {
  const unsigned char* data{nullptr};
  std::size_t size{0};
};

enum class Event { OnClick, OnChange, OnExit, OnDblClick, OnKeyPress };  // an edit box's click: a tap

struct EventBinding {
  EventBinding(Event on, Notify handler) : event(on), notify(std::move(handler)) {}
  EventBinding(Event on, KeyNotify handler) : event(on), key(std::move(handler)) {}
  Event event;
  Notify notify{};
  KeyNotify key{};  // OnKeyPress
};

struct ControlDescription {
  std::string name{};
  Kind kind{Kind::Label};
  std::string parent{};  // empty: the form itself
  int left{0}, top{0}, width{0}, height{0};
  Color color{clDefault};
  Font font{};
  bool hasFont{false};
  std::string text{};  // text or caption
  unsigned options{0};
  int tabOrder{-1};
  int maxLength{0};
  std::vector<EventBinding> events{};
  std::string hint{};
  Bytes picture{};
  // The same picture painted at a scale, for a scaled form.
  PictureDrawing drawPicture{};
  int modalResult{0};
  Accessible accessible{};  // what a screen reader says of it
};

struct TimerDescription {
  std::string name;
  int interval;  // milliseconds
  bool enabled;
  Notify onTimer;
};

struct MenuDescription {
  std::string name;
  std::string caption;
  std::string parent;  // empty: on the menu bar
  bool enabled{true};
  Notify onClick{};
};

struct FormDescription {
  std::string name;
  std::string caption;
  int width, height;  // outer size
  int menuHeight;     // height of the menu bar
  Color color;
  std::string activeControl;
  Notify onCreate, onClose;
  Notify onPrepare;  // see Form::onPrepare
  std::string menuName;
  std::vector<ControlDescription> controls;
  std::vector<TimerDescription> timers;
  std::vector<MenuDescription> menu;
};

}  // namespace widgets
