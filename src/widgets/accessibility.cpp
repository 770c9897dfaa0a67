/*
 * Keeps each control's accessible model (role, name, description, value, mark) and pushes it to
 * the ATK object that GTK gives the control's widget, but only while the accessibility bridge is
 * loaded. The Control setters store the new data and call pushAccessible only once a peer widget
 * exists. pushAccessible then sets the name, description, role, relations and state flags. States
 * the toolkit cannot compute (an invalid entry, a covered widget) are kept as data on the widget;
 * statesWithOurs, swapped into the accessible class's ref_state_set, adds them. A value area is a
 * drawing area whose accessible, made by its own factory, reads as a progress bar and may hold one
 * child, the part, which reads a count in words.
 */
#include "widgets/accessibility.h"

#include <gtk/gtk.h>

#include <cmath>
#include <string>
#include <unordered_map>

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
  // An explicit role wins; otherwise the first class that matches, in this order, decides, so the
  // order matters for a control that is more than one of these.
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
  // Reached only for a value outside the enumerators, which the switch does not list.
  return "";
}

void Control::setAccessible(const Accessible& accessible) {
  // Replaces the whole model and pushes even when nothing changed, unlike the setters below, which
  // compare first.
  accessible_ = accessible;
  if (peer_) pushAccessible();
}

void Control::setAccessibleName(const std::string& name) {
  accessible_.name = name;
  if (peer_) pushAccessible();
}

void Control::setAccessibleDescription(const std::string& description) {
  // Unchanged text returns early, so a repeated call sends a reader no description change.
  if (accessible_.description == description) return;
  accessible_.description = description;
  if (peer_) pushAccessible();
}

void Control::setAccessibleValue(int value) {
  if (accessible_.value == value) return;
  accessible_.value = value;
  if (peer_) pushAccessible();
}

void Control::setAccessiblePart(int value, const std::string& text) {
  if (accessible_.partValue == value && accessible_.partText == text) return;
  accessible_.partValue = value;
  accessible_.partText = text;
  if (peer_) pushAccessible();
}

void Control::withdrawJudgement() {
  // Only a mark still in force can be withdrawn. The mark itself stays: spokenDescription drops
  // the verdict and pushAccessible clears the invalid flag.
  if (mark_ == Mark::None || judgementWithdrawn_) return;
  judgementWithdrawn_ = true;
  if (peer_) pushAccessible();
}

void Control::setMark(Mark mark) {
  // The same mark returns early only while it is not withdrawn, so setting it again after
  // withdrawJudgement restores the judgement.
  if (mark_ == mark && !judgementWithdrawn_) return;
  mark_ = mark;
  judgementWithdrawn_ = false;
  if (peer_) {
    // Without a peer only the fields change; the look and the accessible are updated together once
    // there is one.
    applyLook();
    pushAccessible();
  }
}

std::string Control::accessibleName() const {
  // An explicit name wins. Otherwise a button's or label's caption is used, with each line break
  // turned into a space, so "a\r\nb" reads "a  b" with two spaces. Other controls give an empty
  // name.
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
  // No mark, or a withdrawn one, leaves the description as set. Otherwise the verdict is appended:
  // "Choisis un nombre" with Mark::Wrong gives "Choisis un nombre Faux.", and any mark other than
  // Wrong reads "Juste.".
  if (mark_ == Mark::None || judgementWithdrawn_) return said;
  if (!said.empty()) said += " ";
  return said + (mark_ == Mark::Wrong ? "Faux." : "Juste.");
}

// --- the peer ------------------------------------------------------------------

namespace {

// ATK objects exist for real only when the accessibility modules are loaded
// (GTK_MODULES=gail:atk-bridge); otherwise every widget shares a no-op object and
// there is nobody to tell.
bool bridgeLoaded() {
  // Computed once, on the first call, and kept for the whole run.
  static const bool loaded = [] {
    AtkObjectFactory* factory = atk_registry_get_factory(atk_get_default_registry(), GTK_TYPE_WIDGET);
    return factory && atk_object_factory_get_accessible_type(factory) != ATK_TYPE_NO_OP_OBJECT;
  }();
  return loaded;
}

AtkObject* atkOf(GtkWidget* widget) {
  // Null for a null widget or without the bridge, so every caller stops before touching ATK.
  if (!widget || !bridgeLoaded()) return nullptr;
  return gtk_widget_get_accessible(widget);
}

// The description an object reads, set without telling anyone: for the focused
// control, whose description changes are spoken.
void setDescriptionSilently(AtkObject* atk, const std::string& description) {
  // Writes the field directly, bypassing atk_object_set_description and its property notification.
  // The old string is freed first, since the object owns a g_strdup copy.
  g_free(atk->description);
  atk->description = g_strdup(description.c_str());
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
    // Automatic has no ATK role. pushAccessible never asks for it, nor for ProgressBar.
    case Role::Automatic: break;
  }
  return ATK_ROLE_UNKNOWN;
}

void setRelation(AtkObject* from, AtkRelationType type, AtkObject* to) {
  AtkRelationSet* set = atk_object_ref_relation_set(from);
  // Checked first so that pushing the same control again does not add the relation twice; the set
  // comes back referenced and is released.
  if (!atk_relation_set_contains_target(set, type, to)) atk_object_add_relationship(from, type, to);
  g_object_unref(set);
}

// --- states the toolkit cannot know ---------------------------------------------
// A box judged wrong is an invalid entry; a widget under a panel is not showing.
// Both are kept on the widget and added to whatever state set the accessible's own
// class computes, once its class is patched.

const char* const kInvalidKey = "zedix-invalid";
const char* const kCoveredKey = "zedix-covered";

using StatesFunction = AtkStateSet* (*)(AtkObject*);
// The original ref_state_set of each accessible class patched so far, keyed by exact type, so
// statesWithOurs can still call it.
std::unordered_map<GType, StatesFunction>& ownStates() {
  static std::unordered_map<GType, StatesFunction> functions;
  return functions;
}
// The object and class whose own function runs now: a class that chains up to its
// parent's calls us again, and we go on with the parent's own.
struct StatesRunning {
  AtkObject* object;
  GType type;
};
// The call in progress. It is restored after each original returns, so nested and later calls see
// the state they started with.
StatesRunning statesRunning{nullptr, 0};

void adjustStates(AtkObject* object, AtkStateSet* set) {
  // Only accessibles of GTK widgets carry the flags; other objects are left as they are.
  GtkWidget* widget = GTK_IS_ACCESSIBLE(object) ? gtk_accessible_get_widget(GTK_ACCESSIBLE(object)) : nullptr;
  if (!widget) return;
  if (g_object_get_data(G_OBJECT(widget), kInvalidKey)) atk_state_set_add_state(set, ATK_STATE_INVALID_ENTRY);
  if (g_object_get_data(G_OBJECT(widget), kCoveredKey)) {
    // Covering removes the focused state along with showing, so a covered widget reports neither.
    atk_state_set_remove_state(set, ATK_STATE_SHOWING);
    atk_state_set_remove_state(set, ATK_STATE_FOCUSED);
  }
}

extern "C" AtkStateSet* statesWithOurs(AtkObject* object) {
  const StatesRunning outer = statesRunning;
  // A fresh call starts at the object's own type. A call made while this object's original for
  // type T runs is that original chaining up, so the search starts at T's parent. Example: B and
  // its parent P are both patched. B's original calls P's slot, which is statesWithOurs; that call
  // now runs P's original, not B's again.
  const GType from = outer.object == object ? g_type_parent(outer.type) : G_OBJECT_TYPE(object);
  for (GType type = from; type; type = g_type_parent(type)) {
    auto found = ownStates().find(type);
    if (found == ownStates().end()) continue;
    statesRunning = {object, type};
    AtkStateSet* set = found->second(object);
    statesRunning = outer;
    // Only the outermost call adds our states, so a chain through several patched classes adjusts
    // the set once.
    if (outer.object != object) adjustStates(object, set);
    return set;
  }
  // With no patched type on the way up, the result is an empty set, which the caller owns like any
  // ref_state_set result.
  return atk_state_set_new();
}

void patchStates(AtkObject* atk) {
  auto* klass = ATK_OBJECT_GET_CLASS(atk);
  // Returns when there is no original to wrap or it is already wrapped: patching twice would store
  // statesWithOurs as its own original and recurse.
  if (!klass->ref_state_set || klass->ref_state_set == statesWithOurs) return;
  // The original is stored before the slot is swapped. The swap changes the class struct, so it
  // affects every object of this exact type from now on.
  ownStates()[G_OBJECT_TYPE(atk)] = klass->ref_state_set;
  klass->ref_state_set = statesWithOurs;
}

void setFlag(GtkWidget* widget, const char* key, bool on, AtkStateType state, bool stateWhenOn) {
  const bool was = g_object_get_data(G_OBJECT(widget), key) != nullptr;
  // The same value as stored means no write and no event.
  if (was == on) return;
  g_object_set_data(G_OBJECT(widget), key, on ? GINT_TO_POINTER(1) : nullptr);
  if (AtkObject* atk = atkOf(widget)) {
    patchStates(atk);
    // The reported state is on when the flag means the state holds. For covered, stateWhenOn is
    // false, so covering sends SHOWING false and uncovering sends SHOWING true.
    atk_object_notify_state_change(atk, state, on == stateWhenOn);
  }
}

// The value area: a drawing area whose accessible is a progress bar with a value.
// Its accessible derives from whatever type the accessibility module gives a
// plain widget, found at run time, so it keeps the component and focus support.
struct ValueArea {
  // Holds nothing of its own: the type exists so that a factory can be registered for it alone.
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
  // Values are stored on the widget as pointer-sized ints; missing data reads as 0.
  return widget ? GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), key)) : 0;
}

void setDouble(GValue* value, double number) {
  // g_value_init needs a zeroed GValue, and callers may hand in storage they never cleared.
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
  if (value) *value = valueOf(object, kValueKey);
  // No text: a reader says the share of the maximum, as for any progress bar.
  if (text) *text = nullptr;
}
// The range is new and belongs to the caller; its minimum is always 0, as valueMinimum reports.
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

const char* const kPartKey = "zedix-part";

AtkRole (*parentRole)(AtkObject*) = nullptr;
// The base class's child functions, saved in valueAccessibleClassInit, so the area keeps its own
// children and adds the part after them.
gint (*parentChildCount)(AtkObject*) = nullptr;
AtkObject* (*parentChild)(AtkObject*, gint) = nullptr;

AtkObject* partOf(AtkObject* object) {
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(object));
  return widget ? static_cast<AtkObject*>(g_object_get_data(G_OBJECT(widget), kPartKey)) : nullptr;
}

AtkRole valueAreaRole(AtkObject*) { return ATK_ROLE_PROGRESS_BAR; }
gint valueAreaChildCount(AtkObject* object) {
  // The part adds one child after the parent's: with no children of its own, the count is 1 and
  // the part is child 0.
  return (parentChildCount ? parentChildCount(object) : 0) + (partOf(object) ? 1 : 0);
}
AtkObject* valueAreaChild(AtkObject* object, gint index) {
  const gint own = parentChildCount ? parentChildCount(object) : 0;
  AtkObject* part = partOf(object);
  // The part sits at the index just past the parent's children. ref_child returns a new reference,
  // hence the g_object_ref.
  if (part && index == own) return ATK_OBJECT(g_object_ref(part));
  return index < own && parentChild ? parentChild(object, index) : nullptr;
}
void valueAccessibleClassInit(gpointer klass, gpointer) {
  auto* atk = ATK_OBJECT_CLASS(klass);
  // Read before overriding: the class struct starts as a copy of the parent's, so these are still
  // the parent's functions.
  parentRole = atk->get_role;
  parentChildCount = atk->get_n_children;
  parentChild = atk->ref_child;
  atk->get_role = valueAreaRole;
  atk->get_n_children = valueAreaChildCount;
  atk->ref_child = valueAreaChild;
}
}

// The part: an accessible of its own inside the value area, a count that reads in
// words. It lies where the area lies and shows when the area shows.
struct PartAccessible {
  AtkObject parent;
  // value, maximum and text mirror the last pushPart; text is owned here and freed in
  // partFinalize.
  int value;
  int maximum;
  gchar* text;
};
struct PartAccessibleClass {
  AtkObjectClass parent;
};

extern "C" {
void partCurrent(AtkValue* object, GValue* value) {
  setDouble(value, reinterpret_cast<PartAccessible*>(object)->value);
}
void partMaximum(AtkValue* object, GValue* value) {
  setDouble(value, reinterpret_cast<PartAccessible*>(object)->maximum);
}
void partValueAndText(AtkValue* object, gdouble* value, gchar** text) {
  auto* part = reinterpret_cast<PartAccessible*>(object);
  if (value) *value = part->value;
  // The caller owns the copy; a missing text reads as an empty string.
  if (text) *text = g_strdup(part->text ? part->text : "");
}
AtkRange* partRange(AtkValue* object) {
  return atk_range_new(0, reinterpret_cast<PartAccessible*>(object)->maximum, nullptr);
}
void partValueInit(gpointer iface, gpointer) {
  auto* value = static_cast<AtkValueIface*>(iface);
  value->get_current_value = partCurrent;
  value->get_maximum_value = partMaximum;
  value->get_minimum_value = valueMinimum;
  value->get_minimum_increment = valueIncrement;
  value->get_value_and_text = partValueAndText;
  value->get_range = partRange;
  value->get_increment = valueStep;
}
void partExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height, AtkCoordType type) {
  AtkObject* area = atk_object_get_parent(ATK_OBJECT(component));
  if (area && ATK_IS_COMPONENT(area)) {
    // The part reports the area's box; without a component parent it reports an empty box at 0,0.
    atk_component_get_extents(ATK_COMPONENT(area), x, y, width, height, type);
  } else {
    *x = *y = *width = *height = 0;
  }
}
void partComponentInit(gpointer iface, gpointer) {
  static_cast<AtkComponentIface*>(iface)->get_extents = partExtents;
}
AtkStateSet* partStates(AtkObject* object) {
  AtkStateSet* set = atk_state_set_new();
  AtkObject* area = atk_object_get_parent(object);
  if (!area) return set;
  // Copies only visibility from the area's state set, as the area reports it, so a part whose area
  // is not showing is not showing either.
  AtkStateSet* shown = atk_object_ref_state_set(area);
  for (AtkStateType state : {ATK_STATE_VISIBLE, ATK_STATE_SHOWING})
    if (atk_state_set_contains_state(shown, state)) atk_state_set_add_state(set, state);
  g_object_unref(shown);
  return set;
}
// Always 0, the index pushPart announces when it adds the part.
gint partIndex(AtkObject*) { return 0; }
void partFinalize(GObject* object);
void partClassInit(gpointer klass, gpointer) {
  auto* atk = ATK_OBJECT_CLASS(klass);
  atk->ref_state_set = partStates;
  atk->get_index_in_parent = partIndex;
  G_OBJECT_CLASS(klass)->finalize = partFinalize;
}
}

GType partAccessibleType() {
  // Registered once, on first use, together with the value and component interfaces below.
  static GType type = 0;
  if (type) return type;
  GTypeInfo info{};
  info.class_size = sizeof(PartAccessibleClass);
  info.class_init = partClassInit;
  info.instance_size = sizeof(PartAccessible);
  type = g_type_register_static(ATK_TYPE_OBJECT, "ZedixPartAccessible", &info, GTypeFlags(0));
  const GInterfaceInfo valueInfo{partValueInit, nullptr, nullptr};
  g_type_add_interface_static(type, ATK_TYPE_VALUE, &valueInfo);
  const GInterfaceInfo componentInfo{partComponentInit, nullptr, nullptr};
  g_type_add_interface_static(type, ATK_TYPE_COMPONENT, &componentInfo);
  return type;
}

extern "C" void partFinalize(GObject* object) {
  g_free(reinterpret_cast<PartAccessible*>(object)->text);
  // Chains to the parent class's finalize after freeing the text; GObject needs that chain to
  // release the instance.
  G_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(object)))->finalize(object);
}

// Makes or updates the part of a value area; tells a reader what changed.
void pushPart(GtkWidget* widget, AtkObject* area, const Accessible& a) {
  auto* part = static_cast<PartAccessible*>(g_object_get_data(G_OBJECT(widget), kPartKey));
  // The first push makes the part: a label-role child of the area, kept on the widget.
  // g_object_set_data_full takes over the one reference from g_object_new and unrefs it when the
  // data is dropped.
  const bool made = !part;
  if (made) {
    part = static_cast<PartAccessible*>(g_object_new(partAccessibleType(), nullptr));
    atk_object_set_role(ATK_OBJECT(part), ATK_ROLE_LABEL);
    atk_object_set_parent(ATK_OBJECT(part), area);
    g_object_set_data_full(G_OBJECT(widget), kPartKey, part, g_object_unref);
  }
  // Compared before the fields are overwritten; a change of maximum alone does not count as
  // changed.
  const bool changed = made || part->value != a.partValue || g_strcmp0(part->text, a.partText.c_str()) != 0;
  part->value = a.partValue;
  part->maximum = a.partMaximum;
  g_free(part->text);
  part->text = g_strdup(a.partText.c_str());
  // Its name is what it reads: a reader that lists the window's objects says it.
  const std::string name = a.partName + " : " + a.partText;
  // Set only when it differs, so an unchanged push sends no name change.
  if (g_strcmp0(atk_object_get_name(ATK_OBJECT(part)), name.c_str()) != 0)
    atk_object_set_name(ATK_OBJECT(part), name.c_str());
  if (made) {
    // A new part is announced as an added child; after that, only a change of value or text sends
    // a notification.
    g_signal_emit_by_name(area, "children-changed::add", 0, part);
  } else if (changed) {
    g_object_notify(G_OBJECT(part), "accessible-value");
  }
}

GType valueAccessibleType() {
  static GType type = 0;
  if (type) return type;
  // The parent is the type the registry gives a plain widget. Callers reach this only through the
  // value factory, which newValueArea registers only while the bridge is loaded.
  AtkObjectFactory* factory = atk_registry_get_factory(atk_get_default_registry(), GTK_TYPE_WIDGET);
  const GType parent = atk_object_factory_get_accessible_type(factory);
  GTypeQuery query;
  g_type_query(parent, &query);
  GTypeInfo info{};
  // The sizes come from the query because the parent's structs are not known here; the new class
  // and instance add no fields.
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
  // Each value area gets a new accessible of the derived type, initialised with its widget.
  klass->parent.create_accessible = valueFactoryCreate;
  klass->parent.get_accessible_type = valueFactoryType;
}
void value_factory_init(ValueFactory*) {}

}  // namespace

GtkWidget* newValueArea() {
  static bool registered = false;
  // Bound only when the bridge is loaded. bridgeLoaded never changes, so without the bridge the
  // areas keep the default accessible.
  if (!registered && bridgeLoaded()) {
    atk_registry_set_factory_type(atk_get_default_registry(), value_area_get_type(), value_factory_get_type());
    registered = true;
  }
  return GTK_WIDGET(g_object_new(value_area_get_type(), nullptr));
}

void setCoveredForReaders(GtkWidget* widget, bool covered) {
  // A null widget is ignored; covering sends SHOWING false through setFlag.
  if (widget) setFlag(widget, kCoveredKey, covered, ATK_STATE_SHOWING, false);
}

GtkWidget* Control::accessibleWidget() const {
  // The focus widget when the control has one, such as a combo box's text field; otherwise the
  // peer.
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
  // Compared first, so an unchanged description sends no event; a null description counts as
  // empty.
  if (description != (old ? old : "")) {
    // The focused control changes it without a word: a reader speaks a change of
    // the focus's description, and the judgement is announced on its own.
    if (focused()) setDescriptionSilently(atk, description);
    else atk_object_set_description(atk, description.c_str());
  }
  // Invalid only while a Wrong mark is in force; withdrawing the judgement clears the flag.
  setFlag(widget, kInvalidKey, mark_ == Mark::Wrong && !judgementWithdrawn_, ATK_STATE_INVALID_ENTRY, true);
  // Automatic keeps the toolkit's role. A ProgressBar's role comes from the value area's class and
  // is not set here.
  if (accessible_.role != Role::Automatic && accessible_.role != Role::ProgressBar)
    atk_object_set_role(atk, atkRole(accessible_.role));
  // A combo box speaks through its text field and as a whole.
  if (widget != peer_ && !GTK_IS_SCROLLED_WINDOW(peer_)) {
    // Only an explicit name is copied to the outer object; a caption stays with the toolkit.
    if (AtkObject* outer = atkOf(peer_); outer && !name.empty()) atk_object_set_name(outer, name.c_str());
  }
  if (accessible_.role == Role::ProgressBar) {
    // The maximum never falls below the value: a value of 7 with a maximum of 5 is reported as 7
    // of 7.
    const int maximum = accessible_.maximum > accessible_.value ? accessible_.maximum : accessible_.value;
    // Stored on the accessible's widget, where valueOf reads it. Events go out only when the value
    // moved, not when only the maximum changed.
    const int before = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), kValueKey));
    g_object_set_data(G_OBJECT(widget), kValueKey, GINT_TO_POINTER(accessible_.value));
    g_object_set_data(G_OBJECT(widget), kMaximumKey, GINT_TO_POINTER(maximum));
    if (before != accessible_.value) {
      g_object_notify(G_OBJECT(atk), "accessible-value");
      // value-changed is emitted only when the running ATK defines it and the object has the value
      // interface.
      if (g_signal_lookup("value-changed", ATK_TYPE_VALUE) && ATK_IS_VALUE(atk)) {
        gchar* text = g_strdup_printf("%d", accessible_.value);
        g_signal_emit_by_name(atk, "value-changed", static_cast<gdouble>(accessible_.value), text);
        g_free(text);
      }
    }
    // The part is pushed on every progress-bar push that names one; pushPart itself decides
    // whether anything changed.
    if (!accessible_.partName.empty()) pushPart(widget, atk, accessible_);
  }
  if (!accessible_.labelledBy.empty()) {
    Form* owner = const_cast<Control*>(this)->form();
    // The label is found by name in the owning form. With no form, no such control or no
    // accessible, no relation is set.
    Control* label = owner ? owner->find<Control>(accessible_.labelledBy) : nullptr;
    if (AtkObject* labelAtk = label ? atkOf(label->accessibleWidget()) : nullptr) {
      // Both directions are set, and each skips a relation already present.
      setRelation(atk, ATK_RELATION_LABELLED_BY, labelAtk);
      setRelation(labelAtk, ATK_RELATION_LABEL_FOR, atk);
    }
  }
}

void Control::restoreDescription() {
  // Writes the description that spokenDescription gives now, by the same path as any other change.
  if (peer_) pushAccessible();
}

bool Control::announce(const std::string& text) {
  // With no peer or no bridge, nothing is said and the result is false.
  GtkWidget* widget = peer_ ? accessibleWidget() : nullptr;
  AtkObject* atk = atkOf(widget);
  if (!atk) return false;
  // The same text twice in a row is still a new event for the reader.
  const char* old = atk_object_get_description(atk);
  // Cleared first, so that setting the same text again is still a change.
  if (old && text == old) atk_object_set_description(atk, "");
  atk_object_set_description(atk, text.c_str());
  // Once heard, the control reads its own description again: its help, its judgement.
  setDescriptionSilently(atk, spokenDescription());
  // Also sends the announcement signal, when the running ATK defines it.
  if (g_signal_lookup("announcement", ATK_TYPE_OBJECT)) g_signal_emit_by_name(atk, "announcement", text.c_str());
  return true;
}

}  // namespace widgets
