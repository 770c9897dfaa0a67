#include "widgets/accessibility.h"

#include <gtk/gtk.h>

#include <cmath>
#include <string>

#include "widgets/button.h"
#include "widgets/combo_box.h"
#include "widgets/control.h"
#include "widgets/edit.h"
#include "widgets/form.h"
#include "widgets/image.h"
#include "widgets/label.h"
#include "widgets/list_box.h"
#include "widgets/panel.h"

namespace widgets {

// --- the model -----------------------------------------------------------------

Role roleOf(const Control& control) {
  if (control.accessible().role != Role::Automatic) return control.accessible().role;
  if (dynamic_cast<const Edit*>(&control)) return Role::Text;
  if (dynamic_cast<const Button*>(&control)) return Role::PushButton;
  if (dynamic_cast<const Label*>(&control)) return Role::Label;
  if (dynamic_cast<const ComboBox*>(&control)) return Role::ComboBox;
  if (dynamic_cast<const ListBox*>(&control)) return Role::List;
  if (dynamic_cast<const Panel*>(&control)) return Role::Panel;
  if (dynamic_cast<const Image*>(&control)) return Role::Picture;
  return Role::Panel;  // the form itself
}

const char* roleName(Role role) {
  switch (role) {
    case Role::Automatic: return "automatic";
    case Role::Text: return "text";
    case Role::PushButton: return "push button";
    case Role::Label: return "label";
    case Role::ComboBox: return "combo box";
    case Role::List: return "list";
    case Role::Panel: return "panel";
    case Role::Picture: return "image";
    case Role::ProgressBar: return "progress bar";
  }
  return "";
}

void Control::setAccessible(const Accessible& accessible) {
  accessible_ = accessible;
  if (peer_) pushAccessible();
}

void Control::setAccessibleName(const std::string& name) {
  accessible_.name = name;
  if (peer_) pushAccessible();
}

void Control::setAccessibleDescription(const std::string& description) {
  if (accessible_.description == description) return;
  accessible_.description = description;
  if (peer_) pushAccessible();
}

void Control::setAccessibleValue(int value) {
  if (accessible_.value == value) return;
  accessible_.value = value;
  if (peer_) pushAccessible();
}

void Control::setMark(Mark mark) {
  if (mark_ == mark) return;
  mark_ = mark;
  if (peer_) {
    applyLook();
    pushAccessible();
  }
}

std::string Control::accessibleName() const {
  if (!accessible_.name.empty()) return accessible_.name;
  std::string shown;
  if (auto* button = dynamic_cast<const Button*>(this)) shown = button->caption();
  if (auto* label = dynamic_cast<const Label*>(this)) shown = label->caption();
  for (char& c : shown)
    if (c == '\r' || c == '\n') c = ' ';
  return shown;
}

std::string Control::spokenDescription() const {
  std::string said = accessible_.description;
  if (mark_ == Mark::None) return said;
  if (!said.empty()) said += " ";
  return said + (mark_ == Mark::Wrong ? "Faux." : "Juste.");
}

// --- the peer ------------------------------------------------------------------

namespace {

// ATK objects exist for real only when the accessibility modules are loaded
// (GTK_MODULES=gail:atk-bridge); otherwise every widget shares a no-op object and
// there is nobody to tell.
bool bridgeLoaded() {
  static const bool loaded = [] {
    AtkObjectFactory* factory = atk_registry_get_factory(atk_get_default_registry(), GTK_TYPE_WIDGET);
    return factory && atk_object_factory_get_accessible_type(factory) != ATK_TYPE_NO_OP_OBJECT;
  }();
  return loaded;
}

AtkObject* atkOf(GtkWidget* widget) {
  if (!widget || !bridgeLoaded()) return nullptr;
  return gtk_widget_get_accessible(widget);
}

AtkRole atkRole(Role role) {
  switch (role) {
    case Role::Text: return ATK_ROLE_TEXT;
    case Role::PushButton: return ATK_ROLE_PUSH_BUTTON;
    case Role::Label: return ATK_ROLE_LABEL;
    case Role::ComboBox: return ATK_ROLE_COMBO_BOX;
    case Role::List: return ATK_ROLE_LIST;
    case Role::Panel: return ATK_ROLE_PANEL;
    case Role::Picture: return ATK_ROLE_IMAGE;
    case Role::ProgressBar: return ATK_ROLE_PROGRESS_BAR;
    case Role::Automatic: break;
  }
  return ATK_ROLE_UNKNOWN;
}

void setRelation(AtkObject* from, AtkRelationType type, AtkObject* to) {
  AtkRelationSet* set = atk_object_ref_relation_set(from);
  if (!atk_relation_set_contains_target(set, type, to)) atk_object_add_relationship(from, type, to);
  g_object_unref(set);
}

// The value area: a drawing area whose accessible is a progress bar with a value.
// Its accessible derives from whatever type the accessibility module gives a
// plain widget, found at run time, so it keeps the component and focus support.
struct ValueArea {
  GtkDrawingArea parent;
};
struct ValueAreaClass {
  GtkDrawingAreaClass parent;
};

G_DEFINE_TYPE(ValueArea, value_area, GTK_TYPE_DRAWING_AREA)
void value_area_class_init(ValueAreaClass*) {}
void value_area_init(ValueArea*) {}

const char* const kValueKey = "zedix-value";
const char* const kMaximumKey = "zedix-maximum";

int valueOf(AtkValue* object, const char* key) {
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(object));
  return widget ? GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), key)) : 0;
}

void setDouble(GValue* value, double number) {
  memset(value, 0, sizeof(GValue));
  g_value_init(value, G_TYPE_DOUBLE);
  g_value_set_double(value, number);
}

extern "C" {
void valueCurrent(AtkValue* object, GValue* value) { setDouble(value, valueOf(object, kValueKey)); }
void valueMaximum(AtkValue* object, GValue* value) { setDouble(value, valueOf(object, kMaximumKey)); }
void valueMinimum(AtkValue*, GValue* value) { setDouble(value, 0); }
void valueIncrement(AtkValue*, GValue* value) { setDouble(value, 1); }
void valueAndText(AtkValue* object, gdouble* value, gchar** text) {
  const int n = valueOf(object, kValueKey);
  if (value) *value = n;
  if (text) *text = g_strdup_printf("%d point%s", n, n > 1 ? "s" : "");
}
AtkRange* valueRange(AtkValue* object) { return atk_range_new(0, valueOf(object, kMaximumKey), nullptr); }
gdouble valueStep(AtkValue*) { return 1; }

void valueInterfaceInit(gpointer iface, gpointer) {
  auto* value = static_cast<AtkValueIface*>(iface);
  value->get_current_value = valueCurrent;
  value->get_maximum_value = valueMaximum;
  value->get_minimum_value = valueMinimum;
  value->get_minimum_increment = valueIncrement;
  value->get_value_and_text = valueAndText;
  value->get_range = valueRange;
  value->get_increment = valueStep;
}

AtkRole (*parentRole)(AtkObject*) = nullptr;
AtkRole valueAreaRole(AtkObject*) { return ATK_ROLE_PROGRESS_BAR; }
void valueAccessibleClassInit(gpointer klass, gpointer) {
  auto* atk = ATK_OBJECT_CLASS(klass);
  parentRole = atk->get_role;
  atk->get_role = valueAreaRole;
}
}

GType valueAccessibleType() {
  static GType type = 0;
  if (type) return type;
  AtkObjectFactory* factory = atk_registry_get_factory(atk_get_default_registry(), GTK_TYPE_WIDGET);
  const GType parent = atk_object_factory_get_accessible_type(factory);
  GTypeQuery query;
  g_type_query(parent, &query);
  GTypeInfo info{};
  info.class_size = static_cast<guint16>(query.class_size);
  info.class_init = valueAccessibleClassInit;
  info.instance_size = static_cast<guint16>(query.instance_size);
  type = g_type_register_static(parent, "ZedixValueAccessible", &info, GTypeFlags(0));
  const GInterfaceInfo valueInfo{valueInterfaceInit, nullptr, nullptr};
  g_type_add_interface_static(type, ATK_TYPE_VALUE, &valueInfo);
  return type;
}

// The factory that makes the value area's accessible.
struct ValueFactory {
  AtkObjectFactory parent;
};
struct ValueFactoryClass {
  AtkObjectFactoryClass parent;
};
G_DEFINE_TYPE(ValueFactory, value_factory, ATK_TYPE_OBJECT_FACTORY)
AtkObject* valueFactoryCreate(GObject* widget) {
  AtkObject* object = ATK_OBJECT(g_object_new(valueAccessibleType(), nullptr));
  atk_object_initialize(object, widget);
  return object;
}
GType valueFactoryType() { return valueAccessibleType(); }
void value_factory_class_init(ValueFactoryClass* klass) {
  klass->parent.create_accessible = valueFactoryCreate;
  klass->parent.get_accessible_type = valueFactoryType;
}
void value_factory_init(ValueFactory*) {}

}  // namespace

GtkWidget* newValueArea() {
  static bool registered = false;
  if (!registered && bridgeLoaded()) {
    atk_registry_set_factory_type(atk_get_default_registry(), value_area_get_type(), value_factory_get_type());
    registered = true;
  }
  return GTK_WIDGET(g_object_new(value_area_get_type(), nullptr));
}

GtkWidget* Control::accessibleWidget() const {
  GtkWidget* focus = focusWidget();
  return focus ? focus : peer_;
}

void Control::pushAccessible() {
  GtkWidget* widget = accessibleWidget();
  AtkObject* atk = atkOf(widget);
  if (!atk) return;
  // A caption is left to the toolkit, which follows it when it changes: a name set
  // here would stay fixed.
  const std::string& name = accessible_.name;
  if (!name.empty()) atk_object_set_name(atk, name.c_str());
  const std::string description = spokenDescription();
  const char* old = atk_object_get_description(atk);
  if (!focused() && description != (old ? old : "")) atk_object_set_description(atk, description.c_str());
  if (accessible_.role != Role::Automatic && accessible_.role != Role::ProgressBar)
    atk_object_set_role(atk, atkRole(accessible_.role));
  // A combo box speaks through its text field and as a whole.
  if (widget != peer_ && !GTK_IS_SCROLLED_WINDOW(peer_)) {
    if (AtkObject* outer = atkOf(peer_); outer && !name.empty()) atk_object_set_name(outer, name.c_str());
  }
  if (accessible_.role == Role::ProgressBar) {
    const int maximum = accessible_.maximum > accessible_.value ? accessible_.maximum : accessible_.value;
    const int before = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), kValueKey));
    g_object_set_data(G_OBJECT(widget), kValueKey, GINT_TO_POINTER(accessible_.value));
    g_object_set_data(G_OBJECT(widget), kMaximumKey, GINT_TO_POINTER(maximum));
    if (before != accessible_.value) {
      g_object_notify(G_OBJECT(atk), "accessible-value");
      if (g_signal_lookup("value-changed", ATK_TYPE_VALUE) && ATK_IS_VALUE(atk)) {
        gchar* text = g_strdup_printf("%d", accessible_.value);
        g_signal_emit_by_name(atk, "value-changed", static_cast<gdouble>(accessible_.value), text);
        g_free(text);
      }
    }
  }
  if (!accessible_.labelledBy.empty()) {
    Form* owner = const_cast<Control*>(this)->form();
    Control* label = owner ? owner->find<Control>(accessible_.labelledBy) : nullptr;
    if (AtkObject* labelAtk = label ? atkOf(label->accessibleWidget()) : nullptr) {
      setRelation(atk, ATK_RELATION_LABELLED_BY, labelAtk);
      setRelation(labelAtk, ATK_RELATION_LABEL_FOR, atk);
    }
  }
}

void Control::restoreDescription() {
  if (peer_) pushAccessible();
}

bool Control::announce(const std::string& text) {
  GtkWidget* widget = peer_ ? accessibleWidget() : nullptr;
  AtkObject* atk = atkOf(widget);
  if (!atk) return false;
  // The same text twice in a row is still a new event for the reader.
  const char* old = atk_object_get_description(atk);
  if (old && text == old) atk_object_set_description(atk, "");
  atk_object_set_description(atk, text.c_str());
  if (g_signal_lookup("announcement", ATK_TYPE_OBJECT)) g_signal_emit_by_name(atk, "announcement", text.c_str());
  return true;
}

}  // namespace widgets
