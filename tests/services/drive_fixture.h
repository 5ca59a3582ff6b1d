// A test's own drive C: a fresh temporary host directory, mounted for a fresh program, and removed after.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "runtime/program.h"

namespace testing_drive {

// Gives each test a program whose drive C is a new host directory, so that file work can be
// checked from both sides. The host helpers write and read files under the root as raw bytes,
// while the fixture's methods build names and move bytes in the machine's memory. The directory is
// made first, then the program that uses it.
inline std::filesystem::path make_temp_directory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "korvath-services-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary directory");
  return pattern;
}

inline std::string read_host(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void write_host(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class DriveTest : public ::testing::Test {
 protected:
  // The error code overload keeps a failed removal from throwing out of the destructor.
  ~DriveTest() override {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  pc::Machine& machine() { return prog.machine; }
  pc::FarBuffer name(std::string_view text) { return prog.machine.data().make_name(text); }
  pc::FarBuffer block(uint32_t bytes) { return *prog.machine.far_heap().allocate_zeroed(bytes); }
  std::string bytes_at(pc::FarBuffer at, uint16_t count) {
    std::string out(count, '\0');
    prog.machine.memory().read_block(at, {reinterpret_cast<uint8_t*>(out.data()), out.size()});
    return out;
  }
  void put_bytes(pc::FarBuffer at, std::string_view bytes) {
    prog.machine.memory().write_block(at, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  }

  // Must stay above prog: members are built in the order declared, and prog takes this path for
  // its drive C.
  std::filesystem::path root = make_temp_directory();
  lib::Program prog{{.drive_c = root}};
};

}  // namespace testing_drive
