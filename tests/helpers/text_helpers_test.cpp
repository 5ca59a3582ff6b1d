// Text from UTF-8: measured as TxtPrint lays it out, printed as TxtPrint prints it, with a shadow, and
// through TextArgs that are rewritten in place, so that a label drawn every frame takes no new room.
#include "helpers/text.h"

#include <gtest/gtest.h>

#include "runtime/program.h"
#include "support/error.h"
#include "text/txt.h"
#include "text/utf8_to_johab.h"
#include "video/blocks.h"
#include "video/scr.h"

namespace {

class TextHelpersTest : public ::testing::Test {
 protected:
  TextHelpersTest() { lib::ScrInit(); }

  // Page `page`'s pixels, row by row.
  std::vector<uint8_t> page_pixels(lib::PageNumber page) {
    const lib::PageNumber draw = lib::ScrGetDrawPage();
    lib::ScrSetDrawPage(page);
    lib::ScrGetBlock(0, 0, 319, 199, block_);
    lib::ScrSetDrawPage(draw);
    std::vector<uint8_t> pixels(64000);
    prog_.machine.memory().read_block(block_, pixels);
    return pixels;
  }
  // A probe of the data segment: where its next block would go.
  pc::FarBuffer next_data() { return prog_.machine.data().allocate(2); }

  lib::Program prog_;
  pc::FarBuffer block_ = *prog_.machine.far_heap().allocate_zeroed(64000);
};

TEST_F(TextHelpersTest, MeasuresTheCellsTxtPrintFills) {
  const struct {
    const char* utf8;
    int width;
    uint32_t replaced;
  } cases[] = {{"", 0, 0}, {"A", 8, 0}, {"한", 16, 0}, {"Score: 12", 72, 0}, {"A한B", 32, 0},
               {"→ ■", 40, 0}, {"😀x", 24, 1}, {"\xFF", 16, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    const lib::TextMeasure m = lib::measure_text(c.utf8);
    EXPECT_EQ(m.width, c.width);
    EXPECT_EQ(m.height, c.width > 0 ? 16 : 0);
    EXPECT_EQ(m.replaced, c.replaced);
    // TxtPrint's cursor stands after the last cell.
    lib::TxtPrint(5, 7, 1, lib::text_arg(c.utf8));
    EXPECT_EQ(lib::program().txt.cursor_x - 5, c.width);
  }
}

TEST_F(TextHelpersTest, PrintsWhatTxtPrintPrintsAndSaysWhatItReplaced) {
  const char* text = "Hello, 안녕! ♥ 😀";
  lib::ScrSetDrawPage(0);
  lib::TxtPrint(-3, 40, 0xFF0E, lib::text_arg(text));  // an XOR colour, cut at the left edge
  lib::ScrSetDrawPage(1);
  const lib::TextMeasure m = lib::print_text(-3, 40, 0xFF0E, text);
  EXPECT_EQ(m.replaced, lib::utf8_to_johab(text).replaced);
  EXPECT_EQ(m.replaced, 1u);
  EXPECT_EQ(page_pixels(1), page_pixels(0));
}

TEST_F(TextHelpersTest, AShadowIsTheTextOffsetBelowIt) {
  lib::ScrSetDrawPage(0);
  lib::TxtPrint(22, 52, 2, lib::text_arg("가A"));
  lib::TxtPrint(20, 50, 3, lib::text_arg("가A"));
  lib::ScrSetDrawPage(1);
  EXPECT_EQ(lib::print_shadowed(20, 50, 3, 2, "가A").width, 24);
  const std::vector<uint8_t> shadowed = page_pixels(1);
  EXPECT_EQ(shadowed, page_pixels(0));
  EXPECT_NE(std::count(shadowed.begin(), shadowed.end(), 2), 0);
  EXPECT_NE(std::count(shadowed.begin(), shadowed.end(), 3), 0);
}

TEST_F(TextHelpersTest, ALabelDrawnEveryFrameTakesNoNewRoom) {
  lib::print_text(0, 0, 1, "Score: 0");
  const pc::FarBuffer before = next_data();
  for (int frame = 1; frame <= 10000; ++frame) lib::print_text(0, 0, 1, "Score: " + std::to_string(frame));
  const pc::FarBuffer after = next_data();
  EXPECT_EQ(after.offset, before.offset + 2);  // nothing was taken between the two probes
}

TEST_F(TextHelpersTest, ALabelIsRewrittenInPlaceAndRefusesWhatDoesNotFit) {
  lib::TextLabel label(12);
  const pc::FarBuffer first = label.set("Lives: 3");
  const pc::FarBuffer probe = next_data();
  EXPECT_EQ(label.set("목숨: 2"), first);
  EXPECT_EQ(label.set_name("LEVEL2.DAT"), first);
  EXPECT_EQ(next_data().offset, probe.offset + 2);

  pc::Memory& memory = prog_.machine.memory();
  EXPECT_EQ(memory.read16(first), 11);  // the name and its zero byte
  EXPECT_THROW(label.set("far too long for it"), korvath::Error);
  EXPECT_THROW(label.set_name("TWELVE.BYTES"), korvath::Error);  // 12 and the zero
  EXPECT_EQ(memory.read16(first), 11);
  lib::ScrSetDrawPage(0);
  lib::TxtPrint(0, 0, 1, label.set("목숨: 2"));
  lib::ScrSetDrawPage(1);
  lib::print_text(0, 0, 1, "목숨: 2");
  EXPECT_EQ(page_pixels(0), page_pixels(1));
}

}  // namespace
