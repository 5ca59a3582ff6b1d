// The demo's moves as data: which frame files each key plays and where each is drawn. The driver plays
// them, mcstool sheet places frames by them, the sample fighter is drawn to stand where they put him,
// and the build lists the sample data from the quoted file names below, the palette's among them
// (tools/fighter/CMakeLists.txt reads this file: keep each name a quoted literal of its own).
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace demo {

// Where the fighter stands after start-up; ActorY never changes.
inline constexpr int16_t kStartX = 10;
inline constexpr int16_t kActorY = 60;

// The palette file every frame is shown with, beside the frame files.
inline constexpr std::string_view kPaletteFile = "ZELPAL.MCC";

// The frame every move ends on.
inline constexpr std::string_view kStandFrame = "ZDSTAND.MCS";

// A frame of a fixed flip-book, drawn at ActorX and ActorY + dy.
struct Shot {
  std::string_view file;
  int16_t dy;
};

struct Move {
  char key;
  std::span<const Shot> shots;
};

inline constexpr Shot kHighKick[] = {{"ZDKICK1.MCS", 0}, {"ZDKICK2.MCS", 0}, {"ZDKICK3.MCS", 0},
                                     {"ZDKICK4.MCS", 0}, {"ZDKICK5.MCS", 0}, {"ZDKICK6.MCS", 0},
                                     {"ZDKICK7.MCS", 0}};
inline constexpr Shot kPunch[] = {{"ZDPUNCH1.MCS", 0}, {"ZDPUNCH2.MCS", 0}, {"ZDPUNCH3.MCS", -20}};
inline constexpr Shot kLowKick[] = {{"ZDLKICK1.MCS", 30}, {"ZDLKICK2.MCS", 30}, {"ZDLKICK3.MCS", 30},
                                    {"ZDLKICK2.MCS", 30}, {"ZDLKICK1.MCS", 30}};
inline constexpr Shot kSpinKick[] = {{"ZDSKICK1.MCS", 0}, {"ZDSKICK2.MCS", 0}, {"ZDSKICK3.MCS", -20},
                                     {"ZDSKICK4.MCS", 0}, {"ZDSKICK5.MCS", 0}, {"ZDSKICK6.MCS", 0}};
inline constexpr Shot kMiddleKick[] = {{"ZDMKICK1.MCS", 0}, {"ZDMKICK2.MCS", 0}, {"ZDMKICK3.MCS", 0}};
inline constexpr Shot kLowPunch[] = {{"ZDLPNCH1.MCS", 30}, {"ZDLPNCH2.MCS", 30}};

inline constexpr Move kFlipBooks[] = {{'9', kHighKick}, {'7', kPunch},      {'3', kLowKick},
                                      {'8', kSpinKick}, {'2', kMiddleKick}, {'1', kLowPunch}};

// The walks (6 right, 4 left): five frames from the position before the step, the first kWalkFirstDx
// from it and each kWalkStepDx further; the step itself is kWalkDistance. A walk that would leave
// [kWalkLeftLimit, kWalkRightLimit] rings the bell instead.
inline constexpr std::string_view kWalkFrames[] = {"ZDWALK1.MCS", "ZDWALK2.MCS", "ZDWALK3.MCS", "ZDWALK4.MCS",
                                                   "ZDWALK5.MCS"};
inline constexpr int16_t kWalkFirstDx = 5, kWalkStepDx = 10, kWalkDistance = 45;
inline constexpr int16_t kWalkLeftLimit = 45, kWalkRightLimit = 230;

// The projectile (5): the throw, then the fireball from ActorX + kFlightStartDx every kFlightStepDx up
// to kFlightLastX, each over the throw's last frame, and the burst at kBurstX.
inline constexpr std::string_view kThrowFrames[] = {"ZDPOONG1.MCS", "ZDPOONG2.MCS", "ZDPOONG3.MCS", "ZDPOONG4.MCS",
                                                    "ZDPOONG5.MCS", "ZDPOONG6.MCS", "ZDPOONG7.MCS", "ZDPOONG8.MCS"};
inline constexpr std::string_view kFireballFrame = "POONG1.MCS";
inline constexpr std::string_view kBurstFrame = "POONG2.MCS";
inline constexpr int16_t kFlightY = 85;
inline constexpr int16_t kFlightStartDx = 155, kFlightStepDx = 30, kFlightLastX = 300, kBurstX = 280;

// Where the demo draws a frame file: dx from ActorX (the projectile's frames have x of their own and 0
// here) and the y it hands to ShowFrame. None for a file the demo does not read.
struct Placement {
  int16_t dx = 0, y = kActorY;
};

constexpr std::optional<Placement> placement_of(std::string_view file) {
  if (file == kStandFrame) return Placement{};
  for (size_t i = 0; i < std::size(kWalkFrames); ++i)
    if (file == kWalkFrames[i]) return Placement{static_cast<int16_t>(kWalkFirstDx + kWalkStepDx * i), kActorY};
  for (const std::string_view name : kThrowFrames)
    if (file == name) return Placement{};
  if (file == kFireballFrame || file == kBurstFrame) return Placement{0, kFlightY};
  for (const Move& move : kFlipBooks)
    for (const Shot& shot : move.shots)
      if (file == shot.file) return Placement{0, static_cast<int16_t>(kActorY + shot.dy)};
  return std::nullopt;
}

}  // namespace demo
