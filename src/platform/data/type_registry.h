#pragma once
// The type registry: for each component type, under its class name, a factory, its fields (set and read by
// name) and its public operations (called by name, with their result). The scene loader builds objects
// through it, buttons and delayed calls call through it, and scripts read and write through it.
//
//   registry.add<Horn>("Horn").field("volume", &Horn::volume).operation("Play", &Horn::Play);
//
// Rotations (Quat) show as Euler angles in degrees. A member of another kind is registered with a
// conversion to one of these (`field(name, member, shown, to, from)`).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/data/event_list.h"
#include "platform/data/value.h"

namespace bl {

enum class FieldKind { Bool, Int, Float, String, Enum, Vec3, Object, Component, List, Events };

struct FieldType {
  FieldKind kind = FieldKind::Int;
  std::vector<std::string> enum_names;                      // Enum: names by value
  std::type_index component_class{typeid(void)};            // Component: the class it must be
  std::function<Component*(const Object&)> find_component;  // Component: the first fitting one on an object
  std::shared_ptr<const FieldType> element;                 // List
  std::size_t list_size = 0;                                // List: exactly this many entries; 0 for any
  // Int, Float and each number of a Vec3: the least value allowed, and whether only values above it are
  // (a mass must be more than 0, a size 0 or more).
  std::optional<double> least;
  bool above_least = false;
};

// Whether a number is within the field's range (NaN never is when there is one).
bool in_range(const FieldType& type, double number);

// "an integer", "a list of strings", "a reference to a Button"...
std::string describe(const FieldType& type);

struct FieldInfo {
  std::string name;
  FieldType type;
  std::function<Value(const Component&)> get;
  // The value already has the field's type (the loader and scripts convert and check it).
  std::function<void(Component&, const Value&)> set;
  std::function<EventList*(Component&)> events;  // Events fields only
};

// Object: a reference to an object (Handle<Object>); an operation that takes a component gets the first one
// of its class on that object, or none.
enum class ArgKind { None, Bool, Int, Float, String, Object };
std::string_view describe(ArgKind kind);
// "no argument", "an integer", "a string and a number".
std::string describe(const std::vector<ArgKind>& args);

struct OperationInfo {
  std::string name;
  std::vector<ArgKind> args;  // what it takes, in order; empty for nothing
  bool routine = false;       // calling it starts a routine on the component
  // Given nothing, its one argument, or a ValueList of its arguments when it takes more than one. An
  // argument that is missing or of another kind reaches the operation as that type's zero value.
  std::function<Value(Component&, const Value&)> call;

  // The kind of its one argument; None when it takes none or more than one.
  ArgKind arg() const { return args.size() == 1 ? args.front() : ArgKind::None; }
};

struct TypeInfo {
  std::string name;
  std::type_index type{typeid(void)};
  std::function<std::unique_ptr<Component>()> create;  // empty for types that data cannot make
  std::function<bool(const Component&)> is_instance;
  std::vector<FieldInfo> fields;
  std::vector<OperationInfo> operations;

  const FieldInfo* field(std::string_view name) const;
  const OperationInfo* operation(std::string_view name) const;
  Component* find_on(const Object& object) const;
};

// Enumerations used in fields name their values through an ADL-found `enum_names(E)` returning the names
// in value order, starting at 0.
template <typename E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
  { enum_names(e) } -> std::convertible_to<std::vector<std::string>>;
};

namespace detail {

template <typename T>
struct IsHandle : std::false_type {};
template <typename T>
struct IsHandle<Handle<T>> : std::true_type {
  using Target = T;
};
template <typename T>
struct IsVector : std::false_type {};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type {
  using Element = T;
};

template <typename M>
FieldType field_type_of();
template <typename M>
Value to_value(const M& m);
template <typename M>
M from_value(const Value& v);

template <typename M>
FieldType field_type_of() {
  FieldType t;
  if constexpr (std::is_same_v<M, bool>) {
    t.kind = FieldKind::Bool;
  } else if constexpr (std::is_same_v<M, int>) {
    t.kind = FieldKind::Int;
  } else if constexpr (std::is_same_v<M, float>) {
    t.kind = FieldKind::Float;
  } else if constexpr (std::is_same_v<M, std::string>) {
    t.kind = FieldKind::String;
  } else if constexpr (std::is_same_v<M, Vec3> || std::is_same_v<M, Quat>) {
    t.kind = FieldKind::Vec3;
  } else if constexpr (NamedEnum<M>) {
    t.kind = FieldKind::Enum;
    t.enum_names = enum_names(M{});
  } else if constexpr (std::is_same_v<M, Handle<Object>>) {
    t.kind = FieldKind::Object;
  } else if constexpr (IsHandle<M>::value) {
    using C = typename IsHandle<M>::Target;
    static_assert(std::is_base_of_v<Component, C>, "a handle field must name an object or a component");
    t.kind = FieldKind::Component;
    t.component_class = std::type_index(typeid(C));
    t.find_component = [](const Object& o) -> Component* { return o.get_component<C>(); };
  } else if constexpr (IsVector<M>::value) {
    t.kind = FieldKind::List;
    t.element = std::make_shared<const FieldType>(field_type_of<typename IsVector<M>::Element>());
  } else {
    static_assert(sizeof(M) == 0, "this field type cannot be registered");
  }
  return t;
}

template <typename M>
Value to_value(const M& m) {
  if constexpr (NamedEnum<M>) {
    auto names = enum_names(M{});
    auto i = static_cast<std::size_t>(m);
    return EnumValue{i < names.size() ? names[i] : std::to_string(i), static_cast<int>(i)};
  } else if constexpr (std::is_same_v<M, Quat>) {
    return Value(m.to_euler());
  } else if constexpr (IsHandle<M>::value && !std::is_same_v<M, Handle<Object>>) {
    auto* c = m.get();
    return c ? Value(c->handle()) : Value(Handle<Component>());
  } else if constexpr (IsVector<M>::value) {
    ValueList list;
    for (const auto& e : m) list.push_back(to_value(e));
    return list;
  } else {
    return Value(m);
  }
}

template <typename M>
M from_value(const Value& v) {
  if constexpr (NamedEnum<M>) {
    return static_cast<M>(v.as<EnumValue>().index);
  } else if constexpr (std::is_same_v<M, Quat>) {
    return Quat::euler(v.as<Vec3>());
  } else if constexpr (IsHandle<M>::value && !std::is_same_v<M, Handle<Object>>) {
    using C = typename IsHandle<M>::Target;
    Component* c = v.as<Handle<Component>>().get();
    C* typed = dynamic_cast<C*>(c);
    return typed ? typed->template handle_as<C>() : Handle<C>();
  } else if constexpr (IsVector<M>::value) {
    M out;
    for (const auto& e : v.as<ValueList>()) out.push_back(from_value<typename IsVector<M>::Element>(e));
    return out;
  } else {
    return v.as<M>();
  }
}

// What an operation's parameter of type A is given as: bool, int (also for enumerations, by value), float
// (also for double), string, or a reference to an object (for Object* and pointers to components).
template <typename A>
constexpr ArgKind arg_kind_of() {
  using D = std::remove_cvref_t<A>;
  if constexpr (std::is_same_v<D, bool>)
    return ArgKind::Bool;
  else if constexpr (std::is_same_v<D, int> || std::is_enum_v<D>)
    return ArgKind::Int;
  else if constexpr (std::is_same_v<D, float> || std::is_same_v<D, double>)
    return ArgKind::Float;
  else if constexpr (std::is_same_v<D, std::string>)
    return ArgKind::String;
  else if constexpr (std::is_pointer_v<D> &&
                     (std::is_same_v<std::remove_cv_t<std::remove_pointer_t<D>>, Object> ||
                      std::is_base_of_v<Component, std::remove_pointer_t<D>>))
    return ArgKind::Object;
  else
    static_assert(sizeof(A) == 0,
                  "operations take bools, ints, enums, floats, doubles, strings and "
                  "pointers to objects or components");
}

// The parameter's value from what the operation was given; a value of another kind gives the zero value.
template <typename A>
std::remove_cvref_t<A> arg_from(const Value& v) {
  using D = std::remove_cvref_t<A>;
  if constexpr (std::is_enum_v<D>) {
    return v.is<int>() ? static_cast<D>(v.as<int>()) : D{};
  } else if constexpr (std::is_same_v<D, double>) {
    return v.is<float>() ? static_cast<double>(v.as<float>()) : 0.0;
  } else if constexpr (std::is_pointer_v<D>) {
    using P = std::remove_pointer_t<D>;
    Object* o = v.is<Handle<Object>>() ? v.as<Handle<Object>>().get() : nullptr;
    if constexpr (std::is_same_v<std::remove_cv_t<P>, Object>)
      return o;
    else
      return o ? o->template get_component<P>() : nullptr;
  } else {
    return v.is<D>() ? v.as<D>() : D{};
  }
}

// Argument i of n from what an operation was given: the value itself when it takes one, else an entry of
// the list (nothing when the list is short).
inline const Value& nth_argument(const Value& given, std::size_t i, std::size_t n) {
  static const Value none;
  if (n == 1) return given;
  if (!given.is<ValueList>()) return none;
  const ValueList& list = given.as<ValueList>();
  return i < list.size() ? list[i] : none;
}

}  // namespace detail

// A field declared on a base class, as a member of T: the builder deduces the field's type from a member
// of T exactly.  registry.add<Button>("Button").field("interactable",
// member_of<Button>(&Selectable::interactable))
template <typename T, typename M, typename B>
M T::*member_of(M B::*m) {
  return static_cast<M T::*>(m);
}

template <typename T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <typename M>
  TypeBuilder& field(std::string name, M T::*member) {
    FieldInfo f;
    f.name = std::move(name);
    if constexpr (std::is_same_v<M, EventList>) {
      f.type.kind = FieldKind::Events;
      f.events = [member](Component& c) { return &(static_cast<T&>(c).*member); };
      f.get = [member](const Component& c) {
        ValueList calls;
        for (const auto& b : (static_cast<const T&>(c).*member).bindings)
          calls.push_back(b.type + "." + b.operation);
        return Value(std::move(calls));
      };
      f.set = [](Component&, const Value&) {};
    } else {
      f.type = detail::field_type_of<M>();
      f.get = [member](const Component& c) { return detail::to_value<M>(static_cast<const T&>(c).*member); };
      f.set = [member](Component& c, const Value& v) {
        static_cast<T&>(c).*member = detail::from_value<M>(v);
      };
    }
    last_field_ = &replace_or_add(info_.fields, std::move(f));
    return *this;
  }

  // The range of the field just given: `.field("mass", &RigidBody::mass).above(0)`.
  TypeBuilder& at_least(double least) { return limit(least, false); }
  TypeBuilder& above(double least) { return limit(least, true); }

  // A member kept in a form of its own, shown to data and scripts as `shown` and converted both ways.
  template <typename M>
  TypeBuilder& field(std::string name, M T::*member, FieldType shown,
                     std::type_identity_t<std::function<Value(const M&)>> to,
                     std::type_identity_t<std::function<M(const Value&)>> from) {
    FieldInfo f;
    f.name = std::move(name);
    f.type = std::move(shown);
    f.get = [member, to](const Component& c) { return to(static_cast<const T&>(c).*member); };
    f.set = [member, from](Component& c, const Value& v) { static_cast<T&>(c).*member = from(v); };
    last_field_ = &replace_or_add(info_.fields, std::move(f));
    return *this;
  }

  template <typename R, typename... A>
  TypeBuilder& operation(std::string name, R (T::*fn)(A...)) {
    OperationInfo op;
    op.name = std::move(name);
    op.args = {detail::arg_kind_of<A>()...};
    op.routine = std::is_same_v<R, Routine>;
    op.call = [fn](Component& c, const Value& given) -> Value {
      return finish<R>(
          c, [&] { return call_with(static_cast<T&>(c), fn, given, std::index_sequence_for<A...>{}); });
    };
    replace_or_add(info_.operations, std::move(op));
    return *this;
  }

 private:
  template <typename R, typename... A, std::size_t... I>
  static R call_with(T& self, R (T::*fn)(A...), const Value& given, std::index_sequence<I...>) {
    // Each argument is converted into a local first, so a parameter taken by reference has something to bind
    // to.
    std::tuple<std::remove_cvref_t<A>...> args{
        detail::arg_from<A>(detail::nth_argument(given, I, sizeof...(A)))...};
    return (self.*fn)(std::get<I>(args)...);
  }
  template <typename R, typename Call>
  static Value finish(Component& c, Call&& call) {
    if constexpr (std::is_void_v<R>) {
      call();
      return {};
    } else if constexpr (std::is_same_v<R, Routine>) {
      c.start_routine(call());
      return {};
    } else {
      return Value(call());
    }
  }
  TypeBuilder& limit(double least, bool above) {
    if (last_field_) {
      last_field_->type.least = least;
      last_field_->type.above_least = above;
    }
    return *this;
  }
  template <typename Info>
  static Info& replace_or_add(std::vector<Info>& list, Info item) {
    for (Info& existing : list)
      if (existing.name == item.name) {
        existing = std::move(item);
        return existing;
      }
    list.push_back(std::move(item));
    return list.back();
  }
  TypeInfo& info_;
  FieldInfo* last_field_ = nullptr;
};

class TypeRegistry {
 public:
  TypeRegistry();

  // Registers T under `name`; T must be default-constructible for data to make it. Registering a name
  // again starts it afresh. `base` copies the fields and operations of an already registered base type.
  template <typename T>
  TypeBuilder<T> add(std::string name, std::string_view base = {}) {
    static_assert(std::is_base_of_v<Component, T>);
    TypeInfo& info = slot(name, std::type_index(typeid(T)));
    if (!base.empty())
      if (const TypeInfo* b = find(base)) {
        info.fields = b->fields;
        info.operations = b->operations;
      }
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
      info.create = [] { return std::unique_ptr<Component>(make_component<T>()); };
    info.is_instance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    return TypeBuilder<T>(info);
  }

  const TypeInfo* find(std::string_view name) const;
  // The registered type of a component's own class, or nullptr.
  const TypeInfo* type_of(const Component& component) const;
  std::vector<const TypeInfo*> all() const;

  // Calls `operation` of the first component of `type` on `target`, as a button would. Warns and returns
  // false when the target, type or operation is missing or the argument does not fit.
  bool call(Object& target, std::string_view type, std::string_view operation, const Value& argument,
            Value* result = nullptr) const;

 private:
  TypeInfo& slot(const std::string& name, std::type_index type);
  std::vector<std::unique_ptr<TypeInfo>> types_;
  std::unordered_map<std::type_index, TypeInfo*> by_class_;
};

// The one registry of the program.
TypeRegistry& type_registry();

// Calls `operation` of every component on `target` whose registered type has it, the way a platform
// service messages an object it knows by name. Returns whether one did; an argument that does not fit is
// a warning, as for TypeRegistry::call.
bool send_message(Object& target, std::string_view operation, const Value& argument = {});

// Converts an argument to what an operation takes: ints widen to floats; anything else must match.
bool fit_argument(ArgKind kind, const Value& given, Value& out);
// The same for all of an operation's arguments: nothing, the one argument, or a ValueList of one value
// per argument.
bool fit_arguments(const std::vector<ArgKind>& kinds, const Value& given, Value& out);

}  // namespace bl
