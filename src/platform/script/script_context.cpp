/*
 * Turns the words of a script line into objects, components and typed values, and compares
 * observed values with what the script expects. A reference is resolved by its first character
 * into a starting object, then walked down through children by name or number. Literals are
 * converted against a field's or an argument's type, and go back through reference resolution when
 * the type is an object or component. Failures are thrown as ScriptError, except in the
 * comparisons and split_member, which answer false. Resolving can build objects whose loading was
 * deferred, so even reading through a reference may change the world.
 */
#include "platform/script/script_context.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <thread>

namespace bl::script {

// --- Args ----------------------------------------------------------------------------------------------

const Token& Args::peek(std::size_t ahead) const {
  // One shared empty token stands for everything past the end, so callers can look ahead without
  // checking left() first.
  static const Token none;
  std::size_t i = next_ + ahead;
  return i < line_.tokens.size() ? line_.tokens[i] : none;
}

// The returned reference points into the line's own tokens, so it stays valid while later words
// are taken, for as long as the line lives.
const Token& Args::take(const char* what) {
  if (empty()) throw ScriptError(std::string(what) + " is missing");
  return line_.tokens[next_++];
}

std::string Args::rest() {
  if (empty()) return "";
  // Cuts from the original text at the next token's offset, not from the tokens, so quotes and
  // spacing survive. Moving next_ to the end then makes empty() true.
  std::string r = line_.text.substr(line_.tokens[next_].begin);
  next_ = line_.tokens.size();
  return r;
}

// --- references ----------------------------------------------------------------------------------------

namespace {

// Visits the parent before its children. A false from fn is passed up through every level, so one
// refusal ends the whole walk and not just the current branch.
template <typename Fn>
bool visit_all(Object& o, Fn& fn) {
  if (!fn(o)) return false;
  for (const auto& ch : o.children())
    if (!visit_all(*ch, fn)) return false;
  return true;
}

// Every object, inactive ones too, in hierarchy order; fn returns false to stop.
template <typename Fn>
void for_each_object(const World& world, Fn fn) {
  for (Object* root : world.roots())
    if (!visit_all(*root, fn)) return;
}

std::vector<std::string_view> split_path(std::string_view s) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // The `<=` lets an empty piece at the end count: "a/" gives "a" and "", and "" gives a single
  // "". The result therefore has at least one part, which is why resolve can read parts[0]
  // unchecked.
  while (start <= s.size()) {
    std::size_t slash = s.find('/', start);
    if (slash == std::string_view::npos) slash = s.size();
    parts.push_back(s.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

// Accepts only a string that is a number from end to end: "12" passes, while "", "-1", "12a" and a
// number too large for size_t are refused. In child_by a refused part is then tried as a name.
bool parse_index(std::string_view s, std::size_t& out) {
  if (s.empty()) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// A level or bus the load left waiting is there to be named all the same.
void build_if_waiting(Object& o) {
  if (Result<void> built = o.build_deferred(); !built.ok())
    throw ScriptError(o.path() + " could not be built: " + built.error().message());
}

Object* child_by(Object& at, std::string_view part) {
  // Must come first: a deferred object may not have its children until it is built.
  build_if_waiting(at);
  std::size_t index = 0;
  // A numeric part is a position from zero and never falls back to names, so a child named "2" is
  // reached only through its index. Among children with equal names the first one wins.
  if (parse_index(part, index)) return index < at.child_count() ? &at.child(index) : nullptr;
  for (const auto& ch : at.children())
    if (ch->name() == part) return ch.get();
  return nullptr;
}

}  // namespace

ScriptContext::ScriptContext(World& w, Store& s, std::ostream& o, std::filesystem::path dir)
    : world(w), store(s), out(o), script_dir(std::move(dir)) {}

const TypeInfo& ScriptContext::type(std::string_view name) const {
  const TypeInfo* t = type_registry().find(name);
  if (!t) throw ScriptError("unknown type " + std::string(name));
  return *t;
}

// Walks in hierarchy order and stops at the first active object that has the type, remembering the
// first one of any state on the way. With an inactive match followed by an active one, the active
// one is returned; the inactive one serves only when the walk finds no active match.
Component& ScriptContext::first_of_type(std::string_view name) const {
  const TypeInfo& t = type(name);
  Component* active = nullptr;
  Component* any = nullptr;
  for_each_object(world, [&](Object& o) {
    Component* c = t.find_on(o);
    if (!c) return true;
    if (!any) any = c;
    if (o.active_in_hierarchy()) {
      active = c;
      return false;
    }
    return true;
  });
  Component* c = active ? active : any;
  if (!c) throw ScriptError("no " + std::string(name) + " in the loaded scenes");
  return *c;
}

// Four forms are told apart here: `/Root/child` starts at a root object, `@Type.operation` at a
// button, `#tag` at a tagged object, and the rest at `Type` or `Type.field`. Each branch must
// leave r.object set or throw, because the child walk below dereferences it. r.component is filled
// only when the form singles out a component.
Resolved ScriptContext::resolve(std::string_view ref) const {
  if (ref.empty()) throw ScriptError("a reference is missing");
  Resolved r;
  std::vector<std::string_view> parts;
  std::size_t first_child = 1;

  if (ref.front() == '/') {
    parts = split_path(ref.substr(1));
    std::string_view root_name = parts[0];
    for (Object* root : world.roots())
      if (root->name() == root_name) {
        r.object = root;
        break;
      }
    if (!r.object) throw ScriptError("no root object named \"" + std::string(root_name) + "\"");
  } else if (ref.front() == '@') {
    // The first shown button whose click calls Type.operation (with that argument).
    std::string_view body = ref.substr(1);
    // With an argument present the search for the child path starts at the colon. "Shop.Buy:3/1"
    // has its colon at 8 and its slash at 10, so the base is "Shop.Buy:3" and the one child part
    // is "1".
    std::size_t colon = body.find(':');
    std::size_t slash = body.find('/', colon == std::string_view::npos ? 0 : colon);
    std::string_view base = body.substr(0, slash);
    parts = {base};
    if (slash != std::string_view::npos)
      for (std::string_view p : split_path(body.substr(slash + 1))) parts.push_back(p);
    std::string_view call = base;
    std::string_view arg;
    bool has_arg = false;
    if (std::size_t colon = base.find(':'); colon != std::string_view::npos) {
      call = base.substr(0, colon);
      arg = base.substr(colon + 1);
      has_arg = true;
    }
    std::size_t dot = call.find('.');
    if (dot == std::string_view::npos)
      throw ScriptError("a button reference is @Type.operation, not @" + std::string(base));
    std::string type_name(call.substr(0, dot));
    std::string op(call.substr(dot + 1));
    const TypeInfo& button = type("Button");
    const FieldInfo* on_click = button.field("onClick");
    Literal arg_literal;
    if (has_arg) {
      std::string error;
      if (!parse_whole_literal(arg, arg_literal, error)) throw ScriptError("bad button argument: " + error);
    }
    // The first match in hierarchy order wins, and inactive buttons are skipped. Any one of a
    // button's bindings may match; without an argument in the reference, a binding's argument is
    // ignored.
    for_each_object(world, [&](Object& o) {
      if (!o.active_in_hierarchy()) return true;
      Component* b = button.find_on(o);
      if (!b || !on_click || !on_click->events) return true;
      for (const EventBinding& e : on_click->events(*b)->bindings) {
        if (e.type != type_name || e.operation != op) continue;
        if (has_arg && !matches(Observed{e.argument, ""}, arg_literal.source)) continue;
        r.object = &o;
        r.component = b;
        return false;
      }
      return true;
    });
    if (!r.object) throw ScriptError("no shown button calls " + std::string(base));
  } else {
    parts = split_path(ref);
    std::string_view base = parts[0];
    if (base.front() == '#') {
      r.object = world.find_with_tag(base.substr(1));
      if (!r.object) throw ScriptError("no active object tagged \"" + std::string(base.substr(1)) + "\"");
    } else if (std::size_t dot = base.find('.'); dot != std::string_view::npos) {
      std::string_view type_name = base.substr(0, dot);
      std::string_view field_name = base.substr(dot + 1);
      std::size_t index = 0;
      bool indexed = false;
      // For "items[2]" the bracket is at 5 in a string of 8, so 8 - 5 - 2 = 1 character, "2", is
      // parsed as the index. "items[]" leaves an empty string, which parse_index refuses.
      if (std::size_t br = field_name.find('['); br != std::string_view::npos) {
        if (field_name.back() != ']' ||
            !parse_index(field_name.substr(br + 1, field_name.size() - br - 2), index))
          throw ScriptError("bad list index in " + std::string(base));
        indexed = true;
        field_name = field_name.substr(0, br);
      }
      Component& c = first_of_type(type_name);
      const FieldInfo* f = type(type_name).field(field_name);
      if (!f) throw ScriptError(std::string(type_name) + " has no field " + std::string(field_name));
      Value v = f->get(c);
      if (indexed) {
        if (!v.is<ValueList>())
          throw ScriptError(std::string(type_name) + "." + std::string(field_name) + " is not a list");
        const ValueList& list = v.as<ValueList>();
        if (index >= list.size())
          throw ScriptError(std::string(base) + " is past the end of the list (" +
                            std::to_string(list.size()) + " entries)");
        // Copied out before the assignment because `list` refers to storage inside v; assigning
        // the element straight to v could destroy it while it is being read.
        Value item = list[index];
        v = item;
      }
      if (v.is<Handle<Object>>()) {
        // An empty handle gives null here and is reported as "is none" below, separately from a
        // field of a kind that cannot refer to an object.
        r.object = v.as<Handle<Object>>().get();
      } else if (v.is<Handle<Component>>()) {
        r.component = v.as<Handle<Component>>().get();
        r.object = r.component ? &r.component->object() : nullptr;
      } else {
        throw ScriptError(std::string(base) + " does not refer to an object");
      }
      if (!r.object) throw ScriptError(std::string(base) + " is none");
    } else {
      Component& c = first_of_type(base);
      r.object = &c.object();
      r.component = &c;
    }
  }
  // parts[0] chose the starting object, so the walk begins at the second part.
  for (std::size_t i = first_child; i < parts.size(); ++i) {
    Object* next = child_by(*r.object, parts[i]);
    if (!next)
      throw ScriptError(r.object->path() + " has no child " +
                        (parse_index(parts[i], first_child) ? "number " : "named ") + "\"" +
                        std::string(parts[i]) + "\"");
    r.object = next;
    // The component belonged to the object just left, so keeping it would pair it with the wrong
    // object.
    r.component = nullptr;
  }
  // child_by builds only the objects it looks inside, so the object finally named still has to be
  // built here.
  build_if_waiting(*r.object);
  return r;
}

Object& ScriptContext::resolve_object(std::string_view ref) const {
  return *resolve(ref).object;
}

Component& ScriptContext::component_on(std::string_view ref, std::string_view type_name) const {
  Resolved r = resolve(ref);
  const TypeInfo& t = type(type_name);
  // The component the reference itself named takes precedence. If a field points at the second of
  // two components of one type, a plain lookup on the object could return the other one.
  if (r.component && t.is_instance(*r.component)) return *r.component;
  Component* c = t.find_on(*r.object);
  if (!c) throw ScriptError(r.object->path() + " has no " + std::string(type_name));
  return *c;
}

// --- frames --------------------------------------------------------------------------------------------

void ScriptContext::frame() {
  if (world.loading()) {
    // A background load's worker runs in real time: let it, as it would in play.
    auto due = last_frame_ + std::chrono::nanoseconds(1'000'000'000 / 60);
    std::this_thread::sleep_until(due);
  }
  // Taken after any sleep and before the step, so the time spent in the step counts towards the
  // next frame's 1/60 s.
  last_frame_ = std::chrono::steady_clock::now();
  world.step(kFrameFlicks);
  if (after_frame) after_frame();
}

void ScriptContext::settle() {
  // 3600 frames of 1/60 s make one minute of game time. The limit keeps a scene that goes on
  // creating start steps from hanging the script; the error comes on frame 3601.
  constexpr int kMaxFrames = 60 * 60;
  int frames = 0;
  do {
    frame();
    if (++frames > kMaxFrames)
      throw ScriptError("the scene still had start steps pending after a minute of frames");
  } while (world.scene_switch_pending() || world.starts_pending());
}

// --- values --------------------------------------------------------------------------------------------

namespace {

std::string found(const Literal& l) {
  return l.source.empty() ? "nothing" : l.source;
}

// A finite number beyond float range has no float to become (inf and nan do).
bool fits_float(double d) {
  return !std::isfinite(d) || std::fabs(d) <= std::numeric_limits<float>::max();
}

}  // namespace

Value ScriptContext::to_field_value(const Literal& l, const FieldType& t) const {
  // Builds the error without throwing it, so each case below can `throw bad()` with the same
  // wording.
  auto bad = [&]() -> ScriptError { return ScriptError("expected " + describe(t) + ", got " + found(l)); };
  switch (t.kind) {
    case FieldKind::Bool:
      if (l.kind != Literal::Kind::Bool) throw bad();
      return l.flag;
    case FieldKind::Int:
      // The range is tested on the double, before the cast, since converting an out-of-range
      // double to int is undefined. The bound is symmetric, so -2147483648 is refused as well.
      if (l.kind != Literal::Kind::Number || !l.integer || std::fabs(l.number) > 2147483647.0 ||
          !in_range(t, l.number))
        throw bad();
      return static_cast<int>(l.number);
    case FieldKind::Float:
      if (l.kind != Literal::Kind::Number || !fits_float(l.number) || !in_range(t, l.number)) throw bad();
      return static_cast<float>(l.number);
    case FieldKind::String:
      if (l.kind != Literal::Kind::String) throw bad();
      return l.text;
    case FieldKind::Enum:
      if (l.kind != Literal::Kind::Word && l.kind != Literal::Kind::String) throw bad();
      // The enum's number is the position of its name in enum_names, so the order of that list
      // matters; names match exactly, including case.
      for (std::size_t i = 0; i < t.enum_names.size(); ++i)
        if (t.enum_names[i] == l.text) return EnumValue{l.text, static_cast<int>(i)};
      throw bad();
    case FieldKind::Vec3: {
      if ((l.kind != Literal::Kind::Tuple && l.kind != Literal::Kind::List) || l.items.size() != 3)
        throw bad();
      float v[3];
      for (int i = 0; i < 3; ++i) {
        const Literal& item = l.items[static_cast<std::size_t>(i)];
        if (item.kind != Literal::Kind::Number || !fits_float(item.number) || !in_range(t, item.number))
          throw bad();
        v[i] = static_cast<float>(item.number);
      }
      return Vec3{v[0], v[1], v[2]};
    }
    case FieldKind::Object:
    case FieldKind::Component: {
      if (l.kind != Literal::Kind::Word && l.kind != Literal::Kind::String) throw bad();
      // "none" is caught before resolving, so it clears the field and cannot be used as a type
      // name here.
      if (l.text == "none")
        return t.kind == FieldKind::Object ? Value(Handle<Object>()) : Value(Handle<Component>());
      Resolved r = resolve(l.text);
      if (t.kind == FieldKind::Object) return r.object->handle();
      // Looks on the resolved object for the field's own component type, so a reference to the
      // object is enough and r.component is not consulted.
      Component* c = t.find_component ? t.find_component(*r.object) : nullptr;
      // Drops the 17-character lead "a reference to a " to leave the type name; the wording of
      // describe and this prefix have to change together.
      if (!c)
        throw ScriptError(r.object->path() + " has no " +
                          describe(t).substr(std::string("a reference to a ").size()));
      return c->handle();
    }
    case FieldKind::List: {
      if (l.kind != Literal::Kind::List || !t.element) throw bad();
      // A list_size of zero means any length.
      if (t.list_size && l.items.size() != t.list_size) throw bad();
      ValueList out;
      // Elements convert recursively and the first bad one throws, so no partly converted list is
      // returned.
      for (const Literal& item : l.items) out.push_back(to_field_value(item, *t.element));
      return out;
    }
    case FieldKind::Events:
      throw ScriptError("a list of calls cannot be set from a script");
  }
  throw bad();
}

// Works like to_field_value but without a field's range limits, since an ArgKind carries none. An
// operation that takes nothing refuses every literal.
Value ScriptContext::to_argument(const Literal& l, ArgKind kind) const {
  auto bad = [&]() -> ScriptError {
    return ScriptError("the operation takes " + std::string(describe(kind)) + ", got " + found(l));
  };
  switch (kind) {
    case ArgKind::None:
      throw bad();
    case ArgKind::Bool:
      if (l.kind != Literal::Kind::Bool) throw bad();
      return l.flag;
    case ArgKind::Int:
      if (l.kind != Literal::Kind::Number || !l.integer || std::fabs(l.number) > 2147483647.0) throw bad();
      return static_cast<int>(l.number);
    case ArgKind::Float:
      if (l.kind != Literal::Kind::Number || !fits_float(l.number)) throw bad();
      return static_cast<float>(l.number);
    case ArgKind::String:
      if (l.kind != Literal::Kind::String) throw bad();
      return l.text;
    case ArgKind::Object:
      if (l.kind != Literal::Kind::Word && l.kind != Literal::Kind::String) throw bad();
      return resolve_object(l.text).handle();
  }
  throw bad();
}

// Splits at the first dot, so "A.b.c" gives "A" and "b.c", and an empty half is refused. With an
// unknown type the result is false although both outputs have already been written.
bool split_member(std::string_view s, std::string& type, std::string& member) {
  std::size_t dot = s.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == s.size()) return false;
  type = std::string(s.substr(0, dot));
  member = std::string(s.substr(dot + 1));
  return type_registry().find(type) != nullptr;
}

// --- comparing -----------------------------------------------------------------------------------------

namespace {

constexpr double kTolerance = 1e-4;

bool value_matches(const Value& v, const Literal& l) {
  auto word_or_string = [&] { return l.kind == Literal::Kind::Word || l.kind == Literal::Kind::String; };
  if (v.empty()) return l.kind == Literal::Kind::Word && l.text == "none";
  if (v.is<bool>()) return l.kind == Literal::Kind::Bool && l.flag == v.as<bool>();
  // Whole numbers use the tolerance too, so an int 5 matches both 5 and 5.00005. It also absorbs
  // float rounding: 0.1 stored as a float differs from the double 0.1 by about 1.5e-9.
  if (v.is<int>()) return l.kind == Literal::Kind::Number && std::fabs(l.number - v.as<int>()) <= kTolerance;
  if (v.is<float>())
    return l.kind == Literal::Kind::Number && std::fabs(l.number - v.as<float>()) <= kTolerance;
  if (v.is<std::string>()) return l.kind == Literal::Kind::String && l.text == v.as<std::string>();
  if (v.is<EnumValue>()) return word_or_string() && l.text == v.as<EnumValue>().name;
  if (v.is<Vec3>()) {
    if ((l.kind != Literal::Kind::Tuple && l.kind != Literal::Kind::List) || l.items.size() != 3)
      return false;
    const Vec3& p = v.as<Vec3>();
    const float xyz[3] = {p.x, p.y, p.z};
    for (std::size_t i = 0; i < 3; ++i)
      if (l.items[i].kind != Literal::Kind::Number || std::fabs(l.items[i].number - xyz[i]) > kTolerance)
        return false;
    return true;
  }
  if (v.is<Handle<Object>>() || v.is<Handle<Component>>()) {
    if (!word_or_string()) return false;
    // Handles are compared by their printed form, so a script has to write the object exactly as
    // format_value shows it, not any reference that would resolve to it.
    std::string printed = format_value(v);
    return l.text == printed;
  }
  if (v.is<ValueList>()) {
    const ValueList& list = v.as<ValueList>();
    if (l.kind != Literal::Kind::List || l.items.size() != list.size()) return false;
    for (std::size_t i = 0; i < list.size(); ++i)
      if (!value_matches(list[i], l.items[i])) return false;
    return true;
  }
  return false;
}

}  // namespace

bool matches(const Observed& actual, std::string_view expected) {
  std::string error;
  Literal l;
  // A typed observation needs its type word first. For "int 5" the space is at 3, so "int" must
  // equal type_word and "5" is parsed as the literal. "absent" must stand alone, and a bare "int"
  // matches nothing.
  if (!actual.type_word.empty()) {
    std::size_t space = expected.find(' ');
    std::string_view word = expected.substr(0, space);
    if (word != actual.type_word) return false;
    if (word == "absent") return space == std::string_view::npos;
    if (space == std::string_view::npos) return false;
    if (!parse_whole_literal(expected.substr(space + 1), l, error)) return false;
    return value_matches(actual.value, l);
  }
  if (!parse_whole_literal(expected, l, error)) return false;
  return value_matches(actual.value, l);
}

std::string format_observed(const Observed& o) {
  // There is no value to print after "absent", which mirrors what matches accepts.
  if (o.type_word == "absent") return "absent";
  if (!o.type_word.empty()) return o.type_word + " " + format_value(o.value);
  return format_value(o.value);
}

}  // namespace bl::script
