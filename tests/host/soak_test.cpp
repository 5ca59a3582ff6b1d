// Floods and long runs: keys typed faster than the program reads them, and a headless demo run of
// 100,000 random keys that must end holding the memory and host files it held once warmed up.
#include <gtest/gtest.h>
#include <malloc.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "host/runner.h"
#include "platform/keyboard.h"
#include "platform/machine.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVATH_UNDER_ASAN 1
#include <sanitizer/allocator_interface.h>
#endif
#endif

namespace {

namespace fs = std::filesystem;

struct BeepCounter : pc::HostSeam {
  int beeps = 0;
  void take_turn(pc::Machine&, pc::HostTurn& turn) override { beeps += turn.beeps; }
};

TEST(KeyFlood, AThousandKeysAtOnceKeepTheFirstFifteenInOrderAndBeepForEveryOther) {
  pc::Machine machine;
  BeepCounter host;
  machine.set_host(&host);
  std::vector<std::string> typed;
  for (int k = 0; k < 1000; ++k) {
    const char c = static_cast<char>('a' + k % 26);
    typed.emplace_back(1, c);
    machine.type_key(pc::character_keystroke(c));
  }
  for (int k = 0; k < 15; ++k) ASSERT_EQ(machine.read_key_text(), typed[static_cast<size_t>(k)]) << k;
  EXPECT_EQ(machine.read_key_text(), "") << "nothing after the fifteenth";
  EXPECT_EQ(host.beeps, 985);
}

// Heap bytes in use: the allocator's own count, which under AddressSanitizer is the sanitizer's.
size_t heap_in_use() {
#ifdef KORVATH_UNDER_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

size_t open_host_files() {
  return static_cast<size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

struct Sample {
  size_t heap = 0, files = 0;
};

// Samples the process when the key loop reads its `warm`-th key and its `last`-th one.
class Sampler : public demo::Observer {
 public:
  Sampler(int warm, int last) : warm_(warm), last_(last) {}
  void on_key(std::string_view) override {
    ++keys_;
    // Listing the descriptors keeps a little memory from its first use in the run on: that use comes
    // before the first sample, and each sample counts the files before it measures the heap.
    if (keys_ == warm_) open_host_files();
    if (keys_ == warm_) warmed = sample();
    if (keys_ == last_) ended = sample();
  }
  int keys() const { return keys_; }
  static Sample sample() {
    const size_t files = open_host_files();
    return {heap_in_use(), files};
  }
  Sample warmed, ended;

 private:
  int warm_, last_, keys_ = 0;
};

// Any key of the keyboard but the two that end the program: characters, and the extended keys.
std::string random_keys(size_t count, unsigned seed) {
  std::vector<std::string> choices;
  for (char c = ' '; c <= '~'; ++c) {
    if (c == 'q' || c == 'Q') continue;
    choices.push_back(c == '{' ? "{{" : std::string(1, c));
  }
  for (const char* name : {"Left", "Right", "Up", "Down", "Home", "End", "PgUp", "PgDn", "Ins", "Del"}) {
    choices.push_back("{" + std::string(name) + "}");
  }
  std::mt19937 random(seed);
  std::uniform_int_distribution<size_t> pick(0, choices.size() - 1);
  std::string script;
  for (size_t k = 0; k < count; ++k) script += choices[pick(random)];
  return script;
}

// Every move once (both walks to both ends of the stage), then ten thousand random keys, so that every
// key has been read, every file opened and every string made once; after that a run may take nothing
// more. What is held while a key is read depends on the key before it, so both samples come after the
// same two keys that move nothing.
constexpr std::string_view kMoves = "1234578966666666666666666666666666666644444444444444444444444444444444444";
constexpr std::string_view kSettle = "00";
constexpr int kWarmUpRandomKeys = 10000;
constexpr int kRandomKeys = 100'000;

TEST(Soak, AHundredThousandRandomKeysEndWithTheMemoryAndFilesOfTheWarmedUpRun) {
  const std::string warm_up = std::string(kMoves) + random_keys(kWarmUpRandomKeys, 1) + std::string(kSettle);
  const int warm_keys = static_cast<int>(kMoves.size() + kWarmUpRandomKeys + kSettle.size());
  const int all_keys = warm_keys + kRandomKeys + static_cast<int>(kSettle.size());
  Sampler sampler(warm_keys, all_keys);
  host::Runner runner(
      {.drive_c = KORVATH_DATA, .keys = warm_up + random_keys(kRandomKeys, 2) + std::string(kSettle), .fps = 0});
  EXPECT_EQ(runner.run([&] { return demo::Demo(&sampler).run(); }), 0);
  ASSERT_EQ(sampler.keys(), all_keys) << "every key reached the key loop";
  EXPECT_EQ(sampler.ended.files, sampler.warmed.files);
  EXPECT_EQ(sampler.ended.heap, sampler.warmed.heap);
}

}  // namespace
