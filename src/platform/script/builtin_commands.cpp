// The commands of the script language that need nothing but the engine core, the data layer and the store.

#include "platform/script/builtin_commands.h"

#include <cmath>
#include <fstream>

#include "platform/core/log.h"
#include "platform/data/scene_loader.h"
#include "platform/script/command_table.h"
#include "platform/script/script_runner.h"

namespace bl::script {

namespace {

// Gives scripts their general commands: changing stored preferences, loading scenes, letting time
// pass, calling operations, setting fields, placing objects, and printing or checking what the
// game shows. Handlers take their words from Args, find objects and types through the
// ScriptContext and the type registry, and report bad input by throwing ScriptError, which
// `refuse` turns into success. `print`, `expect` and `until` share observe() for reading a value,
// and the latter two share holds() for judging it. Log and link expectations each keep a cursor in
// the context, so what one has matched is not matched again.
Literal literal_of(std::string_view text, const char* what) {
  if (text.empty()) throw ScriptError(std::string(what) + " is missing");
  Literal l;
  std::string error;
  if (!parse_whole_literal(text, l, error)) throw ScriptError(error);
  return l;
}

// Stricter than literal_of: a quoted number is refused too. The message puts the quotes back, so
// the reader sees why "5" was not taken as 5.
double number_of(const Token& t, const char* what) {
  Literal l;
  std::string error;
  if (t.quoted || !parse_whole_literal(t.text, l, error) || l.kind != Literal::Kind::Number)
    throw ScriptError(std::string(what) + " must be a number, got " +
                      (t.quoted ? "\"" + t.text + "\"" : t.text));
  return l.number;
}

void load_and_settle(ScriptContext& ctx, const std::string& name) {
  // Taken before the request, so that a rise after settling proves a load took place. Comparing
  // scene names instead would not show a reload of the current scene.
  int before = ctx.world.scenes_loaded();
  if (!ctx.world.load_scene(name)) throw ScriptError("no scene \"" + name + "\" in the build order");
  // Clears the throttle, steering and brake a script set earlier, before settling, so that they do
  // not carry over into the new scene.
  ctx.world.input().set_drive({});
  ctx.settle();
  if (ctx.world.scenes_loaded() == before)
    throw ScriptError("scene \"" + name + "\" was not loaded: " + ctx.world.last_load_error());
}

// The component a command names: `Type.member ...` (the first of the type) or `REF Type.member ...`.
struct Target {
  // Borrowed from the world for the length of one command; nothing here owns or frees it.
  Component* component;
  const TypeInfo* type;
  std::string member;
};

// Tries the first word as Type.member, which picks the first component of that type. If it is
// quoted, does not split, or names a member the type lacks, it is taken as a reference to an
// object, and the next word must be the Type.member. On return the member is known to exist, so
// callers use the lookup without a null check.
Target target_of(ScriptContext& ctx, Args& args, bool operation) {
  std::string type, member;
  const Token& first = args.take(operation ? "Type.operation" : "Type.field");
  auto has = [&](const TypeInfo& t) {
    return operation ? t.operation(member) != nullptr : t.field(member) != nullptr;
  };
  // The order of the tests matters: split_member fills type and member, has() reads member by
  // reference, and the result of find(type) is dereferenced unchecked, which relies on
  // split_member accepting only registered types.
  if (!first.quoted && split_member(first.text, type, member) && has(*type_registry().find(type))) {
    return {&ctx.first_of_type(type), type_registry().find(type), member};
  }
  const Token& second = args.take(operation ? "Type.operation" : "Type.field");
  // A failed split has two causes, told apart by the dot: "Foo" gives "expected Type.field", while
  // "Foo.bar" gives "unknown type Foo".
  if (!split_member(second.text, type, member)) {
    std::string t = second.text.substr(0, second.text.find('.'));
    throw ScriptError(second.text.find('.') == std::string::npos
                          ? "expected Type." + std::string(operation ? "operation" : "field") + ", got " +
                                second.text
                          : "unknown type " + t);
  }
  const TypeInfo& info = *type_registry().find(type);
  if (!has(info)) throw ScriptError(type + " has no " + (operation ? "operation " : "field ") + member);
  return {&ctx.component_on(first.text, type), &info, member};
}

// Comparison of an observation with what a script expects: "=", ">" or "<".
bool holds(const Observed& o, const std::string& op, const std::string& expected) {
  // Equality is left to matches(), which also has the type word to go by. The ordering operators
  // below need a number on both sides.
  if (op == "=") return matches(o, expected);
  Literal l;
  std::string error;
  if (!parse_whole_literal(expected, l, error) || l.kind != Literal::Kind::Number)
    throw ScriptError("expected a number after " + op + ", got " + expected);
  double v;
  // Only int and float values can be ordered; both are widened to double to be compared with the
  // literal. Other values, such as a bool or a string, throw.
  if (o.value.is<int>())
    v = o.value.as<int>();
  else if (o.value.is<float>())
    v = o.value.as<float>();
  else
    throw ScriptError("cannot compare " + format_observed(o) + " with " + op);
  return op == ">" ? v > l.number : v < l.number;
}

// Takes the next word only if it is a bare > or <. Otherwise the word is left in place as the
// start of the expected value and equality is implied, so a quoted ">" can itself be an expected
// value.
std::string take_op(Args& args) {
  const Token& t = args.peek();
  if (!t.quoted && (t.text == ">" || t.text == "<")) {
    std::string op = t.text;
    args.take("");
    return op;
  }
  return "=";
}

// Splits "VALUE [SECONDS]" for `until`; the value may be "int 5" for prefs.
void split_until(const Observed& o, std::string_view rest, std::string& value, double& seconds) {
  // "5 20" gives the value "5" and 20 seconds; for prefs, "int 5 20" gives "int 5" and 20. Without
  // a time limit, seconds is left untouched, so the caller must set its default first.
  std::size_t used = 0;
  std::string prefix;
  // An absent key has the type word "absent", which is not empty either. So `until` can wait for
  // "int 5" on a key that does not exist yet.
  if (!o.type_word.empty()) {
    std::size_t space = rest.find(' ');
    std::string_view word = rest.substr(0, space);
    prefix = std::string(word);
    rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    // No literal follows this word, so what is left can only be the time limit: "absent 3" waits
    // up to 3 seconds for the key to be gone.
    if (word == "absent") {
      value = prefix;
      goto seconds_part;
    }
    prefix += " ";
  }
  {
    // These variables have a block of their own because a goto may not jump past an initialization
    // into its scope; the label lies outside the block.
    Literal l;
    std::string error;
    // Parsing a literal, rather than cutting at the next space, keeps a quoted string with spaces
    // whole and tells where the time limit starts.
    if (!parse_literal(rest, l, used, error)) throw ScriptError(error);
    value = prefix + l.source;
    rest = rest.substr(used);
  }
seconds_part:
  if (!rest.empty()) {
    Literal s;
    std::string error;
    // The negated range refuses a NaN as well as zero, negative and too large limits, which keeps
    // the later conversion to a count of frames within range.
    if (!parse_whole_literal(rest, s, error) || s.kind != Literal::Kind::Number ||
        !(s.number > 0 && s.number <= kMaxRunSeconds))
      throw ScriptError("the time limit must be a number of seconds, more than 0 and at most " +
                        std::to_string(static_cast<long long>(kMaxRunSeconds)) + ", got " +
                        std::string(rest));
    seconds = s.number;
  }
}

void expect_log(ScriptContext& ctx, Args& args, const std::string& kind) {
  const Token& line = args.take("the log line");
  auto entries = log::entries_since(ctx.log_cursor);
  // "warning" accepts only an entry of that level, while "log" accepts the same text at any level.
  bool warning_only = kind == "warning";
  if (kind == "no-log") {
    for (const LogEntry& e : entries)
      if (e.message == line.text)
        throw ScriptError("expected no log line " + quote_string(line.text) + ", got it");
    // The cursor stays where it was, so the lines just checked can still meet a later expectation.
    return;
  }
  for (const LogEntry& e : entries)
    if (e.message == line.text && (!warning_only || e.level == LogLevel::Warning)) {
      // The index is the entry's place in the whole log, not in this list. Moving past it also
      // gives up the entries skipped on the way, so expected lines must be named in the order they
      // were logged.
      ctx.log_cursor = e.index + 1;
      return;
    }
  std::string last = entries.empty() ? "no line"
                                     : std::to_string(entries.size()) + " other lines, the last " +
                                           quote_string(entries.back().message);
  throw ScriptError("expected " + std::string(warning_only ? "warning " : "log ") + quote_string(line.text) +
                    ", got " + last);
}

void expect_link(ScriptContext& ctx, Args& args, bool wanted) {
  const Token& url = args.take("the link");
  const auto& links = ctx.world.app().opened_urls();
  // Works as expect_log does: a wanted link moves the cursor just past the match, and an unwanted
  // one that is found throws without moving it.
  for (std::size_t i = ctx.link_cursor; i < links.size(); ++i)
    if (links[i] == url.text) {
      if (!wanted) throw ScriptError("expected no link " + quote_string(url.text) + ", got it");
      ctx.link_cursor = i + 1;
      return;
    }
  if (wanted) {
    // The size test makes sure there is a last link and that it was opened after the cursor, not
    // matched by an earlier expectation.
    std::string got = links.size() > ctx.link_cursor ? quote_string(links.back()) : "no link";
    throw ScriptError("expected link " + quote_string(url.text) + ", got " + got);
  }
}

}  // namespace

void register_builtin_commands() {
  add_command("prefs", [](ScriptContext& ctx, Args& args) {
    const Token& what = args.take("clear or set");
    if (what.text == "clear") {
      ctx.store.clear();
      return;
    }
    if (what.text != "set") throw ScriptError("prefs takes clear or set, got " + what.text);
    std::string key = args.take("the key").text;
    std::string type = args.take("int, float or string").text;
    // The value is the whole rest of the line, so a quoted string may contain spaces.
    Literal l = literal_of(args.rest(), "the value");
    if (type == "int") {
      // The bound keeps the cast to int32_t defined: 2147483647 passes and 2147483648 is refused.
      if (l.kind != Literal::Kind::Number || !l.integer || std::fabs(l.number) > 2147483647.0)
        throw ScriptError("expected an integer, got " + l.source);
      ctx.store.set_int(key, static_cast<int32_t>(l.number));
    } else if (type == "float") {
      if (l.kind != Literal::Kind::Number) throw ScriptError("expected a number, got " + l.source);
      ctx.store.set_float(key, static_cast<float>(l.number));
    } else if (type == "string") {
      if (l.kind != Literal::Kind::String)
        throw ScriptError("expected a string in double quotes, got " + l.source);
      ctx.store.set_string(key, l.text);
    } else {
      throw ScriptError("prefs set takes int, float or string, got " + type);
    }
  });

  add_command("scene", [](ScriptContext& ctx, Args& args) {
    load_and_settle(ctx, args.take("the scene's name").text);
  });

  add_command("scene-file", [](ScriptContext& ctx, Args& args) {
    std::filesystem::path file = ctx.script_dir / args.take("the scene file").text;
    // Opened once here only to fail early with a clear message, before a scene is added under this
    // name.
    if (!std::ifstream(file)) throw ScriptError("cannot read " + file.string());
    std::string name = file.stem().string();
    // The scene is named after the file without folder or extension, so "levels/one.json" becomes
    // "one". The function holds its own copy of the path and reads the file when it is called to
    // build the scene, not here.
    ctx.world.scenes().add(name, [file](const SceneBuildContext&) { return load_scene_file(file); });
    load_and_settle(ctx, name);
  });

  add_command("preset", [](ScriptContext& ctx, Args& args) {
    std::string type, field;
    const Token& t = args.take("Type.field");
    if (!split_member(t.text, type, field))
      throw ScriptError("expected a registered Type.field, got " + t.text);
    const FieldInfo* f = type_registry().find(type)->field(field);
    if (!f) throw ScriptError(type + " has no field " + field);
    // A preset is kept by type and field name, apart from any loaded object, so it takes plain
    // values only.
    if (f->type.kind == FieldKind::Object || f->type.kind == FieldKind::Component ||
        f->type.kind == FieldKind::Events)
      throw ScriptError("a preset cannot hold a reference");
    // Converted now, so a value that does not suit the field fails on this line of the script and
    // not when the preset is used.
    Value v = ctx.to_field_value(literal_of(args.rest(), "the value"), f->type);
    // Only adds to the shared list; this command changes no component that already exists.
    scene_presets().push_back(Preset{type, field, v});
  });

  add_command("frames", [](ScriptContext& ctx, Args& args) {
    double n = number_of(args.take("the number of frames"), "the number of frames");
    constexpr double kMaxFrames = kMaxRunSeconds * 60;
    // The range is tested before the whole-number test, and a NaN fails it. 2.5 is in range but
    // differs from its floor, 2, and is refused.
    if (!(n >= 0 && n <= kMaxFrames) || n != std::floor(n))
      throw ScriptError("the number of frames must be a whole number from 0 to " +
                        std::to_string(static_cast<long long>(kMaxFrames)));
    for (long long i = 0; i < static_cast<long long>(n); ++i) ctx.frame();
  });

  add_command("seconds", [](ScriptContext& ctx, Args& args) {
    double s = number_of(args.take("the seconds"), "the seconds");
    if (!(s >= 0 && s <= kMaxRunSeconds))
      throw ScriptError("the seconds must be a number from 0 to " +
                        std::to_string(static_cast<long long>(kMaxRunSeconds)));
    // Sixty frames make a second and the product is rounded: 0.5 runs 30 frames, 0.01 gives 0.6
    // and runs one, and 0.008 gives 0.48 and runs none.
    for (long long i = 0, n = std::llround(s * 60); i < n; ++i) ctx.frame();
  });

  add_command("until", [](ScriptContext& ctx, Args& args) {
    // Remembered so that the words of the observation can be read again after each frame.
    const std::size_t at = args.position();
    Observed o = observe(ctx, args);
    std::string op = take_op(args);
    std::string expected;
    double seconds = 10;
    // Must follow the first observation, whose type word decides how the rest is split. The
    // expected value is fixed here and not parsed again.
    split_until(o, args.rest(), expected, seconds);
    const long long limit = std::llround(seconds * 60);
    // Tests before stepping, so a condition that already holds costs no frame. A limit of 0.05
    // seconds gives 3 frames and up to four tests, the last one after the third frame.
    for (long long frame = 0;; ++frame) {
      if (holds(o, op, expected)) return;
      if (frame >= limit)
        throw ScriptError("expected " + (op == "=" ? "" : op + " ") + expected + " within " +
                          format_float(static_cast<float>(seconds)) + " s, got " + format_observed(o));
      ctx.frame();
      // The first reading used up its words, so each frame starts a new Args at the same place.
      // References are thus resolved afresh and may find an object that has changed since.
      Args again(args.line(), at);
      o = observe(ctx, again);
    }
  });

  add_command("refuse", [](ScriptContext& ctx, Args& args) {
    const std::size_t first = args.position();
    std::string command = args.rest();
    if (command.empty()) throw ScriptError("the command to refuse is missing");
    // A second Args over the same line, starting at the command's first word, lets the inner
    // command parse as if it stood alone.
    Args inner(args.line(), first);
    try {
      run_command(ctx, inner);
    } catch (const ScriptError&) {
      // Only a ScriptError counts as a refusal; other exceptions pass through. What the command
      // changed before it failed is not undone.
      return;
    }
    throw ScriptError("expected \"" + command + "\" to fail, but it did not");
  });

  add_command("call", [](ScriptContext& ctx, Args& args) {
    Target t = target_of(ctx, args, /*operation=*/true);
    const OperationInfo& op = *t.type->operation(t.member);
    auto takes = [&] { return ScriptError(t.type->name + "." + op.name + " takes " + describe(op.args)); };
    Value arg;
    std::string rest = args.rest();
    // Several arguments are parsed one by one into a list. A single argument takes the whole rest
    // of the line as one literal and is passed by itself, not in a list.
    if (op.args.size() > 1) {
      // One literal after another, each as its argument takes it.
      ValueList list;
      std::string_view left = rest;
      for (ArgKind kind : op.args) {
        Literal l;
        std::size_t used = 0;
        std::string error;
        // Nothing but spaces left means too few arguments were given; the same test after the loop
        // finds too many. For two arguments, "1" fails here on the second round, and "1 2 3" fails
        // there with " 3" left.
        if (left.find_first_not_of(' ') == std::string_view::npos) throw takes();
        if (!parse_literal(left, l, used, error)) throw ScriptError(error);
        list.push_back(ctx.to_argument(l, kind));
        // The view points into rest, which must therefore stay unchanged until the loop is done.
        left.remove_prefix(used);
      }
      if (left.find_first_not_of(' ') != std::string_view::npos) throw takes();
      arg = std::move(list);
    } else if (!rest.empty()) {
      arg = ctx.to_argument(literal_of(rest, "the argument"), op.arg());
    } else if (!op.args.empty()) {
      throw takes();
    }
    // Kept in the context, where the observation `result` reads it until the next call replaces
    // it.
    ctx.result = op.call(*t.component, arg);
  });

  add_command("set", [](ScriptContext& ctx, Args& args) {
    Target t = target_of(ctx, args, /*operation=*/false);
    const FieldInfo& f = *t.type->field(t.member);
    if (f.type.kind == FieldKind::Events) throw ScriptError("a list of calls cannot be set from a script");
    f.set(*t.component, ctx.to_field_value(literal_of(args.rest(), "the value"), f.type));
  });

  add_command("key", [](ScriptContext& ctx, Args& args) {
    const Token& key = args.take("the key");
    if (key.text != "back") throw ScriptError("unknown key " + key.text + " (there is: back)");
    ctx.world.input().press_back();
  });

  add_command("drive", [](ScriptContext& ctx, Args& args) {
    double throttle = number_of(args.take("the throttle"), "the throttle");
    double steer = number_of(args.take("the steering"), "the steering");
    // The brake may be left out, and then counts as 0. As all three values are replaced together,
    // "drive 1 0" also releases a brake set before.
    double brake = args.empty() ? 0 : number_of(args.take("the brake"), "the brake");
    if (!(std::fabs(throttle) <= 1 && std::fabs(steer) <= 1 && brake >= 0 && brake <= 1))
      throw ScriptError("throttle and steering go from -1 to 1, the brake from 0 to 1");
    ctx.world.input().set_drive(
        {static_cast<float>(throttle), static_cast<float>(steer), static_cast<float>(brake)});
  });

  add_command("place", [](ScriptContext& ctx, Args& args) {
    Object& what = ctx.resolve_object(args.take("what to place").text);
    Literal l;
    std::string error;
    // Coordinates are assumed only when exactly four words are left and the first is a number; in
    // other cases the next word is a reference to an object.
    if (args.left() == 4 && parse_whole_literal(args.peek().text, l, error) &&
        l.kind == Literal::Kind::Number) {
      double x = number_of(args.take("x"), "x");
      double y = number_of(args.take("y"), "y");
      double z = number_of(args.take("z"), "z");
      double yaw = number_of(args.take("the yaw"), "the yaw");
      // Physics takes a body only where a float can say.
      constexpr double kFar = 1e7;
      if (!(std::fabs(x) <= kFar && std::fabs(y) <= kFar && std::fabs(z) <= kFar && std::fabs(yaw) <= kFar))
        throw ScriptError("a place's coordinates and yaw go from -10000000 to 10000000");
      what.transform().set_position({static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
      // Built from the yaw alone, so any tilt the object had is lost.
      what.transform().set_rotation(Quat::euler({0, static_cast<float>(yaw), 0}));
      return;
    }
    Object& at = ctx.resolve_object(args.take("where to place it").text);
    Quat rotation = at.transform().rotation();
    if (!args.empty()) {
      const Token& r = args.take("");
      if (r.text != "reverse") throw ScriptError("expected reverse, got " + r.text);
      // Multiplying from the left applies the half turn after the target's own rotation, about the
      // world's vertical axis and not the target's tilted one.
      rotation = Quat::axis_angle({0, 1, 0}, 180) * rotation;
    }
    what.transform().set_position(at.transform().position());
    what.transform().set_rotation(rotation);
  });

  add_command("print", [](ScriptContext& ctx, Args& args) {
    // Registered forms come first, then the log, then observations, so a form hides an observation
    // of the same name. A quoted word goes straight to observe().
    if (const Command* form = args.peek().quoted ? nullptr : print_form(args.peek().text)) {
      args.take("");
      return (*form)(ctx, args);
    }
    // Taken as the log only when it is the last word. The cursor stays put, so printed lines can
    // still be expected afterwards.
    if (!args.peek().quoted && args.peek().text == "log" && args.left() == 1) {
      args.take("");
      for (const LogEntry& e : log::entries_since(ctx.log_cursor))
        ctx.out << "[" << to_string(e.level) << "] " << e.message << "\n";
      return;
    }
    ctx.out << format_observed(observe(ctx, args)) << "\n";
  });

  add_command("expect", [](ScriptContext& ctx, Args& args) {
    const Token& what = args.peek();
    if (!what.quoted) {
      if (const Command* form = expect_form(what.text)) {
        args.take("");
        return (*form)(ctx, args);
      }
      if (what.text == "log" || what.text == "no-log" || what.text == "warning") {
        // Copied out before args is handed on, since expect_log takes the line from the word after
        // it.
        std::string kind = args.take("").text;
        return expect_log(ctx, args, kind);
      }
      if (what.text == "link" || what.text == "no-link") {
        bool wanted = args.take("").text == "link";
        return expect_link(ctx, args, wanted);
      }
    }
    Observed o = observe(ctx, args);
    // The order follows the line: the observation takes its own words, then comes an optional
    // operator, and what is left is the expected value.
    std::string op = take_op(args);
    std::string expected = args.rest();
    if (expected.empty()) throw ScriptError("the expected value is missing");
    if (!holds(o, op, expected))
      throw ScriptError("expected " + (op == "=" ? "" : op + " ") + expected + ", got " + format_observed(o));
  });

  add_command("log", [](ScriptContext& ctx, Args& args) {
    const Token& what = args.take("clear");
    if (what.text != "clear") throw ScriptError("log takes clear, got " + what.text);
    // Nothing is deleted from the log; later expectations and `print log` just start after its
    // present end.
    ctx.log_cursor = log::end_index();
  });
}

}  // namespace bl::script
