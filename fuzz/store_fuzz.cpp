// Any bytes as progress.db: the store opens (setting aside what it cannot read), reads every key it kept,
// writes, and what it wrote is there when the file is opened again. Never a crash, never a lost write.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/log.h"
#include "platform/store/store.h"

namespace {

namespace fs = std::filesystem;

// The keys the game saves and the seeds hold, of every type.
const char* const kKeys[] = {"Cash",        "LevelNo",    "CurrentLevelNo", "CurrentBus", "Quality", "Music",
                             "soundSlider", "GDPRPolicy", "Bus2",           "Unknown",    ""};

void read_everything(const bl::Store& store) {
  for (const char* key : kKeys) {
    switch (store.kind_of(key)) {
      case bl::Store::Kind::Int:
        (void)store.get_int(key);
        break;
      case bl::Store::Kind::Float:
        (void)store.get_float(key);
        break;
      case bl::Store::Kind::String:
        (void)store.get_string(key);
        break;
      case bl::Store::Kind::Absent:
        break;
    }
    // Reads of another type than the key holds answer the zero value.
    (void)store.get_int(key);
    (void)store.get_string(key);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fs::path dir = [] {
    bl::log::set_echo(false);
    // In memory where the machine has it: every input is written, synced and read back twice.
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    return base / ("busline-store-fuzz-" + std::to_string(::getpid()));
  }();
  fs::remove_all(dir);  // the files set aside by the last input
  fs::create_directories(dir);
  const fs::path file = dir / "progress.db";
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

  int cash = 0;
  bool saved = false;
  {
    bl::Store store = bl::Store::open(file);
    read_everything(store);
    cash = store.get_int("Cash") + 1;
    store.transaction([&] {
      store.set_int("Cash", cash);
      store.set_string("Music", "On");
    });
    store.set_float("soundSlider", 0.25f);
    store.flush();
    saved = store.persistent();
    if (store.get_int("Cash") != cash || store.get_float("soundSlider") != 0.25f) __builtin_trap();
  }
  if (saved) {
    bl::Store again = bl::Store::open(file);
    read_everything(again);
    if (again.get_int("Cash") != cash || again.get_string("Music") != "On" ||
        again.get_float("soundSlider") != 0.25f)
      __builtin_trap();
  }
  fs::remove_all(dir);
  return 0;
}
