// Any bytes given to the scene loader give a scene or an error message, never a crash or a hang. The
// types are the data tests' own, so the seed scenes from tests/fixtures/data load in full.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/data/scene_loader.h"
#include "platform/data/test_types.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = (bl::test::register_test_types(), true);
  (void)registered;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // Labelled in the fixture folder, so includes of the fixtures' parts resolve.
  bl::Result<bl::SceneRoots> build = bl::load_scene_text(text, BUSLINE_FUZZ_FIXTURES "/fuzz.json");
  // A refusal always says what was wrong.
  if (!build.ok() && build.error().what.empty()) __builtin_trap();
  return 0;
}
