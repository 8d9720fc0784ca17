// Script observations of sound and animation: `played REF`, `volume`, `anim REF PARAM`.

#include "platform/animation/animator.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/script/builtin_commands.h"
#include "platform/script/script_runner.h"

namespace bl::script {

namespace {

// Looked up by class rather than through the registry, so the observations work whether or not the
// game registered the types.
template <typename T>
T& on_ref(ScriptContext& ctx, Args& args, const char* type) {
  Resolved r = ctx.resolve(args.take("a reference").text);
  if (auto* t = dynamic_cast<T*>(r.component)) return *t;
  if (T* t = r.object->get_component<T>()) return *t;
  throw ScriptError(r.object->path() + " has no " + type);
}

}  // namespace

void register_media_observations() {
  add_observation("played", [](ScriptContext& ctx, Args& args) {
    return Observed{Value(on_ref<AudioSource>(ctx, args, "AudioSource").play_count()), ""};
  });
  add_observation("volume", [](ScriptContext&, Args&) {
    return Observed{Value(audio::listener_volume()), ""};
  });
  add_observation("anim", [](ScriptContext& ctx, Args& args) {
    Animator& a = on_ref<Animator>(ctx, args, "Animator");
    std::string name = args.take("a parameter").text;
    Value v;
    if (!a.parameter(name, v)) throw ScriptError(a.object().path() + " has no animator parameter " + name);
    return Observed{std::move(v), ""};
  });
}

}  // namespace bl::script
