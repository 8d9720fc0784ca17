#pragma once
// What the window tests share: Mesa's drivers kept loaded, and screenshots read back as RGB pixels.

#include <dlfcn.h>
#include <stb_image.h>

#include <array>
#include <cstddef>
#include <filesystem>
#include <set>
#include <vector>

namespace test_support {

// Mesa's drivers are unloaded at exit, before the leak check runs, and the few allocations they keep
// could then not be named for the suppressions in tests/render/lsan.supp: keep them loaded for the whole
// process.
inline const bool kMesaDriversPinned = [] {
  for (const char* lib :
       {"libGLX_mesa.so.0", "libEGL_mesa.so.0", "libgallium_dri.so",
        "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so"})
    dlopen(lib, RTLD_NOW | RTLD_NODELETE);
  return true;
}();

struct Png {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  std::array<int, 3> at(int x, int y) const {
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

// An empty picture (w and h 0) when the file is missing or not an image.
inline Png load_png(const std::filesystem::path& file) {
  Png p;
  int n = 0;
  unsigned char* data = stbi_load(file.string().c_str(), &p.w, &p.h, &n, 3);
  if (!data) return p;
  p.rgb.assign(data, data + static_cast<std::size_t>(p.w) * static_cast<std::size_t>(p.h) * 3);
  stbi_image_free(data);
  return p;
}

// Distinct colours on a 7-pixel grid, at 5 bits a channel: a flat or nearly flat picture has a few.
inline std::size_t distinct_colours(const Png& p) {
  std::set<int> seen;
  for (int y = 0; y < p.h; y += 7)
    for (int x = 0; x < p.w; x += 7) {
      const std::array<int, 3> c = p.at(x, y);
      seen.insert((c[0] / 8) << 10 | (c[1] / 8) << 5 | (c[2] / 8));
    }
  return seen.size();
}

}  // namespace test_support
