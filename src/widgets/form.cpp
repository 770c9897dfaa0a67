#include "widgets/form.h"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <algorithm>

#include "widgets/application.h"
#include "widgets/button.h"
#include "widgets/combo_box.h"
#include "widgets/dispatch.h"
#include "widgets/edit.h"
#include "widgets/form_description.h"
#include "widgets/gtk_util.h"
#include "widgets/image.h"
#include "widgets/label.h"
#include "widgets/list_box.h"
#include "widgets/panel.h"
#include "widgets/timer.h"

// From GDK's X11 back end; its header brings Xlib's macros (None...) with it.
extern "C" guint32 gdk_x11_get_server_time(GdkWindow* window);

namespace widgets {

namespace {

struct FormPeer {
  static gboolean deleteEvent(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<Form*>(self)->close();
    return TRUE;  // the form decides whether the window goes
  }
  // Enter without modifier goes to the default button before the focused control.
  static gboolean keyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
    const bool enter = event->keyval == GDK_Return || event->keyval == GDK_KP_Enter;
    const bool modified = event->state & (GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK);
    if (enter && !modified && static_cast<Form*>(self)->handleReturnKey()) return TRUE;
    return FALSE;  // GTK moves the focus
  }
};

// Sees every key event of the program before any widget does.
extern "C" gint snoopKeys(GtkWidget*, GdkEventKey* event, gpointer self) {
  Form& form = *static_cast<Form*>(self);
  const bool press = event->type == GDK_KEY_PRESS;
  const bool here = form.peer() && event->window &&
                    gdk_window_get_toplevel(event->window) == gtk_widget_get_window(form.peer());
  return form.keyHeldBack(event->hardware_keycode, press, here, event->time) ? TRUE : FALSE;
}

std::unique_ptr<Control> makeControl(const ControlDescription& d, Control* parent) {
  switch (d.kind) {
    case Kind::Label: return std::make_unique<Label>(d.name, parent);
    case Kind::Edit: return std::make_unique<Edit>(d.name, parent);
    case Kind::Button: return std::make_unique<Button>(d.name, parent);
    case Kind::ComboBox: return std::make_unique<ComboBox>(d.name, parent);
    case Kind::ListBox: return std::make_unique<ListBox>(d.name, parent);
    case Kind::Panel: return std::make_unique<Panel>(d.name, parent);
    case Kind::Image: return std::make_unique<Image>(d.name, parent);
  }
  throw std::logic_error("unknown kind of control");
}

void bindEvents(Control& control, const ControlDescription& d) {
  for (const EventBinding& e : d.events) {
    if (auto* edit = dynamic_cast<Edit*>(&control)) {
      if (e.event == Event::OnChange) edit->onChange = e.notify;
      else if (e.event == Event::OnExit) edit->onExit = e.notify;
      else if (e.event == Event::OnDblClick) edit->onDblClick = e.notify;
      else if (e.event == Event::OnKeyPress) edit->onKeyPress = e.key;
      else edit->onClick = e.notify;
    } else if (auto* button = dynamic_cast<Button*>(&control); button && e.event == Event::OnClick) {
      button->onClick = e.notify;
    } else if (auto* combo = dynamic_cast<ComboBox*>(&control); combo && e.event == Event::OnChange) {
      combo->onChange = e.notify;
    } else {
      throw std::logic_error(control.name() + " has no such event");
    }
  }
}

// Settings in the order a designer file applies them: size, colour, font, then text.
void configure(Control& control, const ControlDescription& d) {
  control.setBounds(d.left, d.top, d.width, d.height);
  control.setTabOrder(d.tabOrder);
  if (auto* label = dynamic_cast<Label*>(&control)) {
    label->setTransparent(!(d.options & Opaque));
    label->setAutoSize(!(d.options & FixedSize));
  }
  if (d.color != clDefault) control.setColor(d.color);
  if (d.hasFont) control.setFont(d.font);
  if (auto* label = dynamic_cast<Label*>(&control)) label->setCaption(d.text);
  if (auto* edit = dynamic_cast<Edit*>(&control)) {
    edit->setReadOnly(d.options & ReadOnly);
    edit->setMaxLength(d.maxLength);
    edit->setAlignment(d.options & CenterText ? Edit::Alignment::Center : Edit::Alignment::Left);
    edit->setText(d.text);
  }
  if (auto* button = dynamic_cast<Button*>(&control)) {
    button->setCaption(d.text);
    button->setModalResult(d.modalResult);
    button->setFocusOnClick(!(d.options & KeepsFocusAway));
  }
  if (auto* combo = dynamic_cast<ComboBox*>(&control)) combo->setText(d.text);
  if (auto* panel = dynamic_cast<Panel*>(&control)) {
    panel->setCaption(d.text);
    panel->setBevel(d.options & BevelRaised ? Panel::Bevel::Raised : Panel::Bevel::None);
  }
  if (auto* image = dynamic_cast<Image*>(&control)) {
    image->setDrawing(d.drawPicture);
    if (d.picture.data) image->loadPicture(d.picture.data, d.picture.size);
    image->setHint(d.hint);
    image->setShowHint(d.options & ShowHint);
  }
  control.setAccessible(d.accessible);
  control.setVisible(!(d.options & Hidden));
  control.setEnabled(!(d.options & Disabled));
}

}  // namespace

Form::Form(std::string name) : Control(std::move(name), nullptr) { byName_[this->name()] = this; }

Form::~Form() {
  if (prepareSource_) g_source_remove(prepareSource_);
  // Children go before their parents: the reverse of creation.
  while (!owned_.empty()) owned_.pop_back();
}

template <class T>
T& Form::own(std::unique_ptr<T> component) {
  T& ref = *component;
  byName_[ref.name()] = &ref;
  owned_.push_back(std::move(component));
  return ref;
}

void Form::load(const FormDescription& d) {
  setBounds(0, 0, d.width, d.height);
  menuHeight_ = d.menuHeight;
  setColor(d.color);
  setCaption(d.caption);

  // The controls are created before any text is set, so change handlers that look
  // other controls up find them all.
  for (const ControlDescription& cd : d.controls) {
    Control* parent = cd.parent.empty() ? this : &get<Control>(cd.parent);
    own(makeControl(cd, parent));
  }
  for (const ControlDescription& cd : d.controls) {
    Control& control = get<Control>(cd.name);
    configure(control, cd);
    bindEvents(control, cd);
    if (cd.options & DefaultButton) defaultButton_ = dynamic_cast<Button*>(&control);
  }

  for (const TimerDescription& td : d.timers) {
    Timer& timer = own(std::make_unique<Timer>(td.name));
    timer.setInterval(td.interval);
    timer.setEnabled(td.enabled);
    timer.onTimer = td.onTimer;
  }

  menu_ = std::make_unique<MainMenu>(d.menuName);
  byName_[menu_->name()] = menu_.get();
  for (const MenuDescription& md : d.menu) {
    auto item = std::make_unique<MenuItem>(md.name, md.caption);
    item->setEnabled(md.enabled);
    if (md.onClick) item->onClick = md.onClick;
    MenuItem& added = md.parent.empty() ? menu_->add(std::move(item)) : get<MenuItem>(md.parent).add(std::move(item));
    byName_[added.name()] = &added;
  }

  firstFocus_ = d.activeControl.empty() ? nullptr : &get<Control>(d.activeControl);
  if (d.onCreate) onCreate = d.onCreate;
  if (d.onClose) onClose = d.onClose;
  if (d.onPrepare) onPrepare = d.onPrepare;
}

Component* Form::findComponent(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

void Form::setCaption(const std::string& caption) {
  caption_ = caption;
  if (peer_) gtk_window_set_title(GTK_WINDOW(peer_), caption_.c_str());
}

bool Form::handleReturnKey() {
  if (!defaultButton_ || !defaultButton_->isShowing() || !defaultButton_->enabled()) return false;
  defaultButton_->click();
  return true;
}

void Form::holdKeys(int milliseconds) {
  if (!peer_ || !gtk_widget_get_realized(peer_)) return;
  keysHeldFrom_ = gdk_x11_get_server_time(gtk_widget_get_window(peer_));
  keysHeldFor_ = static_cast<std::uint32_t>(milliseconds);
  keysHeldUntilRelease_ = keysDown_;
}

bool Form::keyHeldBack(unsigned keycode, bool press, bool inThisWindow, std::uint32_t time) {
  // Unsigned: the server's clock wraps round after 49 days.
  const bool holding = keysHeldFor_ > 0 && time - keysHeldFrom_ < keysHeldFor_;
  if (!press) {
    keysDown_.erase(keycode);
    const bool held = keysHeldUntilRelease_.erase(keycode) > 0;
    return inThisWindow && (held || holding);
  }
  keysDown_.insert(keycode);
  if (!inThisWindow) return false;
  // A key pressed meanwhile stays held back while it repeats.
  if (holding) keysHeldUntilRelease_.insert(keycode);
  return keysHeldUntilRelease_.count(keycode) > 0;
}

void Form::noteFocus(Control* control) {
  if (control == activeControl_) return;
  Control* previous = activeControl_;
  activeControl_ = control;
  if (previous) {
    previous->restoreDescription();
    previous->focusLeft();
  }
}

void Form::announce(const std::string& text) {
  announcements_.push_back(text);
  if (announcements_.size() > 32) announcements_.pop_front();
  Control* speaker = activeControl_ && activeControl_->peer() ? activeControl_ : this;
  if (peer_) speaker->announce(text);
}

void Form::showForm() {
  shown_ = true;
  // The focus is placed before the window appears: otherwise GTK gives it to the
  // first control of the tab order, which selects that control's text.
  // The designer's choice may lie under a panel, where typed keys would go
  // nowhere: then the first control of the tab order that the pupil sees.
  if (firstFocus_ && firstFocus_->canFocus() && !firstFocus_->underCover()) firstFocus_->setFocus();
  else if (Control* first = firstInTabOrder(this)) first->setFocus();
  if (!peer_) return;
  // What waits for the idle time (the lists' stores, filled once after a batch of
  // changes) is done before the window shows: after, it would cost a second layout
  // of the whole window before the first frame.
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
  gtk_widget_show(peer_);
  // Pictures at a scale that wait under a panel for their widgets are painted on
  // the server once the window is drawn and idle, and the owner prepares what else
  // its first screens draw: at a whiteboard's size that took most of the time from
  // "Jouer" to the ready screen.
  if (formScaled() && !prepareSource_)
    prepareSource_ = g_idle_add_full(
        G_PRIORITY_LOW,
        [](gpointer form) -> gboolean {
          static_cast<Form*>(form)->prepareHidden();
          return FALSE;
        },
        this, nullptr);
  // The active control may still wait under a panel for its peer; GTK then gave the
  // focus to the first control of the tab order and selected its text. Nothing
  // shows the focus until the control is made, as when it has it under the panel.
  if (activeControl_ && !activeControl_->peer()) {
    GtkWidget* chosen = gtk_window_get_focus(GTK_WINDOW(peer_));
    if (chosen && GTK_IS_EDITABLE(chosen)) {
      const gint at = gtk_editable_get_position(GTK_EDITABLE(chosen));
      gtk_editable_select_region(GTK_EDITABLE(chosen), at, at);
    }
    gtk_window_set_focus(GTK_WINDOW(peer_), nullptr);
  }
}

void Form::prepareHidden() {
  prepareSource_ = 0;
  for (auto& owned : owned_)
    if (auto* image = dynamic_cast<Image*>(owned.get()); image && !image->peer()) image->prepare();
  if (onPrepare) dispatch([this] { onPrepare(*this); });
}

void Form::close() {
  if (onClose && !dispatch([this] { onClose(*this); })) return;
  if (peer_) gtk_widget_hide(peer_);
  shown_ = false;
  Application::instance().terminate();
}

GtkWidget* Form::makePeer() {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), caption_.c_str());
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  if (placement_.centredByToolkit)
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  else
    gtk_window_move(GTK_WINDOW(window), placement_.window.x, placement_.window.y);
  g_signal_connect(window, "delete-event", G_CALLBACK(FormPeer::deleteEvent), this);
  g_signal_connect(window, "key-press-event", G_CALLBACK(FormPeer::keyPress), this);

  GtkWidget* box = gtk_vbox_new(FALSE, 0);
  if (Application::instance().fullScreen()) {
    // The form in the middle of the monitor; the window's own background, in the
    // form's colour, fills the margins.
    GtkWidget* stage = gtk_fixed_new();
    gtk_fixed_put(GTK_FIXED(stage), box, placement_.formX, placement_.formY);
    gtk_widget_set_size_request(stage, placement_.window.width, placement_.window.height);
    gtk_container_add(GTK_CONTAINER(window), stage);
    gtk_widget_show(stage);
    gtk_window_fullscreen(GTK_WINDOW(window));
  } else {
    gtk_container_add(GTK_CONTAINER(window), box);
  }
  const int menuHeight = scaledCoordinate(menuHeight_);
  if (menu_) gtk_box_pack_start(GTK_BOX(box), menu_->makePeer(menuHeight), FALSE, FALSE, 0);
  client_ = gtk_fixed_new();
  gtk_fixed_set_has_window(GTK_FIXED(client_), TRUE);
  gtk_widget_set_size_request(client_, scaledCoordinate(width()), scaledCoordinate(height()) - menuHeight);
  gtk_box_pack_start(GTK_BOX(box), client_, FALSE, FALSE, 0);
  gtk_widget_show_all(box);
  return window;
}

void Form::applyColor() {
  if (color() == clDefault || !client_) return;
  const GdkColor c = gdkColor(color());
  gtk_widget_modify_bg(client_, GTK_STATE_NORMAL, &c);
  if (Application::instance().fullScreen()) gtk_widget_modify_bg(peer_, GTK_STATE_NORMAL, &c);
}

void Form::placeOnScreen() {
  placement_ = Application::instance().fullScreen() ? placeFullScreen(width(), height(), currentMonitor())
                                                    : placeInWorkArea(width(), height(), currentWorkArea());
  setFormScale(placement_.scale);
  if (formScaled()) scaleToolkitDefaults(placement_.scale);
}

void Form::createWindow() {
  placeOnScreen();
  gtk_key_snooper_install(snoopKeys, this);
  createPeers();
  skipCoveredInTabOrder();
  setFocusChain(this);
  for (auto& owned : owned_)
    if (auto* panel = dynamic_cast<Panel*>(owned.get()); panel && panel->peer()) setFocusChain(panel);
  for (auto& owned : owned_)
    if (auto* timer = dynamic_cast<Timer*>(owned.get())) timer->attachToMainLoop();
}

void Form::peersAdded(Control* container) {
  skipCoveredInTabOrder();
  if (container) setFocusChain(container);
  for (auto& owned : owned_)
    if (auto* panel = dynamic_cast<Panel*>(owned.get()); panel && panel->peer()) setFocusChain(panel);
}

Control* Form::firstInTabOrder(Control* container) {
  std::vector<Control*> ordered;
  for (Control* child : container->children())
    if (child->tabOrder() >= 0) ordered.push_back(child);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](Control* a, Control* b) { return a->tabOrder() < b->tabOrder(); });
  for (Control* child : ordered) {
    if (!child->children().empty()) {
      if (!child->isShowing() || child->underCover()) continue;
      if (Control* inside = firstInTabOrder(child)) return inside;
    } else if (child->canFocus() && !child->underCover()) {
      return child;
    }
  }
  return nullptr;
}

void Form::skipCoveredInTabOrder() {
  for (auto& owned : owned_) {
    auto* control = dynamic_cast<Control*>(owned.get());
    GtkWidget* widget = control && control->peer() ? control->accessibleWidget() : nullptr;
    if (widget && (GTK_IS_ENTRY(widget) || GTK_IS_BUTTON(widget) || GTK_IS_TREE_VIEW(widget)))
      gtk_widget_set_can_focus(widget, !control->underCover());
    if (widget) {
      setCoveredForReaders(widget, control->covered());
      if (control->peer() != widget) setCoveredForReaders(control->peer(), control->covered());
    }
  }
}

// The tab order of a container's children that have peers, lowest first.
void Form::setFocusChain(Control* container) {
  GtkWidget* target = container == this ? client_ : container->peer();
  if (!target) return;
  std::vector<Control*> ordered;
  for (Control* child : container->children())
    if (child->tabOrder() >= 0 && child->peer()) ordered.push_back(child);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](Control* a, Control* b) { return a->tabOrder() < b->tabOrder(); });
  GList* chain = nullptr;
  for (Control* child : ordered) chain = g_list_append(chain, child->peer());
  gtk_container_set_focus_chain(GTK_CONTAINER(target), chain);
  g_list_free(chain);
}

}  // namespace widgets
