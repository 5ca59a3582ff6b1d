// A small world for driver tests: a temporary drive C: with one tiny frame file per name, each frame a
// 3 by 2 block of its own colour, and a palette file; a host that records what the driver does.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "runtime/program.h"
#include "helpers/frame_file.h"

namespace demo_test {

inline const std::vector<std::string>& frame_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n = {"ZDSTAND.MCS", "ZDPOONG8.MCS", "POONG1.MCS", "POONG2.MCS", "ZDPUNCH3.MCS"};
    auto numbered = [&](const std::string& stem, int last) {
      for (int i = 1; i <= last; ++i) n.push_back(stem + std::to_string(i) + ".MCS");
    };
    numbered("ZDPOONG", 7);
    numbered("ZDWALK", 5);
    numbered("ZDKICK", 7);
    numbered("ZDPUNCH", 2);
    numbered("ZDLKICK", 3);
    numbered("ZDSKICK", 6);
    numbered("ZDMKICK", 3);
    numbered("ZDLPNCH", 2);
    return n;
  }();
  return names;
}

// Each frame file's own colour: 10, 11, 12, ... in the order of frame_names().
inline uint8_t colour_of(const std::string& name) {
  const auto& names = frame_names();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<uint8_t>(10 + i);
  return 0;
}

struct Shown {
  std::string file;
  int16_t x, y;
  uint16_t draw, show;
  bool operator==(const Shown&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Shown& s) {
  return os << s.file << "@(" << s.x << "," << s.y << ") draw " << s.draw << " show " << s.show;
}

class Recorder : public pc::HostSeam, public demo::Observer {
 public:
  std::vector<Shown> frames;
  std::vector<std::string> keys;
  int bells = 0;
  std::vector<uint16_t> script;  // typed one at a time when the buffer is empty; the run ends after them
  size_t next = 0;
  // Keys typed at the moment the n-th frame has been shown (while a move plays).
  std::map<size_t, std::vector<uint16_t>> typed_during;
  // Called after every frame, with the program's pages as ShowFrame left them.
  std::function<void(const Shown&)> after_frame;

  std::string errors;  // what the program wrote to its standard error
  void take_turn(pc::Machine& m, pc::HostTurn& turn) override {
    bells += turn.beeps;
    errors += turn.errors;
    if (turn.reason != pc::WaitReason::kKeyboard) return;
    if (next < script.size()) {
      m.type_key(script[next++]);
    } else {
      m.request_termination();
    }
  }
  void on_key(std::string_view text) override { keys.emplace_back(text); }
  void on_show_frame(std::string_view file, int16_t x, int16_t y, uint16_t draw, uint16_t show) override {
    frames.push_back({std::string(file), x, y, draw, show});
    const auto found = typed_during.find(frames.size());
    if (found != typed_during.end())
      for (uint16_t k : found->second) lib::program().machine.type_key(k);
    if (after_frame) after_frame(frames.back());
  }
};

class DemoFixture : public ::testing::Test {
 protected:
  std::filesystem::path dir;
  std::unique_ptr<lib::Program> prog;
  Recorder host;
  std::unique_ptr<demo::Demo> driver;

  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("korvath-demo-test-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const auto& name : frame_names()) write_frame(name, colour_of(name));
    write_palette();
  }
  void TearDown() override {
    driver.reset();
    prog.reset();
    std::filesystem::remove_all(dir);
  }

  void write_bytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  void write_frame(const std::string& name, uint8_t colour) {
    lib::SpriteSetFile file;
    file.frames.push_back({.width = 3, .height = 2, .pixels = std::vector<uint8_t>(6, colour)});
    write_bytes(name, lib::encode_sprite_file(file));
  }
  void write_palette() {
    std::vector<uint8_t> palette(768);
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>((i * 5) % 64);
    write_bytes("ZELPAL.MCC", palette);
  }

  void start() {
    driver.reset();
    prog.reset();  // programs nest like scopes: the old one goes before the new one comes
    prog = std::make_unique<lib::Program>(pc::MachineConfig{.flip_interval = 0, .drive_c = dir});
    prog->machine.set_host(&host);
    driver = std::make_unique<demo::Demo>(&host);
    ASSERT_TRUE(driver->start_up());
    host.frames.clear();
  }
  // The whole program with a key script; returns the exit status, or -1 when the script ran out first.
  int run_with_keys(const std::string& keys) {
    driver.reset();
    prog.reset();
    prog = std::make_unique<lib::Program>(pc::MachineConfig{.flip_interval = 0, .drive_c = dir});
    prog->machine.set_host(&host);
    for (char c : keys) host.script.push_back(pc::character_keystroke(c));
    driver = std::make_unique<demo::Demo>(&host);
    try {
      return driver->run();
    } catch (const pc::ProgramTerminated&) {
      return -1;
    }
  }

  uint16_t lib_draw_page() const { return prog->scr.draw_page; }
  uint8_t pixel(unsigned page, int x, int y) {
    return prog->machine.vga().plane(x & 3)[(page * 0x4000 + y * 80 + x / 4) & 0xFFFF];
  }
  // Every pixel of a page, for comparing pages with each other.
  std::vector<uint8_t> page(unsigned n) {
    std::vector<uint8_t> out;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) out.push_back(pixel(n, x, y));
    return out;
  }
};

}  // namespace demo_test
