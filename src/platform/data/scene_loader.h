#pragma once
// Scene files: JSON trees of objects with their components and fields, read through the type registry.
// The format is described in docs/scene-format.md. Loading only constructs a detached tree (no world
// access), so it runs on the background loader's thread as well; bad data refuses the whole load with one
// Error: its `where` names the file and the JSON pointer ("scenes/Depot.json: /objects/0/name"), its
// `what` what was wrong.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"
#include "platform/core/scene_catalog.h"
#include "platform/data/value.h"
// The rest of the scene-file API, so that one include gives all of it.
#include "platform/data/build_order.h"
#include "platform/data/json_value.h"
#include "platform/data/scene_writer.h"

namespace bl {

// A field value set on every component of a type from the next load on, before its creation step.
struct Preset {
  std::string type;
  std::string field;
  Value value;
};

// The presets of every later load, applied after the file's own fields. Change them on the main thread
// while no background load runs: each load takes a copy when it starts.
std::vector<Preset>& scene_presets();

// Objects nested deeper than this (through children and includes) refuse the load.
inline constexpr int kMaxSceneDepth = 64;
// The most objects, and the most components, one load may build, includes and all. The game's largest
// scene builds about 5300 objects and 2700 components; a few small files that include each other twice
// over would otherwise multiply into millions.
inline constexpr std::size_t kMaxSceneObjects = 100'000;
inline constexpr std::size_t kMaxSceneComponents = 100'000;

// Loads a scene file; includes resolve relative to it. Errors name the file as given.
Result<SceneRoots> load_scene_file(const std::filesystem::path& file);
// The same, reporting progress to a scene build's context.
Result<SceneRoots> load_scene_file(const std::filesystem::path& file, const SceneBuildContext& context);

// Loads scene JSON held in memory, as if read from `file_label`: errors name it and includes resolve
// relative to its folder.
Result<SceneRoots> load_scene_text(std::string_view json, const std::filesystem::path& file_label);

}  // namespace bl
