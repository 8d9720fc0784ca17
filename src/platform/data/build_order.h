#pragma once
// The build order file: { "scenes": [ { "name": "MainMenu", "file": "scenes/MainMenu.json" }, ... ] },
// files relative to the build order file's folder.

#include <filesystem>
#include <string>

#include "platform/core/scene_catalog.h"

namespace bl {

// Adds every listed scene to `catalog`, in order, each built by load_scene_file. Returns "" or one error
// message ("build.json: /scenes/1/file: cannot read \"x.json\""); on an error the catalog is unchanged.
std::string load_build_order(const std::filesystem::path& build_json, SceneCatalog& catalog);

}  // namespace bl
