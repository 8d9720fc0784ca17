// What scripts can read with `print`, `expect` and `until`.

#include <cmath>

#include "platform/script/builtin_commands.h"
#include "platform/script/script_runner.h"

namespace bl::script {

namespace {

// Supplies the named readings that `print`, `expect` and `until` take from the running game. Each
// reader takes just the words it needs from Args and leaves the rest, such as an operator or an
// expected value, to the command that asked. Widget values are read by field name through the type
// registry, and most readers wrap their value with of(), which leaves the type word empty; prefs
// fills it in. As `until` runs a reader again after each frame, a reader must be repeatable and
// must not change the game.
bool is_type_field(const Token& t) {
  std::string type, field;
  return !t.quoted && split_member(t.text, type, field) && type_registry().find(type)->field(field);
}

// A field of a widget on REF's object, read through the registry: "text" of a Text, "fillAmount" of an Image.
Value widget_field(ScriptContext& ctx, Args& args, const char* type, const char* field) {
  Component& c = ctx.component_on(args.take("a reference").text, type);
  // The field lookup is not checked for null, so callers must pass the name of a field that is
  // registered for the type.
  return ctx.type(type).field(field)->get(c);
}

Observed of(Value v) {
  // An empty type word tells split_until that the expected value starts at once, with no type
  // before it.
  return Observed{std::move(v), ""};
}

}  // namespace

void register_builtin_observations() {
  add_observation("text",
                  [](ScriptContext& ctx, Args& args) { return of(widget_field(ctx, args, "Text", "text")); });
  add_observation("fill", [](ScriptContext& ctx, Args& args) {
    return of(widget_field(ctx, args, "Image", "fillAmount"));
  });
  add_observation("sprite", [](ScriptContext& ctx, Args& args) {
    return of(widget_field(ctx, args, "Image", "sprite"));
  });
  add_observation(
      "value", [](ScriptContext& ctx, Args& args) { return of(widget_field(ctx, args, "Slider", "value")); });
  // A Dropdown's field is named value just as a Slider's is, so it needs a word of its own to say
  // which type is meant.
  add_observation("entry", [](ScriptContext& ctx, Args& args) {
    return of(widget_field(ctx, args, "Dropdown", "value"));
  });

  // Asks about the object within its hierarchy, so an inactive parent makes this false even where
  // `active`, which reads the object's own flag, is true.
  add_observation("shown", [](ScriptContext& ctx, Args& args) {
    return of(ctx.resolve_object(args.take("a reference").text).active_in_hierarchy());
  });
  add_observation("active", [](ScriptContext& ctx, Args& args) {
    return of(ctx.resolve_object(args.take("a reference").text).active_self());
  });

  // `enabled REF`: the widget's own enabled flag; `enabled REF Type`: that component's enabled flag.
  add_observation("enabled", [](ScriptContext& ctx, Args& args) {
    std::string ref = args.take("a reference").text;
    const Token& next = args.peek();
    // The next word is taken only if it names a registered type. In "enabled REF true" the word
    // true is left for the caller as the expected value.
    if (args.left() >= 1 && !next.quoted && type_registry().find(next.text)) {
      std::string type = args.take("").text;
      return of(ctx.component_on(ref, type).enabled());
    }
    Object& o = ctx.resolve_object(ref);
    // The first component with a bool field named interactable decides; components unknown to the
    // registry are passed over.
    for (const auto& c : o.components()) {
      const TypeInfo* t = type_registry().type_of(*c);
      const FieldInfo* f = t ? t->field("interactable") : nullptr;
      if (f && f->type.kind == FieldKind::Bool) return of(f->get(*c));
    }
    throw ScriptError(o.path() + " is not a button, slider or dropdown");
  });

  add_observation("field", [](ScriptContext& ctx, Args& args) {
    std::string type, field;
    Component* c;
    // Looks one word ahead to tell the two forms apart. In "field REF Type.member" the second word
    // is a registered field; in "field Type.member 5" it is not, so the first component of the
    // type is read and 5 is left for the caller.
    if (args.left() >= 2 && is_type_field(args.peek(1))) {
      std::string ref = args.take("").text;
      split_member(args.take("").text, type, field);
      c = &ctx.component_on(ref, type);
    } else {
      const Token& t = args.take("Type.field");
      if (!split_member(t.text, type, field))
        throw ScriptError("expected a registered Type.field, got " + t.text);
      c = &ctx.first_of_type(type);
    }
    const FieldInfo* f = ctx.type(type).field(field);
    // Still needed for the short form, where only the split into type and member has been checked.
    if (!f) throw ScriptError(type + " has no field " + field);
    return of(f->get(*c));
  });

  add_observation("tag", [](ScriptContext& ctx, Args& args) {
    return of(ctx.resolve_object(args.take("a reference").text).tag());
  });
  add_observation("parent", [](ScriptContext& ctx, Args& args) {
    Object* p = ctx.resolve_object(args.take("a reference").text).parent();
    // An object without a parent gives an empty handle and not an error, so a script can check for
    // that too.
    return of(p ? p->handle() : Handle<Object>());
  });
  add_observation("timescale", [](ScriptContext& ctx, Args&) { return of(ctx.world.clock().time_scale()); });
  add_observation("scene", [](ScriptContext& ctx, Args&) { return of(ctx.world.scene_name()); });
  add_observation("quality", [](ScriptContext& ctx, Args&) { return of(ctx.world.app().quality_level()); });
  add_observation("quit", [](ScriptContext& ctx, Args&) { return of(ctx.world.app().quit_requested()); });
  add_observation("result", [](ScriptContext& ctx, Args&) { return of(ctx.result); });

  add_observation("prefs", [](ScriptContext& ctx, Args& args) {
    std::string key = args.take("the key").text;
    // The type word is part of the reading, so an int 5 and a float 5 can be told apart. An absent
    // key is a valid reading with its own word, which lets a script expect it or wait for it.
    switch (ctx.store.kind_of(key)) {
      case Store::Kind::Absent:
        return Observed{Value(), "absent"};
      case Store::Kind::Int:
        return Observed{Value(static_cast<int>(ctx.store.get_int(key))), "int"};
      case Store::Kind::Float:
        return Observed{Value(ctx.store.get_float(key)), "float"};
      case Store::Kind::String:
        return Observed{Value(ctx.store.get_string(key)), "string"};
    }
    // Reached only if kind_of gives a value outside the four cases; without it the function could
    // end with no result.
    return Observed{Value(), "absent"};
  });

  add_observation("position", [](ScriptContext& ctx, Args& args) {
    return of(ctx.resolve_object(args.take("a reference").text).transform().position());
  });
  add_observation("yaw", [](ScriptContext& ctx, Args& args) {
    float yaw = yaw_of(ctx.resolve_object(args.take("a reference").text).transform().forward());
    // Brings a negative angle into the range from 0 up to 360: -90 becomes 270.
    if (yaw < 0) yaw += 360;
    // Not redundant: a tiny negative angle such as -0.000001 plus 360 rounds to exactly 360 in a
    // float, and this makes it 0.
    if (yaw >= 360) yaw -= 360;
    return of(yaw);
  });
  add_observation("distance", [](ScriptContext& ctx, Args& args) {
    Vec3 a = ctx.resolve_object(args.take("a reference").text).transform().position();
    Vec3 b = ctx.resolve_object(args.take("a second reference").text).transform().position();
    return of(distance(a.ground(), b.ground()));
  });
  // `count REF`: its children; `count #TAG`: the active objects with the tag.
  add_observation("count", [](ScriptContext& ctx, Args& args) {
    // A word like "#Enemy" counts the objects with the tag Enemy, without the # sign. One with a
    // slash, like "#Enemy/Body", or a lone # goes to resolve_object, and the children of that
    // object are counted.
    std::string ref = args.take("a reference").text;
    if (ref.size() > 1 && ref[0] == '#' && ref.find('/') == std::string::npos)
      return of(static_cast<int>(ctx.world.find_all_with_tag(ref.substr(1)).size()));
    return of(static_cast<int>(ctx.resolve_object(ref).child_count()));
  });
}

}  // namespace bl::script
