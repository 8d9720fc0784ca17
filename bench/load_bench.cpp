// Loading a scene of 2,000 objects from JSON text: 200 streets, each with 3 stops of 2 poles, every object
// with a component of a few fields and a reference (a forward one between streets).

#include <benchmark/benchmark.h>

#include <string>

#include "platform/data/scene_loader.h"
#include "platform/data/type_registry.h"

namespace {

// The fields cover an int, a float, a string, a vector and a handle, so a load converts each of
// these kinds from JSON.
class Marker : public bl::Component {
 public:
  int index = 0;
  float speed = 0;
  std::string label;
  bl::Vec3 offset;
  bl::Handle<bl::Object> next;
};

// The strings are pasted in unescaped, so they must hold no quotes or backslashes. `children` is a
// comma-separated run of objects without its brackets.
std::string object_json(const std::string& name, int index, const std::string& next,
                        const std::string& children) {
  // Index 20 gives position [3,0,0] and speed 20.5, the ".5" being joined on as text.
  std::string j = R"({"name":")" + name + R"(","position":[)" + std::to_string(index % 17) + R"(,0,)" +
                  std::to_string(index % 5) + R"(],"components":[{"type":"Marker","fields":{"index":)" +
                  std::to_string(index) + R"(,"speed":)" + std::to_string(index % 30) +
                  R"(.5,"label":"marker )" + std::to_string(index) + R"(","offset":[1,2.5,-3],"next":")" +
                  next + R"("}}])";
  if (!children.empty()) j += R"(,"children":[)" + children + "]";
  return j + "}";
}

// Each street holds 1 + 3 + 6 = 10 objects, so 200 streets make 2,000. Children are numbered
// before their parent: in Street0 the first poles get 0 and 1, their stop 2, and the street itself
// 9.
std::string scene_json(int streets) {
  std::string objects;
  int index = 0;
  for (int s = 0; s < streets; ++s) {
    std::string stops;
    for (int t = 0; t < 3; ++t) {
      std::string poles;
      for (int p = 0; p < 2; ++p)
        poles += (p ? "," : "") + object_json("Pole" + std::to_string(p), index++, "..", "");
      stops += (t ? "," : "") + object_json("Stop" + std::to_string(t), index++, "./Pole0", poles);
    }
    // The modulo makes the last street point back to Street0.
    std::string next = "Street" + std::to_string((s + 1) % streets);
    objects += (s ? "," : "") + object_json("Street" + std::to_string(s), index++, next, stops);
  }
  return R"({"objects":[)" + objects + "]}";
}

void BM_Load2000Objects(benchmark::State& state) {
  // The type and field names must match those written by object_json.
  bl::type_registry()
      .add<Marker>("Marker")
      .field("index", &Marker::index)
      .field("speed", &Marker::speed)
      .field("label", &Marker::label)
      .field("offset", &Marker::offset)
      .field("next", &Marker::next);
  const std::string text = scene_json(200);
  for (auto _ : state) {
    bl::Result<bl::SceneRoots> build = bl::load_scene_text(text, "bench.json");
    if (!build.ok()) {
      state.SkipWithError(build.error().message().c_str());
      break;
    }
    // The loaded objects are destroyed at the end of each pass, so their teardown is timed too.
    benchmark::DoNotOptimize(build.value().data());
  }
  // Must stay in step with the street count passed to scene_json.
  state.SetItemsProcessed(state.iterations() * 2000);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Load2000Objects)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
