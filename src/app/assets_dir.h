#pragma once
// Where the game's data lies when the command line does not say.

#include <filesystem>

namespace busline {

// Next to the binary as installed (<prefix>/bin/busline reads <prefix>/share/busline/assets), else, for a
// binary run from its build tree, the source tree it was built from. When neither holds the game's data,
// the installed place, so that the error names where it was looked for.
std::filesystem::path default_assets_dir();

// The same rule for a binary at `executable`, with `source_assets` as the build tree's fallback.
std::filesystem::path assets_dir_for(const std::filesystem::path& executable,
                                     const std::filesystem::path& source_assets);

}  // namespace busline
