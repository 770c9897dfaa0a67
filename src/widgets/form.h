#pragma once
// A top-level window: owns its controls, timers and menu, finds them by name, and
// routes the focus and the Enter key.
#include <deque>
#include <memory>
#include <stdexcept>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "widgets/control.h"
#include "widgets/menu.h"
#include "widgets/scale.h"

namespace widgets {

class Button;
struct FormDescription;

class Form : public Control {
 public:
  explicit Form(std::string name);
  ~Form() override;

  // Creates the controls, timers and menu of a description, with their handlers.
  void load(const FormDescription& description);

  const std::string& caption() const { return caption_; }
  void setCaption(const std::string& caption);

  // Any owned component by its name, or nullptr.
  Component* findComponent(const std::string& name) const;
  template <class T>
  T* find(const std::string& name) const {
    return dynamic_cast<T*>(findComponent(name));
  }
  // Like find, but a missing component is a programming error.
  template <class T>
  T& get(const std::string& name) const;

  MainMenu* menu() const { return menu_.get(); }

  Button* defaultButton() const { return defaultButton_; }
  void setDefaultButton(Button* button) { defaultButton_ = button; }
  // Enter without modifier: clicks the default button if it is showing and
  // enabled, and says whether it did.
  bool handleReturnKey();
  // For a while, and until every key down now is released, keys do nothing in the
  // window: what follows a screen that must be seen is not skipped by a key meant
  // for the screen before it.
  void holdKeys(int milliseconds);
  // Whether a key event (from any window of the program, at `time` on the X
  // server's clock) is held back; keeps the record of the keys that are down.
  bool keyHeldBack(unsigned keycode, bool press, bool inThisWindow, std::uint32_t time);

  Control* activeControl() const { return activeControl_; }
  // The first control of the tab order that could take the focus now, looking
  // into panels.
  Control* firstInTabOrder(Control* container);
  // Tab passes over the controls that a shown panel covers.
  void skipCoveredInTabOrder();
  // The focus moved to a control: the one that had it gets its exit event.
  void noteFocus(Control* control);

  // Tells a screen reader a text, through the focused control (or the window):
  // a judgement, a score, what comes next. The last texts are kept for tests.
  void announce(const std::string& text);
  const std::deque<std::string>& announcements() const { return announcements_; }

  bool shownOnScreen() const { return shown_; }
  // Shows the window (with a display, centred on the screen) and focuses the
  // control named as active in the description.
  void showForm();

  Notify onCreate, onClose;
  // Run once the window is drawn and idle, when the form is scaled: what the first
  // screens will draw at that size may be made then, out of sight, rather than
  // when the pupil asks for the screen.
  Notify onPrepare;
  // Runs the close handler; if it ends normally the window closes and the
  // application terminates. An error in the handler keeps the window open.
  void close();

  // Builds the GTK window and every peer (with a display only). The window is
  // first placed on its monitor, which sets the form's scale.
  void createWindow();
  const Placement& placement() const { return placement_; }
  // Peers were made late inside a container: its tab order takes them in.
  void peersAdded(Control* container);

 protected:
  GtkWidget* makePeer() override;
  GtkWidget* childContainer() const override { return client_; }
  void applyColor() override;

 private:
  template <class T>
  T& own(std::unique_ptr<T> component);
  void setFocusChain(Control* container);
  void placeOnScreen();
  void prepareHidden();

  std::string caption_;
  std::vector<std::unique_ptr<Component>> owned_;
  std::unordered_map<std::string, Component*> byName_;
  std::unique_ptr<MainMenu> menu_;
  int menuHeight_{0};
  Placement placement_{};
  Button* defaultButton_{nullptr};
  Control* activeControl_{nullptr};
  Control* firstFocus_{nullptr};
  bool shown_{false};
  unsigned prepareSource_{0};
  std::deque<std::string> announcements_;
  GtkWidget* client_{nullptr};
  // Since when and for how long keys are held back, on the X server's clock (the
  // time the key was pressed, however late the program sees it).
  std::uint32_t keysHeldFrom_{0};
  std::uint32_t keysHeldFor_{0};
  std::set<unsigned> keysDown_;
  std::set<unsigned> keysHeldUntilRelease_;
};

template <class T>
T& Form::get(const std::string& name) const {
  T* found = find<T>(name);
  if (!found) throw std::logic_error("no component " + name + " of that kind");
  return *found;
}

}  // namespace widgets
