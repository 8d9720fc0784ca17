// Screenshots: what save_png says when it cannot write, and that a good picture lands where asked, in a
// folder made for it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "render/front_end.h"

namespace bl::render {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh folder under the system's temp directory, with the process id in its name
// so that test processes running at once do not share one.
class SavePng : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("busline-save-png-" + std::to_string(getpid()));
    // A run that died before TearDown may have left a folder under a reused process id.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // A regular file where a parent folder is needed, so no folder can be made at that path.
    std::ofstream(dir / "plain") << "not a folder";
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path dir;
};

TEST_F(SavePng, RefusalsSayWhyWithTheTextsScriptsShow) {
  const Picture drawn{2, 1, std::vector<unsigned char>(2 * 1 * 4, 200)};
  struct Case {
    const char* name;
    Picture picture;
    fs::path file;
    std::string message;
  };
  const fs::path under_a_file = dir / "plain" / "shot.png";
  const Case cases[] = {
      {"NothingDrawnYet", Picture{}, dir / "shot.png", "nothing has been drawn yet"},
      {"FolderIsAFile", drawn, under_a_file, "cannot write " + under_a_file.string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result<void> saved = save_png(c.picture, c.file);
    ASSERT_FALSE(saved.ok());
    // The whole text is compared, so any change of wording in save_png fails here.
    EXPECT_EQ(saved.error().message(), c.message);
    EXPECT_FALSE(fs::exists(c.file));
  }
}

TEST_F(SavePng, APictureIsWrittenAsAPngInAFolderMadeForIt) {
  const Picture drawn{3, 2, std::vector<unsigned char>(3 * 2 * 4, 90)};
  // SetUp makes neither "shots" nor "deep", so save_png has to create both levels.
  const fs::path file = dir / "shots" / "deep" / "a.png";
  Result<void> saved = save_png(drawn, file);
  ASSERT_TRUE(saved.ok()) << saved.error().message();
  std::ifstream in(file, std::ios::binary);
  // Starts as zeros, so a file shorter than the eight-byte PNG signature fails the comparison.
  std::string head(8, '\0');
  in.read(head.data(), 8);
  EXPECT_EQ(head, std::string("\x89PNG\r\n\x1a\n", 8));
}

}  // namespace
}  // namespace bl::render
