#pragma once
// The replay file: a small binary format of our own (docs/replay.md). Reading never trusts the bytes:
// a file of another format version, a truncated or damaged one, or one holding values out of range is
// refused with a message that says which, and nothing is read from it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"
#include "replay/replay.h"

namespace replay {

inline constexpr std::uint32_t kFormatVersion = 2;
// The oldest format still read: format 1 has no kerb drag in its header (those runs had none).
inline constexpr std::uint32_t kOldestFormatVersion = 1;
inline constexpr std::string_view kMagic = "BLREPLAY";
inline constexpr std::string_view kFileExtension = ".blreplay";

// In `version`, kOldestFormatVersion to kFormatVersion: older ones leave out what they did not hold
// (tests make the files an older game wrote).
std::vector<std::uint8_t> encode(const Replay& replay, std::uint32_t version = kFormatVersion);

bl::Result<Replay> decode(const std::uint8_t* data, std::size_t size);
inline bl::Result<Replay> decode(const std::vector<std::uint8_t>& bytes) {
  return decode(bytes.data(), bytes.size());
}
// The contents once unpacked, with no checksum: what decode reads after the checks (and what the fuzzer
// reaches without a checksum in its way).
bl::Result<Replay> decode_body(const std::uint8_t* data, std::size_t size,
                               std::uint64_t version = kFormatVersion);

// Writes through a temporary file and a rename, so a crash never leaves half a replay under the name.
bl::Result<void> write_file(const std::filesystem::path& file, const Replay& replay);
// The error names the file.
bl::Result<Replay> read_file(const std::filesystem::path& file);

}  // namespace replay
