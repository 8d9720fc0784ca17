// The commands that work the widgets the way a player's finger would.

#include <algorithm>
#include <cmath>

#include "platform/script/builtin_commands.h"
#include "platform/script/script_runner.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/hit_test.h"
#include "platform/ui/slider.h"

namespace bl::script {

namespace {

// REF's widget of type T, if a player could reach it: shown, interactable and not covered.
template <typename T>
T& reachable(ScriptContext& ctx, Args& args, const char* kind) {
  Object& o = ctx.resolve_object(args.take("a reference").text);
  T* w = o.get_component<T>();
  if (!w) throw ScriptError(o.path() + " is not a " + kind);
  if (!o.active_in_hierarchy()) throw ScriptError(o.path() + " is not shown");
  if (!w->interactable) throw ScriptError(o.path() + " is not enabled");
  if (!w->enabled()) throw ScriptError(o.path() + "'s " + kind + " is switched off");
  if (Object* cover = blocker_at_center(ctx.world, o))
    throw ScriptError(o.path() + " is covered by " + cover->path());
  return *w;
}

double number(ScriptContext&, Args& args, const char* what) {
  Literal l;
  std::string error;
  const Token& t = args.take(what);
  if (t.quoted || !parse_whole_literal(t.text, l, error) || l.kind != Literal::Kind::Number)
    throw ScriptError(std::string(what) + " must be a number, got " + t.text);
  return l.number;
}

}  // namespace

void register_ui_commands() {
  add_command("press", [](ScriptContext& ctx, Args& args) {
    Button& b = reachable<Button>(ctx, args, "button");
    b.press_down();
    b.release();
  });
  add_command("down",
              [](ScriptContext& ctx, Args& args) { reachable<Button>(ctx, args, "button").press_down(); });
  // The pointer coming up is not refused when the button was hidden or switched off meanwhile: a finger
  // can always be lifted.
  add_command("up", [](ScriptContext& ctx, Args& args) {
    Object& o = ctx.resolve_object(args.take("a reference").text);
    Button* b = o.get_component<Button>();
    if (!b) throw ScriptError(o.path() + " is not a button");
    b->release();
  });
  add_command("slide", [](ScriptContext& ctx, Args& args) {
    Slider& s = reachable<Slider>(ctx, args, "slider");
    const double value = number(ctx, args, "the value");
    if (std::isnan(value)) throw ScriptError("the value must be a number, got nan");
    s.set_value(static_cast<float>(std::clamp(value, -1e30, 1e30)));
  });
  add_command("choose", [](ScriptContext& ctx, Args& args) {
    Dropdown& d = reachable<Dropdown>(ctx, args, "dropdown");
    double n = number(ctx, args, "the entry");
    // In range before it is made an int: a larger number has no int to become.
    if (!(n >= 0 && n < static_cast<double>(d.options.size())) || n != std::floor(n))
      throw ScriptError("the dropdown has entries 0 to " +
                        std::to_string(static_cast<int>(d.options.size()) - 1));
    d.set_value(static_cast<int>(n));
  });
}

}  // namespace bl::script
