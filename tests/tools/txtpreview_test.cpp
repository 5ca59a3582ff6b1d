// txtpreview run as a program: its picture, and the outputs it refuses or fails to write.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/png.h"

#include "file_bytes.h"
#include "tests/scratch_folder_test.h"

namespace {

namespace fs = std::filesystem;

class TxtPreview : public ScratchFolderTest {
 protected:
  TxtPreview() : ScratchFolderTest("txtpreview") {}

  // Runs txtpreview through the shell with `limits` set first; its standard error lands in err.txt.
  int run(const std::string& arguments, const std::string& limits = "") {
    const std::string command = "cd '" + dir_.string() + "' && " + limits + " '" KORVATH_TXTPREVIEW "' " +
                                arguments + " 2>err.txt";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string err() const {
    const std::vector<uint8_t> bytes = slurp(dir_ / "err.txt");
    return {bytes.begin(), bytes.end()};
  }
  size_t entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), {})); }

  const std::vector<uint8_t> old_ = {'o', 'l', 'd'};
};

TEST_F(TxtPreview, WritesThePictureOverTheOldOutput) {
  spill(dir_ / "out.png", old_);
  ASSERT_EQ(run("--scale 2 'Hi' out.png"), 0) << err();
  const support::PngImage image = support::read_png(dir_ / "out.png");
  EXPECT_EQ(image.width, (2 * 8 + 8) * 2);
  EXPECT_EQ(image.height, (16 + 8) * 2);
  EXPECT_EQ(entries(), 2u) << "the output and err.txt, no temporary left";
}

// 3,000 syllables at scale 16 would need some 900 MB; the size is refused before anything is drawn.
TEST_F(TxtPreview, ATextTooBigToRenderIsRefusedWithTheLimit) {
  spill(dir_ / "out.png", old_);
  std::string syllables;
  for (int k = 0; k < 3000; ++k) syllables += "\xED\x95\x9C";
  EXPECT_EQ(run("--scale 16 '" + syllables + "' out.png"), 1);
  EXPECT_NE(err().find("cannot render out.png: the text makes a picture of 768128 by 384 pixels at --scale 16; "
                       "at most 16777216 pixels"),
            std::string::npos)
      << err();
  EXPECT_EQ(slurp(dir_ / "out.png"), old_);
}

// A write cut short (a file size limit fails it as a full disk would) keeps the old output.
TEST_F(TxtPreview, AFailedWriteKeepsTheOldOutputAndNamesIt) {
  spill(dir_ / "out.png", old_);
  EXPECT_EQ(run("--scale 6 'The quick brown fox jumps over the lazy dog' out.png", "trap '' XFSZ; ulimit -f 1;"), 1);
  EXPECT_NE(err().find("cannot write out.png"), std::string::npos) << err();
  EXPECT_EQ(slurp(dir_ / "out.png"), old_);
  EXPECT_EQ(entries(), 2u) << "no temporary left";
}

}  // namespace
