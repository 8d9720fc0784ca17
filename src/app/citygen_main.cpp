// busline-citygen: writes the city and the ten levels into the assets folder, and prints the levels'
// difficulty table.
//
//     busline-citygen [--assets DIR] [--no-shapes] [--check]
//
// --check writes nothing and exits 1 when a file on disk differs from what would be written.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "app/assets_dir.h"
#include "content/levels.h"

namespace {

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int usage() {
  std::fprintf(stderr, "usage: busline-citygen [--assets DIR] [--no-shapes] [--check]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path assets = busline::default_assets_dir();
  content::JsonOptions options;
  bool check = false;
  for (int k = 1; k < argc; ++k) {
    std::string a = argv[k];
    if (a == "--assets" && k + 1 < argc)
      assets = argv[++k];
    else if (a == "--no-shapes")
      options.shapes = false;
    else if (a == "--check")
      check = true;
    else
      return usage();
  }
  content::Content made;
  try {
    made = content::generate_content(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "busline-citygen: %s\n", e.what());
    return 1;
  }
  int stale = 0;
  for (const content::ContentFile& f : made.files) {
    std::filesystem::path p = assets / f.path;
    if (check) {
      if (read_file(p) != f.text)
        std::fprintf(stderr, "busline-citygen: %s is out of date\n", p.c_str()), ++stale;
      continue;
    }
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << f.text;
    if (!out) {
      std::fprintf(stderr, "busline-citygen: cannot write %s\n", p.c_str());
      return 1;
    }
  }
  std::fputs(content::difficulty_table(made.levels).c_str(), stdout);
  return stale ? 1 : 0;
}
