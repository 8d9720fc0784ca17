// What each quality level draws, and which GL is taken for one that rasterises on the CPU: there every
// sample is a pixel's whole cost again, so multisampling is left out at every level, and the sun's depth
// map has half the side and is read at its nearest texel.

#include <gtest/gtest.h>

#include "render/scene_renderer.h"

namespace bl::render {
namespace {

TEST(Quality, LevelsKeepTheirReachAndShadowsAndASoftwareGlDrawsFewerSamples) {
  struct Case {
    int level;
    int hardware_samples;
    float distance;
    bool shadows;
    int hardware_shadow_size;
  };
  const Case cases[] = {{-1, 0, 140, false, 0}, {0, 0, 140, false, 0},   {1, 2, 220, false, 0},
                        {2, 4, 320, false, 0},  {3, 4, 450, true, 2048}, {9, 4, 450, true, 2048}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    const QualitySettings hard = quality_settings(c.level);
    const QualitySettings soft = quality_settings(c.level, /*software=*/true);
    EXPECT_EQ(hard.msaa_samples, c.hardware_samples);
    EXPECT_EQ(soft.msaa_samples, 0);
    EXPECT_EQ(hard.shadow_size, c.hardware_shadow_size);
    EXPECT_EQ(soft.shadow_size, c.hardware_shadow_size / 2);
    EXPECT_TRUE(hard.shadow_filtered);  // a hardware GL keeps its soft shadow edges
    EXPECT_FALSE(soft.shadow_filtered);
    for (const QualitySettings& q : {hard, soft}) {
      EXPECT_EQ(q.draw_distance, c.distance);
      EXPECT_EQ(q.shadows, c.shadows);
    }
  }
}

TEST(Quality, SoftwareRenderersAreToldByTheirName) {
  struct Case {
    const char* name;
    bool software;
  };
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Google SwiftShader", true},
      {"Software Rasterizer (swrast)", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
      {"AMD Radeon RX 580 (radeonsi, polaris10, LLVM 15.0.6)", false},  // LLVM alone is not llvmpipe
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_software_renderer(c.name), c.software) << c.name;
}

}  // namespace
}  // namespace bl::render
