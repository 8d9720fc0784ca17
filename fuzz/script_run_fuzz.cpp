// Runs any bytes as a script, headless, against a small world of the engine's own components and the
// simulated ad networks, so that what a command does with its numbers is reached and not only how the
// line reads. The script fails or passes; it never crashes, and it ends: each input gets a fresh world and
// store and at most kFrameBudget frames.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/ads/ad_networks.h"
#include "platform/ads/ad_overlay.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/data/type_registry.h"
#include "platform/minimap/minimap.h"
#include "platform/physics/physics_types.h"
#include "platform/script/engine_probe.h"
#include "platform/script/script_runner.h"
#include "platform/script/script_text.h"
#include "platform/store/store.h"
#include "platform/ui/ui_types.h"

namespace {

namespace fs = std::filesystem;

// A minute of game time: enough for the seeds' clocks, loads, ads and settling, and every input stays quick.
constexpr long long kFrameBudget = 3600;

struct OutOfFrames : std::runtime_error {
  OutOfFrames() : std::runtime_error("the fuzzer's frames are spent") {}
};

void register_types() {
  bl::TypeRegistry& r = bl::type_registry();
  bl::register_ui_types(r);
  bl::register_physics_types(r);
  bl::register_audio_types(r);
  bl::register_animation_types(r);
  bl::register_minimap_types(r);
  bl::ads::register_ad_overlay_type(r);
  bl::register_engine_probe();
  bl::log::set_echo(false);
}

// `scene-file` reads whatever file it names; here it may name only the fixtures, so that no input reads
// a device or a file of the machine's.
// A script that does not parse runs nothing.
bool reads_only_fixtures(const bl::Result<std::vector<bl::script::ScriptLine>>& parsed) {
  if (!parsed.ok()) return true;
  for (const auto& line : parsed.value())
    for (std::size_t i = 0; i < line.tokens.size(); ++i)
      if (line.tokens[i].text == "scene-file" &&
          (i + 1 >= line.tokens.size() || (line.tokens[i + 1].text != "../fixtures/probe.json" &&
                                           line.tokens[i + 1].text != "../fixtures/fuzz_world.json")))
        return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = (register_types(), true);
  (void)registered;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!reads_only_fixtures(bl::script::parse_script(text, "fuzz.txt"))) return -1;  // not kept in the corpus

  bl::scene_presets().clear();  // `preset` holds for the rest of the process otherwise
  bl::World world;
  world.app().set_headless(true);
  bl::install_physics(world);
  bl::install_animation(world);
  const fs::path fixtures = BUSLINE_FUZZ_FIXTURES;
  world.scenes().add("World", [file = fixtures / "fuzz_world.json"](const bl::SceneBuildContext& context) {
    return bl::load_scene_file(file, context);
  });
  world.scenes().add("Probe", [file = fixtures / "probe.json"](const bl::SceneBuildContext& context) {
    return bl::load_scene_file(file, context);
  });
  bl::ads::AdNetworks networks(world, bl::ads::AdConfig());
  bl::ads::set_networks(&networks);
  bl::Store store = bl::Store::open_in_memory();

  long long frames = 0;
  std::ostringstream out, err;
  // Scripts are read from tests/scenarios, as the scenario seeds are.
  bl::script::run_script(world, store, text, fixtures / ".." / "scenarios" / "fuzz.txt", out, err, [&] {
    if (++frames > kFrameBudget) throw OutOfFrames();
  });
  // When reproducing a finding: where the script stopped.
  if (std::getenv("BUSLINE_FUZZ_VERBOSE")) std::fprintf(stderr, "%s%s", out.str().c_str(), err.str().c_str());
  bl::ads::set_networks(nullptr);
  bl::scene_presets().clear();
  return 0;
}
