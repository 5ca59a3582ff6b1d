// The File routines over the modelled DOS: what each hands back, and the quirks callers rely on.
#include <gtest/gtest.h>

#include <vector>

#include "services/file.h"
#include "services/mem.h"
#include "tests/services/drive_fixture.h"

namespace {

using testing_drive::read_host;
using testing_drive::write_host;
using FileTest = testing_drive::DriveTest;

// Calls the File routines on a mounted host directory and checks both the number returned and what
// is left on the host. FileOpen and the read and write calls hand back a handle or count on
// success and a DOS error code on failure in the same number; file_open_result adds a flag that
// tells the two apart. The find tests start from a fixed set of entries and walk them with a first
// call and then next calls, whose result lies in the transfer area.
TEST_F(FileTest, OpeningANameThatDoesNotExistLeavesAnEmptyFile) {
  const lib::FileOpenResult r = lib::file_open_result(name("NEW.DAT"), 0);
  ASSERT_TRUE(r.opened);
  // DOS keeps handles 0 to 4 for the standard devices, so a file gets 5 or higher.
  EXPECT_GE(r.value, 5);
  EXPECT_EQ(lib::FileOpen(name("NEW.DAT"), 0), r.value + 1) << "a second open of the now existing file";
  const pc::FarBuffer buffer = block(16);
  put_bytes(buffer, "untouched");
  // The file is empty, so the count is 0 and the buffer must keep its text.
  EXPECT_EQ(lib::FileRead(r.value, buffer, 16), 0);
  EXPECT_EQ(bytes_at(buffer, 9), "untouched");
  lib::FileClose(r.value);
  ASSERT_TRUE(std::filesystem::exists(root / "NEW.DAT"));
  EXPECT_EQ(std::filesystem::file_size(root / "NEW.DAT"), 0u);
}

TEST_F(FileTest, OpenNeverCutsAnExistingFile) {
  write_host(root / "DATA.BIN", "payload");
  // The access code is the low three bits: 0x0042 gives 2, and 0xFF00 gives 0 because its high
  // byte does not count.
  for (uint16_t mode : {0x0000, 0x0001, 0x0002, 0x0042, 0xFF00}) {
    SCOPED_TRACE(mode);
    const lib::FileOpenResult r = lib::file_open_result(name("DATA.BIN"), mode);
    EXPECT_TRUE(r.opened);
    lib::FileClose(r.value);
  }
  // An access code DOS refuses makes the open fail; the create that would follow is not made.
  for (uint16_t mode : {0x0003, 0x0007, 0x00F4}) {
    SCOPED_TRACE(mode);
    const lib::FileOpenResult r = lib::file_open_result(name("DATA.BIN"), mode);
    EXPECT_FALSE(r.opened);
    EXPECT_EQ(r.value, 12);
  }
  EXPECT_EQ(read_host(root / "DATA.BIN"), "payload");
}

TEST_F(FileTest, OpenHandsBackTheCreatesErrorCode) {
  const lib::FileOpenResult missing_dir = lib::file_open_result(name("NODIR\\A.TXT"), 0);
  EXPECT_FALSE(missing_dir.opened);
  // Error 3 is path not found.
  EXPECT_EQ(missing_dir.value, 3);
  std::filesystem::create_directory(root / "ADIR");
  EXPECT_EQ(lib::FileOpen(name("ADIR"), 0), 5);
  // These handles stay open on purpose: with the five standard ones they fill a table of 20, so
  // the next open gets error 4, too many open files.
  for (int i = 0; i < 15; ++i) ASSERT_TRUE(lib::file_open_result(name("MANY.TXT"), 0).opened);
  const lib::FileOpenResult full = lib::file_open_result(name("MANY.TXT"), 0);
  EXPECT_FALSE(full.opened);
  EXPECT_EQ(full.value, 4);
}

TEST_F(FileTest, ANameWithoutItsZeroByteIsReadNoFurtherThanItsLength) {
  // "AB" and then, right behind the text in memory, "C.TXT" and a zero: a name a reader that ran on
  // past the length would find.
  const pc::FarBuffer text = machine().data().make_text("AB");
  const pc::FarBuffer after = machine().data().allocate(6);
  // The text takes two bytes, so the new block must start at offset + 2; with a gap between them
  // the test would prove nothing.
  ASSERT_EQ(after.offset, lib::text_bytes(text).bytes.offset + 2);
  put_bytes(after, std::string("C.TXT\0", 6));
  const lib::FileOpenResult r = lib::file_open_result(text, 0);
  EXPECT_FALSE(r.opened);
  EXPECT_EQ(r.value, 3);
  EXPECT_EQ(lib::FileFindFirst(text, 0), 3);
  // Reading on would have made the name ABC.TXT and created that file.
  EXPECT_TRUE(std::filesystem::is_empty(root));
}

TEST_F(FileTest, OnlyTheLowSixteenBitsOfACountCount) {
  write_host(root / "BIG.BIN", std::string(2000, 'b'));
  const pc::FarBuffer buffer = block(2048);
  const uint16_t h = lib::FileOpen(name("BIG.BIN"), 0);
  // 65536 + 768 is 0x10300, whose low sixteen bits are 0x0300, or 768; a plain 65536 leaves 0.
  EXPECT_EQ(lib::FileRead(h, buffer, 65536 + 768), 768);
  EXPECT_EQ(lib::FileRead(h, buffer, 65536), 0);
  // Back to the start, since the first read moved the position to 768.
  EXPECT_EQ(lib::FileSeek(h, 0), 0u);
  EXPECT_EQ(lib::FileRead(h, buffer, 5000), 2000) << "a short count at the end of the file";
  lib::FileClose(h);
}

TEST_F(FileTest, SeeksReturnThePositionFromTheStart) {
  write_host(root / "SEEK.BIN", std::string(300, 's'));
  const uint16_t h = lib::FileOpen(name("SEEK.BIN"), 0);
  EXPECT_EQ(lib::FileSeek(h, 128), 128u);
  EXPECT_EQ(lib::FileSeekRel(h, 0), 128u);
  EXPECT_EQ(lib::FileSeek(h, 10), 10u);
  EXPECT_EQ(lib::FileSeekRel(h, -1), 9u);
  EXPECT_EQ(lib::FileSeek(h, 0x12345), 0x12345u) << "past the end is a position like any other";
  EXPECT_EQ(lib::FileSeekRel(h, 0x10000), 0x22345u);
  lib::FileClose(h);
  // The handle is closed, so the low word holds error 6, invalid handle; the high word is left
  // unchecked.
  EXPECT_EQ(lib::FileSeek(h, 128) & 0xFFFF, 6u);
}

TEST_F(FileTest, WriteReturnsTheCountOrTheErrorAndNoBytesSetTheEnd) {
  const pc::FarBuffer buffer = block(16);
  put_bytes(buffer, "0123456789");
  const uint16_t h = lib::FileOpen(name("OUT.BIN"), 2);
  EXPECT_EQ(lib::FileWrite(h, buffer, 0x10000 + 10), 10);
  lib::FileSeek(h, 3);
  // Writing no bytes at position 3 cuts the ten-byte file to its first three.
  EXPECT_EQ(lib::FileWrite(h, buffer, 0), 0);
  lib::FileClose(h);
  EXPECT_EQ(read_host(root / "OUT.BIN"), "012");
  const uint16_t read_only = lib::FileOpen(name("OUT.BIN"), 0);
  // Error 5 is access denied. It cannot be mistaken for a count, as four bytes were asked for; the
  // same goes for the 6 below.
  EXPECT_EQ(lib::FileWrite(read_only, buffer, 4), 5);
  lib::FileClose(read_only);
  EXPECT_EQ(lib::FileRead(read_only, buffer, 4), 6);
  EXPECT_EQ(lib::FileWrite(read_only, buffer, 4), 6);
}

// A directory of several names, some matching the pattern and some not.
class FindTest : public FileTest {
 protected:
  // The lower-case host name shows that a search reports names in capitals, and the directory
  // ending in .MCS shows what the attribute filter lets through.
  FindTest() {
    for (const char* host : {"AB.C", "ZDSTAND.MCS", "zdwalk1.mcs", "ZDWALK2.MCS", "ZELPAL.MCC", "NOTE.TXT"}) {
      write_host(root / host, "x");
    }
    std::filesystem::create_directory(root / "FRAMES.MCS");
  }
  std::string found(uint16_t length) {
    // The filler shows up in the result wherever the routine fails to overwrite the text.
    const pc::FarBuffer text = machine().data().make_text(std::string(length, '#'));
    lib::FileFoundName(text);
    return bytes_at(lib::text_bytes(text).bytes, length);
  }
  // Lists each match as name/attribute, such as AB.C/32. The walk ends at the first nonzero code,
  // so a failed search gives an empty list just as one without matches does.
  std::vector<std::string> all(std::string_view pattern, uint16_t attribute) {
    std::vector<std::string> names;
    for (uint16_t r = lib::FileFindFirst(name(pattern), attribute); r == 0; r = lib::FileFindNext()) {
      // Twelve characters hold the longest 8.3 name, dot included; such a name has no blank, and
      // substr then keeps it whole.
      const std::string text = found(12);
      names.push_back(text.substr(0, text.find(' ')) + "/" + std::to_string(lib::FileFoundAttr()));
    }
    return names;
  }
};

TEST_F(FindTest, FirstAndNextGoThroughTheMatchingEntries) {
  EXPECT_EQ(all("*.MCS", 0), (std::vector<std::string>{"ZDSTAND.MCS/32", "ZDWALK1.MCS/32", "ZDWALK2.MCS/32"}));
  // Attribute 0x10 adds directories to the plain files instead of selecting them alone.
  EXPECT_EQ(all("*.MCS", 0x10),
            (std::vector<std::string>{"FRAMES.MCS/16", "ZDSTAND.MCS/32", "ZDWALK1.MCS/32", "ZDWALK2.MCS/32"}));
  EXPECT_EQ(all("ZD????1.*", 0), (std::vector<std::string>{"ZDWALK1.MCS/32"}));
  // Error 18 means no more files, while a missing directory gives 3.
  EXPECT_EQ(lib::FileFindFirst(name("*.EXE"), 0), 18);
  EXPECT_EQ(lib::FileFindFirst(name("NOPE\\*.*"), 0), 3);
  EXPECT_EQ(lib::FileFindFirst(name("ZELPAL.MCC"), 0), 0);
  EXPECT_EQ(lib::FileFindNext(), 18);
}

TEST_F(FindTest, FoundNameIsPaddedWithBlanksOrCut) {
  ASSERT_EQ(lib::FileFindFirst(name("AB.C"), 0), 0);
  EXPECT_EQ(found(12), "AB.C        ");
  EXPECT_EQ(found(3), "AB.");
  EXPECT_EQ(found(20), "AB.C                ");
  // An empty text changes nothing, not even the byte where its bytes would start.
  const pc::FarBuffer empty = machine().data().make_text("");
  // Allocated right after the empty text, so a stray write through it would land on these bytes.
  const pc::FarBuffer behind = machine().data().allocate(4);
  put_bytes(behind, "keep");
  lib::FileFoundName(empty);
  EXPECT_EQ(bytes_at(behind, 4), "keep");
}

TEST_F(FindTest, TheTransferAreaCanBeTheCallersOwn) {
  // Segment 0x0800, offset 0x0080: DOS puts the default transfer area at offset 0x80 of the
  // program's prefix.
  EXPECT_EQ(lib::FileGetDta(), 0x08000080u);
  // A DOS search record is 43 bytes long, with the attribute at offset 21 and the zero-ended name
  // in the 13 bytes from offset 30.
  const pc::FarBuffer area = block(43);
  lib::FileSetDta(area);
  EXPECT_EQ(lib::FileGetDta(), area.to_u32());
  ASSERT_EQ(lib::FileFindFirst(name("NOTE.TXT"), 0), 0);
  EXPECT_EQ(bytes_at(area.advanced(30), 9), std::string("NOTE.TXT\0", 9));
  machine().memory().write8(area.advanced(21), 0x07);
  EXPECT_EQ(lib::FileFoundAttr(), 0x07) << "read from the area, whatever it holds";
}

TEST_F(FileTest, CurrentDriveAndDirectory) {
  // Drives count from 0 here, so 2 is C:. FileGetDir counts from 1 and takes 0 as the current
  // drive, so there C: is 3.
  EXPECT_EQ(lib::FileGetDrive(), 2);
  const pc::FarBuffer buffer = block(64);
  // The fill makes the write visible: in the root directory the path is empty, so one zero byte is
  // stored and the next byte stays 0xAA.
  machine().memory().fill(buffer, 64, 0xAA);
  EXPECT_NE(lib::FileGetDir(0, buffer), 15);
  EXPECT_EQ(machine().memory().read8(buffer), 0);
  EXPECT_EQ(machine().memory().read8(buffer.advanced(1)), 0xAA);
  EXPECT_NE(lib::FileGetDir(3, buffer), 15);
  EXPECT_NE(lib::FileGetDir(0x0103, buffer), 15) << "only the low byte names the drive";
  // Error 15 is invalid drive: A: and B: are not there.
  EXPECT_EQ(lib::FileGetDir(2, buffer), 15);
  EXPECT_EQ(lib::FileGetDir(1, buffer), 15);
}

}  // namespace
