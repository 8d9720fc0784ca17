#pragma once
// Naming of the copies that the store keeps of files it could not read.

#include <ctime>
#include <filesystem>

namespace bl::store_detail {

// `<name>.corrupt-<YYYYmmdd-HHMMSS>` (local time `when`) next to `file`, with `-2`, `-3`, ... added
// when that name, or its -wal or -shm companion, is already taken: an older copy is never replaced.
// Empty if no free name was found.
std::filesystem::path aside_path(const std::filesystem::path& file, std::time_t when);

}  // namespace bl::store_detail
