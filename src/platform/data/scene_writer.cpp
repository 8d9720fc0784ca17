/*
 * Turns live object trees into scene JSON, going from the roots down. Each object is written with
 * its components and then, by recursion, its children, so the JSON nests the way the tree does.
 * Component fields are read through the type registry, and a field's declared type, not the value
 * it happens to hold, decides the JSON form. The trees are only read, and null roots are skipped.
 */
#include "platform/data/scene_writer.h"

#include <cmath>

#include "platform/data/json_value.h"
#include "platform/data/type_registry.h"

namespace bl {

namespace {

using nlohmann::json;

// A null object becomes JSON null, so a field with nothing in it still appears in the output.
json reference(const Object* o) {
  return o ? json("/" + o->path()) : json(nullptr);
}

json vec3(Vec3 v) {
  return json::array({float_to_json(v.x), float_to_json(v.y), float_to_json(v.z)});
}

// Euler angles on a grid of 1/1000 degree, so that reading and writing again gives the same numbers.
Vec3 written_angles(Vec3 degrees) {
  auto snap = [](float a) {
    float r = std::round(a * 1000.0f) / 1000.0f;
    // Rounding can land on a full turn: 359.9996 becomes 360.0 and is written as 0.
    if (r >= 360.0f) r -= 360.0f;
    // Negative zero equals zero here, so -0.0001, which rounds to -0, comes out as plain 0.
    return r == 0.0f ? 0.0f : r;
  };
  return {snap(degrees.x), snap(degrees.y), snap(degrees.z)};
}

// A value that isn't of the declared kind becomes null, or an empty array for a list, because `as`
// is called only after `is` has confirmed the kind.
json value_json(const Value& v, const FieldType& type) {
  switch (type.kind) {
    case FieldKind::Bool:
      return v.is<bool>() ? json(v.as<bool>()) : json(nullptr);
    case FieldKind::Int:
      return v.is<int>() ? json(v.as<int>()) : json(nullptr);
    case FieldKind::Float:
      return v.is<float>() ? float_to_json(v.as<float>()) : json(nullptr);
    case FieldKind::String:
      return v.is<std::string>() ? json(v.as<std::string>()) : json(nullptr);
    case FieldKind::Enum:
      return v.is<EnumValue>() ? json(v.as<EnumValue>().name) : json(nullptr);
    case FieldKind::Vec3:
      return v.is<Vec3>() ? vec3(v.as<Vec3>()) : json(nullptr);
    case FieldKind::Object:
      return reference(v.is<Handle<Object>>() ? v.as<Handle<Object>>().get() : nullptr);
    // A component is written as the path of the object that owns it; the field's declared class
    // tells which component on that object is meant.
    case FieldKind::Component: {
      const Component* c = v.is<Handle<Component>>() ? v.as<Handle<Component>>().get() : nullptr;
      return reference(c ? &c->object() : nullptr);
    }
    case FieldKind::List: {
      json list = json::array();
      if (v.is<ValueList>() && type.element)
        for (const Value& e : v.as<ValueList>()) list.push_back(value_json(e, *type.element));
      return list;
    }
    // Event fields get their real content from calls_json, which component_json picks before it
    // would come here.
    case FieldKind::Events:
      return json::array();
  }
  return nullptr;
}

json calls_json(const EventList& list) {
  json calls = json::array();
  for (const EventBinding& b : list.bindings) {
    // A call whose target, or the object it passes, is gone would not load back.
    if (!b.target) continue;
    if (b.argument.is<Handle<Object>>() && !b.argument.as<Handle<Object>>()) continue;
    json call = {{"target", reference(b.target.get())}, {"type", b.type}, {"operation", b.operation}};
    // An empty argument matches none of these tests, so the call is written without an "arg" key.
    const Value& a = b.argument;
    if (a.is<bool>()) call["arg"] = a.as<bool>();
    if (a.is<int>()) call["arg"] = a.as<int>();
    if (a.is<float>()) call["arg"] = float_to_json(a.as<float>());
    if (a.is<std::string>()) call["arg"] = a.as<std::string>();
    if (a.is<Handle<Object>>()) call["arg"] = reference(a.as<Handle<Object>>().get());
    calls.push_back(std::move(call));
  }
  return calls;
}

json component_json(const Component& c, const TypeInfo& type) {
  json out = {{"type", type.name}};
  if (!c.enabled()) out["enabled"] = false;
  json fields = json::object();
  for (const FieldInfo& f : type.fields) {
    if (f.type.kind == FieldKind::Events) {
      // The list is only reachable through a non-const accessor; it is read, not changed.
      const EventList* list = f.events ? f.events(const_cast<Component&>(c)) : nullptr;
      fields[f.name] = list ? calls_json(*list) : json::array();
    } else if (f.get) {
      fields[f.name] = value_json(f.get(c), f.type);
    }
  }
  if (!fields.empty()) out["fields"] = std::move(fields);
  return out;
}

json object_json(const Object& o) {
  json out = {{"name", o.name()}};
  if (o.tag() != "Untagged") out["tag"] = o.tag();
  if (!o.active_self()) out["active"] = false;
  const Transform& t = o.transform();
  if (t.local_position() != Vec3{}) out["position"] = vec3(t.local_position());
  // The angles are snapped before the comparison, so a rotation of 0.0004 degrees counts as none
  // and is omitted.
  if (Vec3 r = written_angles(t.local_euler_angles()); r != Vec3{}) out["rotation"] = vec3(r);
  if (t.local_scale() != Vec3{1, 1, 1}) out["scale"] = vec3(t.local_scale());
  json components = json::array();
  for (const auto& c : o.components()) {
    // Components already marked for destruction would otherwise come back to life on the next
    // load.
    if (c->destroy_pending()) continue;
    const TypeInfo* type = type_registry().type_of(*c);
    if (!type || !type->create) continue;
    components.push_back(component_json(*c, *type));
  }
  if (!components.empty()) out["components"] = std::move(components);
  if (o.child_count() > 0) {
    json children = json::array();
    for (const auto& ch : o.children()) children.push_back(object_json(*ch));
    out["children"] = std::move(children);
  }
  return out;
}

}  // namespace

json write_scene(const std::vector<const Object*>& roots) {
  json objects = json::array();
  for (const Object* root : roots)
    if (root) objects.push_back(object_json(*root));
  return {{"objects", std::move(objects)}};
}

}  // namespace bl
