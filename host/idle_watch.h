// A headless run ends, once its key script is used up, when the program sits idle: it looks at an empty
// keyboard while nothing happens for a second of PC time (no page flipped, the picture on screen the same,
// no tone, nothing written, no key to read). The run then ends as of the moment the program began to sit
// idle: the frames of that second are held back from the recorder, but for those the last picture would
// have stayed on screen anyway for its pacing, so a program waiting for a key records as it always has.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/host_seam.h"  // pc::Frame, pc::HostTurn, and pc::Machine declared

namespace host {

class IdleWatch {
 public:
  static constexpr pc::Nanoseconds kIdleTime = 1'000'000'000;

  // Frames go on to `deliver` as they come, or once the program has been seen to do something again.
  explicit IdleWatch(std::function<void(const pc::Frame&)> deliver) : deliver_(std::move(deliver)) {}

  // One turn: `script_done` when the key script has nothing more to give, `script_acted` when it typed,
  // pressed or released a key at this turn. True when the program has sat idle long enough: the run
  // ends, and no frame after this one is delivered.
  bool turn(pc::Machine& machine, const pc::HostTurn& turn, bool script_done, bool script_acted);

 private:
  bool something_happened(pc::Machine& machine, const pc::HostTurn& turn) const;
  bool picture_changed(pc::Machine& machine, const pc::HostTurn& turn) const;
  void deliver_held(std::optional<pc::Nanoseconds> until);

  std::function<void(const pc::Frame&)> deliver_;
  std::optional<pc::Nanoseconds> idle_since_;
  pc::Frame idle_picture_;                                // what was on screen when it began
  std::vector<std::pair<uint64_t, pc::Nanoseconds>> held_;  // the frames since: number and time
  bool ended_ = false;
};

}  // namespace host
