/*
 * Picks the folder the game's data is read from by probing for a build.json, first beside the
 * running binary's prefix, then in a compiled-in source folder.
 */
#include "app/assets_dir.h"

#include <system_error>

namespace busline {

namespace fs = std::filesystem;

namespace {

bool holds_game_data(const fs::path& dir) {
  std::error_code ec;
  return fs::is_regular_file(dir / "build.json", ec);
}

}  // namespace

fs::path assets_dir_for(const fs::path& executable, const fs::path& source_assets) {
  // Two parents up drops the file name and its folder, so /opt/bin/busline gives
  // /opt/share/busline/assets.
  const fs::path installed = executable.parent_path().parent_path() / "share" / "busline" / "assets";
  if (holds_game_data(installed)) return installed;
  if (!source_assets.empty() && holds_game_data(source_assets)) return source_assets;
  return installed;
}

fs::path default_assets_dir() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
#ifdef BUSLINE_SOURCE_ASSETS_DIR
  const fs::path source = BUSLINE_SOURCE_ASSETS_DIR;
#else
  const fs::path source;
#endif
  // An unreadable link becomes an empty path, which makes the installed place the relative
  // share/busline/assets.
  return assets_dir_for(ec ? fs::path() : self, source);
}

}  // namespace busline
