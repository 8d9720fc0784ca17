// Feeds arbitrary bytes to the replay reader, as a whole file and as unpacked contents (where no
// checksum stands in the way): it may refuse them, never crash, hang or read past them.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "replay/replay_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const replay::Decoded& d : {replay::decode(data, size), replay::decode_body(data, size)}) {
    // Exactly one of the two, and what was read writes back as something that reads again.
    if (d.replay.has_value() == !d.error.empty()) std::abort();
    if (d.replay && !replay::decode(replay::encode(*d.replay)).replay) std::abort();
  }
  return 0;
}
