/*
 * Keeps the table of component types and runs their operations by name. Registration reserves an
 * entry through slot, which keeps the name list and the class index in step; lookups then go by
 * name or by a component's exact class. Both ways of calling an operation with an argument first
 * fit that argument to the declared kinds, and only then run the stored function. The describe
 * overloads word types and arguments for messages.
 */
#include "platform/data/type_registry.h"

#include "platform/core/log.h"

namespace bl {

namespace {

// The hook the registry's constructor hands to Component. It passes an empty value without fitting
// it, so an operation that has parameters runs with zero values for them. False means the
// component's class isn't registered or has no such operation.
bool resolve_operation(Component& component, std::string_view name) {
  const TypeInfo* info = type_registry().type_of(component);
  if (!info) return false;
  const OperationInfo* op = info->operation(name);
  if (!op) return false;
  op->call(component, Value());
  return true;
}

}  // namespace

namespace {

// ", 0 or more" or " more than 0": how a field's range reads after what it holds.
std::string range_words(const FieldType& type) {
  // The text brings its own separator, so callers append it directly: "a number" becomes "a
  // number, 0 or more" or "a number more than 0".
  if (!type.least) return "";
  std::string least = format_float(static_cast<float>(*type.least));
  return type.above_least ? " more than " + least : ", " + least + " or more";
}

}  // namespace

// With a least value of 0, the number 0 passes unless above_least is set. NaN fails either
// comparison, but passes when the field has no range.
bool in_range(const FieldType& type, double number) {
  if (!type.least) return true;
  return type.above_least ? number > *type.least : number >= *type.least;
}

std::string describe(const FieldType& type) {
  switch (type.kind) {
    case FieldKind::Bool:
      return "a boolean";
    case FieldKind::Int:
      return "an integer" + range_words(type);
    case FieldKind::Float:
      return "a number" + range_words(type);
    case FieldKind::String:
      return "a string";
    case FieldKind::Enum: {
      std::string names;
      for (std::size_t i = 0; i < type.enum_names.size(); ++i)
        names += (i ? ", " : "") + quote_string(type.enum_names[i]);
      return "one of " + names;
    }
    case FieldKind::Vec3:
      // "of numbers" is added only when a range follows, so that the range reads as applying to
      // each number and not to the vector.
      return "a vector [x, y, z]" + std::string(type.least ? " of numbers" : "") + range_words(type);
    case FieldKind::Object:
      return "a reference to an object";
    case FieldKind::Component: {
      // Reads the registry through the class, so a type registered later still gets its name.
      for (const TypeInfo* t : type_registry().all())
        if (t->type == type.component_class) return "a reference to a " + t->name;
      return "a reference to a component";
    }
    case FieldKind::List: {
      // Nested lists are described by recursion; three strings give "a list of 3 entries, each a
      // string".
      std::string of = type.element ? describe(*type.element) : std::string("values");
      if (type.list_size) return "a list of " + std::to_string(type.list_size) + " entries, each " + of;
      return "a list of " + of;
    }
    case FieldKind::Events:
      return "a list of calls";
  }
  return "a value";
}

std::string_view describe(ArgKind kind) {
  switch (kind) {
    case ArgKind::None:
      return "no argument";
    case ArgKind::Bool:
      return "a boolean";
    case ArgKind::Int:
      return "an integer";
    case ArgKind::Float:
      return "a number";
    case ArgKind::String:
      return "a string";
    case ArgKind::Object:
      return "a reference to an object";
  }
  return "no argument";
}

std::string describe(const std::vector<ArgKind>& args) {
  if (args.empty()) return std::string(describe(ArgKind::None));
  std::string out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // The last item is joined with "and", the earlier ones with commas: "a boolean, an integer and
    // a string".
    if (i > 0) out += i + 1 == args.size() ? " and " : ", ";
    out += describe(args[i]);
  }
  return out;
}

// The pointer leads into the type's own vector, so registering more fields or starting the type
// afresh can invalidate it.
const FieldInfo* TypeInfo::field(std::string_view n) const {
  for (const FieldInfo& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const OperationInfo* TypeInfo::operation(std::string_view n) const {
  for (const OperationInfo& o : operations)
    if (o.name == n) return &o;
  return nullptr;
}

// Takes the first match in component order. The test is is_instance, so a component of a derived
// class counts too, unlike in type_of, which goes by the exact class.
Component* TypeInfo::find_on(const Object& object) const {
  for (const auto& c : object.components())
    if (!c->destroy_pending() && is_instance(*c)) return c.get();
  return nullptr;
}

// The resolver is installed when the registry is first used, since type_registry() creates it on
// demand.
TypeRegistry::TypeRegistry() {
  Component::set_operation_resolver(&resolve_operation);
}

// Returns a blank entry for the name. A known name reuses its entry in place, so TypeInfo pointers
// handed out earlier still point to it, though its old fields and operations are gone.
TypeInfo& TypeRegistry::slot(const std::string& name, std::type_index type) {
  for (auto& t : types_)
    if (t->name == name) {
      // Must come before the reset, which wipes the class this key is taken from. The name may now
      // stand for another class, and the old key would still lead here.
      by_class_.erase(t->type);
      *t = TypeInfo{};
      t->name = name;
      t->type = type;
      by_class_[type] = t.get();
      return *t;
    }
  // Entries are held by pointer so that their addresses, which by_class_ stores, survive growth of
  // the vector.
  types_.push_back(std::make_unique<TypeInfo>());
  TypeInfo& info = *types_.back();
  info.name = name;
  info.type = type;
  by_class_[type] = &info;
  return info;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
  for (const auto& t : types_)
    if (t->name == name) return t.get();
  return nullptr;
}

// Looks up the component's dynamic class. A class derived from a registered one but not registered
// itself gives nullptr.
const TypeInfo* TypeRegistry::type_of(const Component& component) const {
  auto it = by_class_.find(std::type_index(typeid(component)));
  return it == by_class_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
  std::vector<const TypeInfo*> out;
  for (const auto& t : types_) out.push_back(t.get());
  return out;
}

// `out` may be written even when the result is false, so use it only after a true return.
bool fit_argument(ArgKind kind, const Value& given, Value& out) {
  switch (kind) {
    case ArgKind::None:
      out = Value();
      return given.empty();
    case ArgKind::Bool:
      out = given;
      return given.is<bool>();
    case ArgKind::Int:
      out = given;
      return given.is<int>();
    case ArgKind::Float:
      // An operation's float parameter reads only a float value and would take an int as 0, so 3
      // has to become 3.0 here.
      if (given.is<int>()) {
        out = Value(static_cast<float>(given.as<int>()));
        return true;
      }
      out = given;
      return given.is<float>();
    case ArgKind::String:
      out = given;
      return given.is<std::string>();
    case ArgKind::Object:
      out = given;
      return given.is<Handle<Object>>();
  }
  return false;
}

// With fewer than two kinds the value is fitted as it stands, so a list holding a single argument
// is refused. With more, the list must have exactly one entry per kind, and `out` is set only once
// all of them fit: a string and a float given "a" and 2 yield "a" and 2.0.
bool fit_arguments(const std::vector<ArgKind>& kinds, const Value& given, Value& out) {
  if (kinds.size() < 2) return fit_argument(kinds.empty() ? ArgKind::None : kinds.front(), given, out);
  if (!given.is<ValueList>() || given.as<ValueList>().size() != kinds.size()) return false;
  ValueList fitted;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    Value v;
    if (!fit_argument(kinds[i], given.as<ValueList>()[i], v)) return false;
    fitted.push_back(std::move(v));
  }
  out = std::move(fitted);
  return true;
}

// The checks run from type to operation to component to argument, and the first failure logs and
// stops before anything is called. find_on yields only instances of the type's class, which the
// operation's cast to that class relies on.
bool TypeRegistry::call(Object& target, std::string_view type, std::string_view operation,
                        const Value& argument, Value* result) const {
  const TypeInfo* info = find(type);
  if (!info) {
    log::warning("Call of {}.{}: no type {}", type, operation, type);
    return false;
  }
  const OperationInfo* op = info->operation(operation);
  if (!op) {
    log::warning("Call of {}.{}: {} has no such operation", type, operation, type);
    return false;
  }
  Component* c = info->find_on(target);
  if (!c) {
    log::warning("Call of {}.{}: {} has no {}", type, operation, target.path(), type);
    return false;
  }
  Value arg;
  if (!fit_arguments(op->args, argument, arg)) {
    log::warning("Call of {}.{}: it takes {}, given {}", type, operation, describe(op->args),
                 format_value(argument));
    return false;
  }
  // Operations that return nothing or start a routine give an empty value. `result` is left
  // untouched on failure.
  Value r = op->call(*c, arg);
  if (result) *result = std::move(r);
  return true;
}

TypeRegistry& type_registry() {
  static TypeRegistry registry;
  return registry;
}

bool send_message(Object& target, std::string_view operation, const Value& argument) {
  // Collected first: an operation may add or remove components of its object.
  std::vector<Handle<Component>> receivers;
  // Runs parallel to receivers: ops[i] belongs to the component in receivers[i].
  std::vector<const OperationInfo*> ops;
  for (const auto& c : target.components()) {
    if (c->destroy_pending()) continue;
    const TypeInfo* info = type_registry().type_of(*c);
    if (const OperationInfo* op = info ? info->operation(operation) : nullptr) {
      receivers.push_back(c->handle());
      ops.push_back(op);
    }
  }
  bool sent = false;
  for (std::size_t i = 0; i < receivers.size(); ++i) {
    Component* c = receivers[i].get();
    // An operation run earlier in this loop may have removed this component.
    if (!c) continue;
    Value arg;
    if (!fit_arguments(ops[i]->args, argument, arg)) {
      log::warning("Message {} to {}: it takes {}, given {}", operation, target.path(),
                   describe(ops[i]->args), format_value(argument));
      // A misfit skips this receiver only; the others are still called, and the result is true if
      // at least one ran.
      continue;
    }
    ops[i]->call(*c, arg);
    sent = true;
  }
  return sent;
}

}  // namespace bl
