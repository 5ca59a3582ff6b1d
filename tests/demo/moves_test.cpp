// Every move's frames, files and positions from every position the walks reach, and the key loop.
#include <gtest/gtest.h>

#include "demo_fixture.h"

namespace demo_test {
namespace {

// Checks the demo driver by comparing the frames, bells and keys its Recorder collects with lists
// written out by hand. The parameterised tests call handle_key directly after start(), which
// clears the frames of start-up; the tests using run_with_keys play a whole program, so their
// counts include the opening standing frame. There a result of -1 means the script ran out, and 0
// that the program ended by itself.
struct Expected {
  std::string file;
  int x, y;
};

// The numbers are used in the order given and may repeat, so {1, 2, 3, 2, 1} describes a kick that
// goes out and comes back.
std::vector<Expected> numbered(const std::string& stem, std::initializer_list<int> numbers, int x, int y) {
  std::vector<Expected> out;
  for (int n : numbers) out.push_back({stem + std::to_string(n) + ".MCS", x, y});
  return out;
}

// Where the fireball is drawn on its way, from each position the walks reach: 155 ahead of the fighter,
// then every 30 pixels while it stays at 300 or before.
std::vector<int> fireball_positions(int ax) {
  // From 10 the first step is 10 + 155 = 165, and the one after 285 would be 315, past the limit.
  // From 55 the last step lands exactly on 300 and still counts.
  switch (ax) {
    case 10: return {165, 195, 225, 255, 285};
    case 55: return {210, 240, 270, 300};
    case 100: return {255, 285};
    case 145: return {300};
    default: return {};  // 190 and 235: the first step would already pass 300
  }
}

// The move table, written out from the frame lists of the moves: what each key shows from position ax.
std::vector<Expected> expected_move(char key, int ax, int& new_ax) {
  const int ay = 60;
  new_ax = ax;
  std::vector<Expected> out;
  switch (key) {
    case '5':
      // Only the throw itself; the flight that follows shows two frames a step, the fighter and
      // then the ball.
      out = numbered("ZDPOONG", {1, 2, 3, 4, 5, 6, 7, 8}, ax, ay);
      for (int p : fireball_positions(ax)) {
        out.push_back({"ZDPOONG8.MCS", ax, ay});
        out.push_back({"POONG1.MCS", p, 85});
      }
      out.push_back({"POONG2.MCS", 280, 85});
      break;
    case '6': {
      const int offsets[] = {5, 15, 25, 35, 45};
      // The last offset equals the whole step of 45, so the closing stand is at the last walking
      // frame's place: from 55 the frames are at 60, 70, 80, 90 and 100, and the stand is at 100.
      for (int i = 0; i < 5; ++i) out.push_back({"ZDWALK" + std::to_string(i + 1) + ".MCS", ax + offsets[i], ay});
      new_ax = ax + 45;
      break;
    }
    case '4': {
      const int offsets[] = {-5, -15, -25, -35, -45};
      // Walking back plays the same five files in reverse, ZDWALK5 first.
      for (int i = 0; i < 5; ++i) out.push_back({"ZDWALK" + std::to_string(5 - i) + ".MCS", ax + offsets[i], ay});
      new_ax = ax - 45;
      break;
    }
    case '9': out = numbered("ZDKICK", {1, 2, 3, 4, 5, 6, 7}, ax, ay); break;
    case '7':
      out = numbered("ZDPUNCH", {1, 2}, ax, ay);
      out.push_back({"ZDPUNCH3.MCS", ax, ay - 20});
      break;
    case '3': out = numbered("ZDLKICK", {1, 2, 3, 2, 1}, ax, ay + 30); break;
    case '8':
      out = numbered("ZDSKICK", {1, 2, 3, 4, 5, 6}, ax, ay);
      // Only the third frame is raised, from 60 to 40; the others stay at the fighter's height.
      out[2].y = ay - 20;
      break;
    case '2': out = numbered("ZDMKICK", {1, 2, 3}, ax, ay); break;
    case '1': out = numbered("ZDLPNCH", {1, 2}, ax, ay + 30); break;
  }
  // Shared by all keys: each move closes with the standing frame, at the new position after a
  // walk.
  out.push_back({"ZDSTAND.MCS", new_ax, ay});
  return out;
}

class Moves : public DemoFixture, public ::testing::WithParamInterface<std::tuple<char, int>> {};

TEST_P(Moves, ShowTheirFramesAtTheirPositionsAndCloseStanding) {
  const auto [key, ax] = GetParam();
  start();
  // Must come after start(), which builds a new driver and with it a new ActorX.
  driver->ActorX = static_cast<int16_t>(ax);
  ASSERT_TRUE(driver->handle_key(std::string(1, key)));
  // Of the six positions only 235 refuses "6" and only 10 refuses "4". A refused key still counts
  // as handled, but rings once, shows nothing and leaves the fighter in place.
  const bool refused = (key == '6' && ax > 230) || (key == '4' && ax < 45);
  if (refused) {
    EXPECT_TRUE(host.frames.empty());
    EXPECT_EQ(host.bells, 1);
    EXPECT_EQ(driver->ActorX, ax);
    return;
  }
  int new_ax = 0;
  const std::vector<Expected> expected = expected_move(key, ax, new_ax);
  // Stops the test on a wrong count, so the loop below cannot index past the recorded frames.
  ASSERT_EQ(host.frames.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(host.frames[i].file, expected[i].file) << "frame " << i;
    EXPECT_EQ(host.frames[i].x, expected[i].x) << "frame " << i;
    EXPECT_EQ(host.frames[i].y, expected[i].y) << "frame " << i;
  }
  EXPECT_EQ(driver->ActorX, new_ax);
  EXPECT_EQ(host.bells, 0);
}

// Nine keys from six positions make 54 cases.
INSTANTIATE_TEST_SUITE_P(EveryKeyFromEveryPosition, Moves,
                         ::testing::Combine(::testing::Values('5', '6', '4', '9', '7', '3', '8', '2', '1'),
                                            ::testing::Values(10, 55, 100, 145, 190, 235)));

TEST_F(DemoFixture, ProjectileFlightStepsByPosition) {
  // Each count is eight throwing frames, two for every flight step, then the burst and the stand:
  // from 10 that is 8 + 2 * 5 + 2 = 20, from 190 with no steps 8 + 2 = 10.
  const std::pair<int, size_t> cases[] = {{10, 20}, {55, 18}, {100, 14}, {145, 12}, {190, 10}, {235, 10}};
  for (const auto& [ax, frames] : cases) {
    host.frames.clear();
    start();
    driver->ActorX = static_cast<int16_t>(ax);
    driver->handle_key("5");
    EXPECT_EQ(host.frames.size(), frames) << "from " << ax;
  }
}

TEST_F(DemoFixture, WalksRunBetweenTheEdgesAndBeepBeyondThem) {
  EXPECT_EQ(run_with_keys("46666664444444"), -1);
  std::vector<int> stands;
  for (const Shown& s : host.frames)
    if (s.file == "ZDSTAND.MCS") stands.push_back(s.x);
  // One stand from start-up, five going right and five coming back; refused steps add none.
  EXPECT_EQ(stands, (std::vector<int>{10, 55, 100, 145, 190, 235, 190, 145, 100, 55, 10}));
  EXPECT_EQ(host.bells, 4);  // "4" at 10 first, the sixth "6" at 235, the sixth and seventh "4" at 10
}

TEST_F(DemoFixture, OtherKeysDoNothingAtAll) {
  for (uint16_t k : {pc::character_keystroke('a'), pc::character_keystroke('0'), pc::character_keystroke(' '),
                     pc::extended_keystroke(0x4B), pc::extended_keystroke(0x3B),  // Left, F1
                     pc::extended_keystroke(0x02)})  // code 0 then the scan code of "1": two characters, not "1"
    host.script.push_back(k);
  // The script was filled above, so the empty string adds no keys and only runs the program.
  EXPECT_EQ(run_with_keys(""), -1);
  EXPECT_EQ(host.frames.size(), 1u);  // the standing frame of start-up
  EXPECT_EQ(host.bells, 0);
  // Each keystroke is reported to the observer once, even when it does nothing.
  EXPECT_EQ(host.keys.size(), 6u);
}

TEST_F(DemoFixture, KeysTypedDuringAMovePlayAfterItInOrderAndQEndsLast) {
  // The frame count includes the opening stand, so 3 is the moment the kick's second frame has
  // been shown.
  host.typed_during[3] = {pc::character_keystroke('7'), pc::character_keystroke('q'), pc::character_keystroke('1')};
  EXPECT_EQ(run_with_keys("9"), 0);
  // The kick has seven frames and a stand, the punch three and a stand.
  ASSERT_EQ(host.frames.size(), 1u + 8u + 4u);  // start-up, the kick, the punch; "1" after q is never read
  EXPECT_EQ(host.frames[8].file, "ZDSTAND.MCS");
  EXPECT_EQ(host.frames[9].file, "ZDPUNCH1.MCS");
  EXPECT_EQ(host.keys, (std::vector<std::string>{"9", "7", "q"}));
  EXPECT_EQ(prog->machine.video_mode(), pc::Machine::kStartupVideoMode);
}

TEST_F(DemoFixture, CapitalQEndsTheProgramWithStatusZero) {
  EXPECT_EQ(run_with_keys("Q"), 0);
  EXPECT_EQ(prog->machine.video_mode(), 0x03);
}

TEST_F(DemoFixture, StopsAreReportedOnStandardErrorBeforeAnythingIsDrawn) {
  struct Case {
    pc::MachineConfig config;
    const char* message;
  };
  const Case cases[] = {{{.far_heap_paragraphs = 4096}, "Out of memory\r\n"},
                        {{.vga_modes = pc::VgaModes::kNoMode13}, "Illegal function call\r\n"}};
  for (const Case& c : cases) {
    // The recorder outlives each program and appends to `errors`, so the first case's message
    // would otherwise remain in front of the second's.
    host.errors.clear();
    driver.reset();
    prog.reset();
    prog = std::make_unique<lib::Program>(c.config);
    prog->machine.set_host(&host);
    driver = std::make_unique<demo::Demo>(&host);
    EXPECT_EQ(driver->run(), 1);
    EXPECT_EQ(host.errors, c.message);
    EXPECT_EQ(prog->machine.video_mode(), 0x03);
    EXPECT_TRUE(host.frames.empty());
  }
}

TEST_F(DemoFixture, OddMovesChangeTheDrawPageTheNextMoveFinds) {
  start();
  EXPECT_EQ(lib_draw_page(), 1);
  // The closing stand is counted in these numbers. Three frames turn page 1 into 0, seven turn it
  // back, and eight, being even, leave it as it was.
  driver->handle_key("1");  // three frames
  EXPECT_EQ(lib_draw_page(), 0);
  driver->handle_key("8");  // seven frames
  EXPECT_EQ(lib_draw_page(), 1);
  driver->handle_key("9");  // eight frames
  EXPECT_EQ(lib_draw_page(), 1);
}

}  // namespace
}  // namespace demo_test
