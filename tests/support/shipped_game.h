#pragma once
// The game as it ships, for whole-game tests: a world with the game's systems and the shipped build
// order, its saved progress in a store of its own in a fresh temporary folder that goes again at the end.

#include <filesystem>
#include <string>

#include <unistd.h>

#include "app/register_types.h"
#include "platform/core/log.h"
#include "platform/core/service_scope.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/store/store.h"
#include "progress/progress.h"

class ShippedGame {
 public:
  // `name` keeps the folders of tests running side by side apart.
  explicit ShippedGame(const std::string& name)
      : dir_(std::filesystem::temp_directory_path() / ("busline-" + name + "-" + std::to_string(::getpid()))),
        store_(open_store(dir_.path)) {
    progress::attach(services_, store_);
    busline::install_systems(world_);
    bl::Result<void> order =
        bl::load_build_order(std::filesystem::path(BUSLINE_ASSETS_DIR) / "build.json", world_.scenes());
    if (!order.ok()) build_error = order.error().message();
  }
  ShippedGame(const ShippedGame&) = delete;
  ShippedGame& operator=(const ShippedGame&) = delete;

  bl::World& world() { return world_; }
  std::string build_error;  // empty when the build order loaded

 private:
  struct Folder {
    std::filesystem::path path;
    explicit Folder(std::filesystem::path p) : path(std::move(p)) {
      std::filesystem::remove_all(path);
      std::filesystem::create_directories(path);
    }
    ~Folder() { std::filesystem::remove_all(path); }
  };
  static bl::Store open_store(const std::filesystem::path& dir) {
    bl::log::set_echo(false);
    busline::register_all_types();
    return bl::Store::open(dir / "progress.db");
  }

  Folder dir_;  // first made, last gone
  bl::Store store_;
  bl::ServiceScope services_;  // the world's last steps still see the store
  bl::World world_;
};
