// Feeds arbitrary bytes to the replay reader, as a whole file and as unpacked contents (where no
// checksum stands in the way): it may refuse them, never crash, hang or read past them.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "replay/replay_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const bl::Result<replay::Replay>& d : {replay::decode(data, size), replay::decode_body(data, size)}) {
    // A refusal says why, and what was read writes back as something that reads again.
    if (!d.ok() && d.error().what.empty()) std::abort();
    if (d.ok() && !replay::decode(replay::encode(d.value())).ok()) std::abort();
  }
  return 0;
}
