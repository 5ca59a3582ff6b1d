// Start-up, the key loop and the stops of the demo program.
#include "demo/demo.h"
#include "demo/move_table.h"

#include "runtime/program.h"
#include "services/pal.h"
#include "video/scr.h"
#include "video/spr.h"

namespace demo {

// Drives the demo on the modelled PC: run() calls start_up() once, then hands each key to
// handle_key() until one ends the program. Start-up records the old video mode and sets up buffers
// and pages before anything is drawn, and end_program() relies on that recorded mode. Texts are
// placed in the machine's data once and found again in strings_, so equal bytes share one far
// address.
pc::FarBuffer Demo::constant_text(std::string_view bytes) {
  auto found = strings_.find(bytes);
  if (found != strings_.end()) return found->second;
  const pc::FarBuffer arg = lib::machine().data().make_text(bytes);
  strings_.emplace(std::string(bytes), arg);
  return arg;
}

// The closing zero is part of the lookup key, so "AB" as a name (three bytes) and as a plain text
// (two) are separate entries.
pc::FarBuffer Demo::constant_name(std::string_view name) {
  std::string with_zero(name);
  with_zero.push_back('\0');
  return constant_text(with_zero);
}

// A stop is reported on the standard error device, DOS handle 2.
void Demo::stop(std::string_view message) {
  const std::string line = std::string(message) + "\r\n";
  const pc::FarBuffer bytes = lib::machine().data().allocate(static_cast<uint16_t>(line.size()));
  lib::machine().memory().write_block(bytes, {reinterpret_cast<const uint8_t*>(line.data()), line.size()});
  // DOS function 40h writes CX bytes from DS:DX to the handle in BX. The count includes the line
  // end: "Out of memory" gives 13 + 2 = 15.
  pc::Registers r;
  r.set_ah(0x40);
  r.bx = 2;
  r.cx = static_cast<uint16_t>(line.size());
  r.ds = bytes.segment;
  r.dx = bytes.offset;
  lib::machine().int21(r);
}

void Demo::bell() {
  pc::Registers r;
  r.set_ah(0x06);
  r.set_dl(0x07);
  lib::machine().int21(r);
}

// Gives up at the first allocation that fails; buffers_ is set only once all four exist.
bool Demo::allocate_buffers() {
  pc::FarHeap& heap = lib::machine().far_heap();
  const auto palette0 = heap.allocate_zeroed(kPaletteBufferBytes);
  if (!palette0) return false;
  const auto palette1 = heap.allocate_zeroed(kPaletteBufferBytes);
  if (!palette1) return false;
  lib::PalSetBuffers(*palette0, *palette1);
  const auto sprite_data = heap.allocate_zeroed(kSpriteDataBytes);
  if (!sprite_data) return false;
  const auto sprite_table = heap.allocate_zeroed(kSpriteTableBytes);
  if (!sprite_table) return false;
  lib::SprSetTable(*sprite_table);
  lib::SprSetData(0, *sprite_data);
  buffers_ = {*palette0, *palette1, *sprite_data, *sprite_table};
  return true;
}

bool Demo::start_up() {
  pc::Registers r;
  // The current mode has to be read before mode 13h is set below, or there would be nothing to
  // return to.
  r.set_ah(0x0F);
  lib::machine().int10(r);
  startup_mode_ = r.al();
  frame_word_ = lib::machine().data().allocate(2);
  body_length_ = lib::machine().data().allocate(4);
  if (!allocate_buffers()) {
    stop("Out of memory");
    return false;
  }
  r = {};
  r.ax = 0x0013;
  lib::machine().int10(r);
  // Setting a mode reports no success, so the mode is read back and compared.
  r = {};
  r.set_ah(0x0F);
  lib::machine().int10(r);
  if (r.al() != 0x13) {
    stop("Illegal function call");
    return false;
  }
  lib::ScrInit();
  lib::ScrSetDrawPage(0);
  lib::ScrSetShowPage(1);
  ActorX = kStartX;
  ActorY = kActorY;
  ShowTitle();
  ShowFrame(kStandFrame, ActorX, ActorY);
  return true;
}

void Demo::end_program() {
  pc::Registers r;
  r.ax = startup_mode_;  // AH = 0: set mode
  lib::machine().int10(r);
}

// Returns false only for Q or q. A key that matches nothing is ignored and the loop goes on; the
// flip-book table is searched first, so its keys win over those below.
bool Demo::handle_key(std::string_view key) {
  for (const Move& move : kFlipBooks) {
    if (key == std::string_view(&move.key, 1)) {
      play_shots(move.shots);
      return true;
    }
  }
  if (key == "5") {
    play_poong();
  } else if (key == "6") {
    // The test is strict: standing exactly on the limit still allows one more walk, and only
    // beyond it does the bell sound.
    if (ActorX > kWalkRightLimit) {
      bell();
    } else {
      walk_right();
    }
  } else if (key == "4") {
    if (ActorX < kWalkLeftLimit) {
      bell();
    } else {
      walk_left();
    }
  } else if (key == "Q" || key == "q") {
    end_program();
    return false;
  }
  return true;
}

int Demo::run() {
  if (!start_up()) return 1;
  for (;;) {
    const std::string key = lib::machine().read_key_text();
    if (key.empty()) continue;
    // The observer is optional and hears of a key before its move plays, including the key that
    // quits.
    if (observer_) observer_->on_key(key);
    if (!handle_key(key)) return 0;
  }
}

}  // namespace demo
