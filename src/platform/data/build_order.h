#pragma once
// The build order file: { "scenes": [ { "name": "MainMenu", "file": "scenes/MainMenu.json" }, ... ] },
// files relative to the build order file's folder.

#include <filesystem>
#include <string>

#include "platform/core/result.h"
#include "platform/core/scene_catalog.h"

namespace bl {

// Adds every listed scene to `catalog`, in order, each built by load_scene_file. On an error (its message
// "build.json: /scenes/1/file: cannot read \"x.json\"") the catalog is unchanged.
Result<void> load_build_order(const std::filesystem::path& build_json, SceneCatalog& catalog);

}  // namespace bl
