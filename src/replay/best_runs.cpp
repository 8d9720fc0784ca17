/*
 * Scores completed levels, keeps the best time for each level and bus and the best stars for each
 * level in two store tables, and manages the replay files beside them. note_completed compares a
 * run with the stored rows and writes what improved. The file name saved with a best time is what
 * prune later uses to spare that replay, so it must be the bare file name, without a folder.
 */
#include "replay/best_runs.h"

#include <algorithm>
#include <set>
#include <vector>

#include "platform/store/store.h"
#include "replay/replay_file.h"

namespace replay {

namespace {

std::string key(int level, int bus) {
  return std::to_string(level) + "/" + std::to_string(bus);
}

}  // namespace

// The higher threshold is tested first: with 30 and 60, 60 seconds left gives 3, 45 gives 2 and 10
// gives 1.
int stars_for(int time_left, int two_stars, int three_stars) {
  if (time_left >= three_stars) return 3;
  if (time_left >= two_stars) return 2;
  return 1;
}

std::optional<BestRun> best_run(const bl::Store& store, int level, int bus) {
  const std::optional<bl::Store::Row> row = store.row(kBestTimes, key(level, bus));
  if (!row) return std::nullopt;
  return BestRun{level, bus, static_cast<int>(row->number), row->text};
}

std::optional<BestRun> best_run(const bl::Store& store, int level) {
  std::optional<BestRun> best;
  // Tries bus numbers 1 to 99; a bus numbered higher would not be found.
  for (int bus = 1; bus <= 99; ++bus)
    if (std::optional<BestRun> run = best_run(store, level, bus);
        run && (!best || run->time_left > best->time_left))
      best = run;
  return best;
}

int level_stars(const bl::Store& store, int level) {
  const std::optional<bl::Store::Row> row = store.row(kLevelStars, std::to_string(level));
  // Clamped while still 64 bits wide, so an out-of-range stored number cannot wrap when narrowed.
  return row ? static_cast<int>(std::clamp<std::int64_t>(row->number, 0, 3)) : 0;
}

bool note_completed(bl::Store& store, int level, int bus, int time_left, int stars, const std::string& file) {
  const std::optional<BestRun> best = best_run(store, level, bus);
  // Strictly more time: an equal run leaves the earlier one and its replay file in place.
  const bool new_best = !best || time_left > best->time_left;
  store.transaction([&] {
    if (new_best) store.put_row(kBestTimes, {key(level, bus), time_left, file});
    if (stars > level_stars(store, level)) store.put_row(kLevelStars, {std::to_string(level), stars, ""});
  });
  return new_best;
}

std::filesystem::path new_replay_path(const std::filesystem::path& folder, const Replay& run) {
  std::string date;
  for (char c : run.recorded_at)
    if (c >= '0' && c <= '9') date += c;
  // "2025-03-01 17:04:55" leaves 14 digits, which become "20250301-170455"; any other count stays
  // undivided.
  if (date.size() == 14) date.insert(8, "-");
  char tail[48];
  std::snprintf(tail, sizeof tail, "level%02d-bus%d", run.level, run.bus);
  const std::string base = (date.empty() ? std::string() : date + "-") + tail;
  std::error_code ec;
  std::filesystem::path path = folder / (base + std::string(kFileExtension));
  for (int n = 2; std::filesystem::exists(path, ec) && n < 10000; ++n)
    path = folder / (base + "-" + std::to_string(n) + std::string(kFileExtension));
  return path;
}

void prune(const std::filesystem::path& folder, const bl::Store& store, std::size_t keep) {
  std::set<std::string> best;
  for (const bl::Store::Row& row : store.rows(kBestTimes))
    if (!row.text.empty()) best.insert(row.text);
  struct Found {
    std::filesystem::file_time_type when;
    std::filesystem::path path;
  };
  std::vector<Found> runs;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path& p = it->path();
    if (p.extension() != kFileExtension || !it->is_regular_file(ec)) continue;
    runs.push_back({it->last_write_time(ec), p});
  }
  // Newest first, with the path settling equal times so that the order is fixed.
  std::sort(runs.begin(), runs.end(), [](const Found& a, const Found& b) {
    return a.when != b.when ? a.when > b.when : a.path > b.path;
  });
  // Best runs older than the newest `keep` stay as extras, so the folder can hold more than `keep`
  // files.
  for (std::size_t i = keep; i < runs.size(); ++i)
    if (!best.count(runs[i].path.filename().string())) std::filesystem::remove(runs[i].path, ec);
}

}  // namespace replay
