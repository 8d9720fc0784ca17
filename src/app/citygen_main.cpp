// busline-citygen: writes the city and the ten levels into the assets folder, and prints the levels'
// difficulty table.
//
//     busline-citygen [--assets DIR] [--no-shapes] [--check]     (--help for more)
//
// --check writes nothing and exits 1 when a file on disk differs from what would be written.

#include <CLI/CLI.hpp>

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

}  // namespace

int main(int argc, char** argv) {
  std::string assets_text = busline::default_assets_dir().string();
  content::JsonOptions options;
  bool check = false;
  bool no_shapes = false;
  CLI::App app{
      "Writes the city and the ten levels into the assets folder, and prints the levels' difficulty table."};
  app.add_option("--assets", assets_text, "The assets folder to write into")->capture_default_str();
  app.add_flag("--no-shapes", no_shapes, "Leave out the shapes the window draws the city with");
  app.add_flag("--check", check,
               "Write nothing; exit 1 when a file on disk differs from what would be written");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help ends the run successfully; a mistake on the command line is exit code 2, as for busline.
    return app.exit(e) == 0 ? 0 : 2;
  }
  options.shapes = !no_shapes;
  const std::filesystem::path assets = assets_text;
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
