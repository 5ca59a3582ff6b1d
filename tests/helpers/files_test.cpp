// Whole files through DOS: read without creating, create that cuts, write of any length, and failures
// that name the file, the DOS error and the reason.
#include "helpers/files.h"

#include <gtest/gtest.h>

#include "services/file.h"
#include "support/error.h"
#include "tests/services/drive_fixture.h"

namespace {

using testing_drive::DriveTest;
using testing_drive::read_host;
using testing_drive::write_host;

// Checks the whole-file helpers from both sides: write_host and read_host handle the bytes
// directly under root, while the lib calls reach the same files by DOS name. A round trip passes
// only if both views agree. The tests cover long and empty contents, a create that cuts beside an
// open that keeps, and the error thrown for each kind of failure.
class FilesTest : public DriveTest {};

// Longer than the helpers' transfer window, so that it takes several DOS reads and writes.
std::string long_bytes() {
  std::string bytes(70000, '\0');
  // The i / 251 term keeps the pattern from repeating every 256 bytes, so a lost or repeated chunk
  // shows: byte 0 is 0, byte 256 is 1, and byte 65536 is 5.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  return bytes;
}

// The span borrows the string's storage, so the string must outlive its use.
std::span<const uint8_t> as_bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST_F(FilesTest, ReadsAndWritesWholeFilesOfAnyLength) {
  const std::string bytes = long_bytes();
  write_host(root / "IN.DAT", bytes);
  const std::vector<uint8_t> read = lib::read_file("IN.DAT");
  EXPECT_EQ(std::string(read.begin(), read.end()), bytes);

  // Longer than the 70000 bytes written next, so an uncut file would keep a tail of 30000 x's.
  write_host(root / "OUT.DAT", std::string(100000, 'x'));
  lib::write_file("OUT.DAT", as_bytes(bytes));
  EXPECT_EQ(read_host(root / "OUT.DAT"), bytes);
  lib::write_file("EMPTY.DAT", {});
  EXPECT_EQ(std::filesystem::file_size(root / "EMPTY.DAT"), 0u);
}

TEST_F(FilesTest, CreateCutsAFileThatFileOpenKeeps) {
  write_host(root / "KEEP.DAT", "precious");
  lib::FileClose(lib::FileOpen(name("KEEP.DAT"), 1));
  EXPECT_EQ(read_host(root / "KEEP.DAT"), "precious");

  const uint16_t handle = lib::create_file("KEEP.DAT");
  // Measured while the handle is still open and before any write: the create itself does the
  // cutting.
  EXPECT_EQ(std::filesystem::file_size(root / "KEEP.DAT"), 0u);
  const pc::FarBuffer ab = block(2);
  put_bytes(ab, "AB");
  EXPECT_EQ(lib::FileWrite(handle, ab, 2), 2);
  lib::FileClose(handle);
  EXPECT_EQ(read_host(root / "KEEP.DAT"), "AB");
}

TEST_F(FilesTest, FailuresNameTheFileTheDosErrorAndTheReason) {
  std::filesystem::create_directory(root / "FOLDER");
  // One byte over the limit of 2999 passed below.
  write_host(root / "BIG.DAT", std::string(3000, 'b'));
  const struct {
    const char* file;
    std::function<void()> call;
    std::optional<uint16_t> dos_error;
    const char* reason;
  } cases[] = {
      {"NONE.DAT", [] { lib::read_file("NONE.DAT"); }, 2, "cannot be opened: file not found"},
      {"NO\\WHERE.DAT", [] { lib::read_file("NO\\WHERE.DAT"); }, 3, "cannot be opened: path not found"},
      {"FOLDER", [] { lib::create_file("FOLDER"); }, 5, "cannot be created: access denied"},
      {"FOLDER", [] { lib::write_file("FOLDER", {}); }, 5, "cannot be created: access denied"},
      {"BIG.DAT", [] { lib::read_file("BIG.DAT", 2999); }, std::nullopt, "is larger than 2999 bytes"},
      {"", [] { lib::read_file(""); }, std::nullopt, "is not a DOS file name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    try {
      c.call();
      ADD_FAILURE() << "no error";
    } catch (const korvath::Error& e) {
      EXPECT_EQ(e.file(), c.file);
      EXPECT_EQ(e.dos_error(), c.dos_error);
      // rfind from position 0 tests for a prefix, so more text may follow the reason.
      EXPECT_EQ(e.reason().rfind(c.reason, 0), 0u) << e.reason();
      EXPECT_EQ(std::string(e.what()).rfind(std::string(c.file) + ": " + c.reason, 0), 0u) << e.what();
    }
  }
  // The failed read must not leave an empty file behind.
  EXPECT_FALSE(std::filesystem::exists(root / "NONE.DAT"));
}

}  // namespace
