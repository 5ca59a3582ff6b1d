// The demo driver: start-up, the title, the key loop, the moves and the frame presenter.
#pragma once
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "demo/move_table.h"
#include "demo/observer.h"
#include "platform/far_buffer.h"

namespace demo {

// The driver's blocks from the far heap.
struct Buffers {
  pc::FarBuffer palette0, palette1, sprite_data, sprite_table;
};

class Demo {
 public:
  // The driver's far blocks: each palette buffer 385 words (the 768 palette bytes and two spare), the
  // frame data 32,767 words, the sprite table 25 words (three sets of 8 bytes and one spare word).
  static constexpr uint16_t kPaletteBufferBytes = 385 * 2;
  static constexpr uint16_t kSpriteDataBytes = 32767 * 2;
  static constexpr uint16_t kSpriteTableBytes = 25 * 2;

  explicit Demo(Observer* observer = nullptr) : observer_(observer) {}

  // The whole program: start-up, then the key loop until Q or q. Returns the exit status.
  int run();

  // Start-up without the key loop; false (after reporting the stop) when the program must end.
  bool start_up();
  // One pass of the key loop for a key text; false when the key ends the program.
  bool handle_key(std::string_view key);

  void ShowFrame(std::string_view name, int16_t x, int16_t y);
  void ShowTitle();

  int16_t ActorX = kStartX;
  int16_t ActorY = kActorY;
  const Buffers& buffers() const { return buffers_; }

 private:
  bool allocate_buffers();
  void stop(std::string_view message);
  void bell();
  void end_program();
  // File names and title lines are the program's own constant strings: each becomes one TextArg in
  // its data segment, made on first use and the same at every use after; this is its address.
  pc::FarBuffer constant_text(std::string_view bytes);
  // The TextArg of a file name, with the zero byte that DOS needs after it.
  pc::FarBuffer constant_name(std::string_view name);

  void play_poong();
  void walk_right();
  void walk_left();
  void play_shots(std::span<const Shot> shots);
  void closing_frame();
  void clear_and_show(std::string_view name, int16_t x, int16_t y);

  Observer* observer_;
  Buffers buffers_{};
  pc::FarBuffer frame_word_{}, body_length_{};  // ShowFrame's module variables, kept from call to call
  uint8_t startup_mode_ = 0x03;
  std::map<std::string, pc::FarBuffer, std::less<>> strings_;
};

}  // namespace demo
