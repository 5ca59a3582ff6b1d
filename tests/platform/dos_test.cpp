// The modelled DOS by register convention: files and handles, names, find with the transfer area, the
// current directory, and every way a name might leave the mounted directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/machine.h"

namespace fs = std::filesystem;

namespace {

// Reads a host file straight from the disk, past the modelled DOS, in binary so that bytes compare
// exactly. A file that cannot be opened gives an empty string, the same as an empty file.
std::string read_host(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces whatever the file held. The temporary stream is closed at the end of the statement, so
// the bytes are in the host file before the next DOS call looks for them.
void write_host(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// mkdtemp writes the chosen letters over the six X's in place, so the pattern has to be a writable
// string. The path comes back with symbolic links resolved.
fs::path make_temp_directory(const char* stem) {
  std::string pattern = (fs::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary directory");
  return fs::canonical(pattern);
}

// Gathers what the machine hands its host in each turn, ordinary output and standard error apart.
// A test that sets a local Console must take it off again with set_host(nullptr), because the
// fixture's machine outlives the test body.
struct Console : pc::HostSeam {
  std::string text, errors;
  void take_turn(pc::Machine&, pc::HostTurn& turn) override {
    text += turn.console;
    errors += turn.errors;
  }
};

// Gives each test a fresh host folder mounted as drive C and a machine of its own. The helpers
// load registers as a DOS program would and go through call(); a refused call comes back with
// carry set and the error code in AX, so tests read .ax as a handle, a count or an error.
class DosTest : public ::testing::Test {
 protected:
  // Runs before the members are destroyed, so the folder goes while the machine may still hold
  // files in it open, which a POSIX host allows. The error_code form keeps a failed removal from
  // throwing out of a destructor.
  ~DosTest() override {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  // The registers are taken by value: int21 changes the copy, which is returned, and the caller's
  // own set stays as it was.
  pc::Registers call(pc::Registers regs) {
    m.int21(regs);
    return regs;
  }
  // Names and short writes share one area, so that long loops of calls do not fill the data segment.
  pc::FarBuffer asciz(std::string_view text) {
    // The scratch block is made at first use and then shared, so an address from here holds its
    // text only until the next short text. The strict comparison leaves room for the closing zero:
    // 8191 characters and the zero fill the 8192 bytes.
    if (text.size() < kScratchBytes && !scratch_) scratch_ = m.data().allocate(kScratchBytes);
    // A longer text gets a block of its own. Its size must fit 16 bits with the zero counted, so
    // 65534 characters are the most that can be passed.
    const pc::FarBuffer at = text.size() < kScratchBytes ? *scratch_ : m.data().allocate(static_cast<uint16_t>(text.size() + 1));
    // Clearing one byte more than the text before writing it leaves the closing zero behind it,
    // and wipes that byte of a longer text left in the shared block.
    m.memory().fill(at, static_cast<uint32_t>(text.size() + 1), 0);
    m.memory().write_block(at, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    return at;
  }
  // Serves the calls that take a name in DS:DX, with the function in AH and its mode in AL: open()
  // with mode 2 makes AX 0x3D02. CX matters to create and find-first, which take a file attribute
  // there.
  pc::Registers name_call(uint8_t ah, uint8_t al, std::string_view name, uint16_t cx = 0) {
    const pc::FarBuffer at = asciz(name);
    pc::Registers regs;
    regs.ax = static_cast<uint16_t>(ah << 8 | al);
    regs.cx = cx;
    regs.ds = at.segment;
    regs.dx = at.offset;
    return call(regs);
  }
  pc::Registers open(std::string_view name, uint8_t mode) { return name_call(0x3D, mode, name); }
  pc::Registers create(std::string_view name, uint16_t attribute = 0) { return name_call(0x3C, 0, name, attribute); }
  pc::Registers find_first(std::string_view pattern, uint16_t attribute) { return name_call(0x4E, 0, pattern, attribute); }
  // Passes no name and no handle: the search it goes on with is the one whose record lies in the
  // current transfer area.
  pc::Registers find_next() {
    pc::Registers regs;
    regs.ax = 0x4F00;
    return call(regs);
  }
  pc::Registers chdir(std::string_view name) { return name_call(0x3B, 0, name); }
  pc::Registers handle_call(uint8_t ah, uint16_t handle, uint8_t al = 0) {
    pc::Registers regs;
    regs.ax = static_cast<uint16_t>(ah << 8 | al);
    regs.bx = handle;
    return call(regs);
  }
  pc::Registers close(uint16_t handle) { return handle_call(0x3E, handle); }
  // The name area doubles as the data buffer, and CX leaves out the zero that asciz adds. Empty
  // bytes make CX 0, which is not an idle call: it sets the file's length to the pointer.
  pc::Registers write(uint16_t handle, std::string_view bytes) {
    const pc::FarBuffer at = asciz(bytes);
    pc::Registers regs;
    regs.ax = 0x4000;
    regs.bx = handle;
    regs.cx = static_cast<uint16_t>(bytes.size());
    regs.ds = at.segment;
    regs.dx = at.offset;
    return call(regs);
  }
  // The bytes read, or the error code in place of them.
  std::string read(uint16_t handle, uint16_t count, uint16_t* error = nullptr) {
    const pc::FarBuffer at = *m.far_heap().allocate_zeroed(count);
    pc::Registers regs;
    regs.ax = 0x3F00;
    regs.bx = handle;
    regs.cx = count;
    regs.ds = at.segment;
    regs.dx = at.offset;
    regs = call(regs);
    // On success the error is set to 0, so a caller can compare it either way. Without the pointer
    // a refused read and a read at the end of the file look alike, both an empty string.
    if (error) *error = regs.carry ? regs.ax : 0;
    if (regs.carry) return {};
    // AX is the count really read, which may be less than was asked for: 100 bytes asked for at
    // offset 9 of a ten-byte file give a string of one.
    std::string bytes(regs.ax, '\0');
    m.memory().read_block(at, {reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()});
    return bytes;
  }
  // Origin 0 counts from the start, 1 from the pointer and 2 from the end. The signed offset is
  // split over CX:DX by way of unsigned: -4 is 0xFFFFFFFC, so CX is 0xFFFF and DX 0xFFFC.
  pc::Registers seek(uint16_t handle, uint8_t origin, int32_t offset) {
    pc::Registers regs = {};
    regs.ax = static_cast<uint16_t>(0x4200 | origin);
    regs.bx = handle;
    regs.cx = static_cast<uint16_t>(static_cast<uint32_t>(offset) >> 16);
    regs.dx = static_cast<uint16_t>(static_cast<uint32_t>(offset) & 0xFFFF);
    return call(regs);
  }
  // Joins DX:AX into the new pointer. This means something only after a seek that succeeded, since
  // AX is the error code otherwise.
  static uint32_t position(const pc::Registers& regs) { return uint32_t{regs.dx} << 16 | regs.ax; }

  pc::FarBuffer dta() {
    pc::Registers regs;
    regs.ax = 0x2F00;
    regs = call(regs);
    return {regs.es, regs.bx};
  }
  // The name starts at offset 30 of the find record and has 13 bytes: eight, a dot, three and a
  // closing zero. It is read from whichever transfer area is current, so it must be fetched before
  // the next search call overwrites it.
  std::string found_name() {
    std::string name;
    for (uint16_t i = 30; i < 43; ++i) {
      const uint8_t c = m.memory().read8(dta().advanced(i));
      if (c == 0) break;
      name.push_back(static_cast<char>(c));
    }
    return name;
  }
  // Names are kept in the order the search gives them, so comparing the list checks the order too.
  // Any error ends the loop, so a bad path gives an empty list just as a pattern without matches
  // does.
  std::vector<std::string> find_all(std::string_view pattern, uint16_t attribute) {
    std::vector<std::string> names;
    for (auto r = find_first(pattern, attribute); !r.carry; r = find_next()) names.push_back(found_name());
    return names;
  }
  // Function 0x47 takes its buffer in DS:SI, not DS:DX, and counts drives from 1, with 0 for the
  // current one. The text comes without drive letter or leading backslash, so the root is an empty
  // string.
  std::string current_directory(uint8_t drive = 0, uint16_t* error = nullptr) {
    const pc::FarBuffer buffer = m.data().allocate(64);
    pc::Registers regs;
    regs.ax = 0x4700;
    regs.set_dl(drive);
    regs.ds = buffer.segment;
    regs.si = buffer.offset;
    regs = call(regs);
    if (error) *error = regs.carry ? regs.ax : 0;
    std::string text;
    for (uint16_t i = 0; i < 64 && m.memory().read8(buffer.advanced(i)); ++i) text.push_back(static_cast<char>(m.memory().read8(buffer.advanced(i))));
    return text;
  }

  static constexpr uint16_t kScratchBytes = 8192;
  std::optional<pc::FarBuffer> scratch_;
  // Must stay declared before the machine: members are initialised in the order of their
  // declaration, and the machine mounts this folder as it is made.
  fs::path root = make_temp_directory("korvath-dos");
  pc::Machine m{{.drive_c = root}};
};

TEST_F(DosTest, CreatesWritesSeeksAndReadsBack) {
  const auto created = create("DATA.BIN");
  ASSERT_FALSE(created.carry);
  const uint16_t h = created.ax;
  EXPECT_EQ(h, 5) << "the first handle after the five standard devices";
  EXPECT_EQ(write(h, "0123456789").ax, 10);
  EXPECT_EQ(position(seek(h, 0, 2)), 2u);
  EXPECT_EQ(read(h, 3), "234");
  // The read of three bytes from offset 2 left the pointer at 5, and 5 - 4 = 1.
  EXPECT_EQ(position(seek(h, 1, -4)), 1u);
  EXPECT_EQ(read(h, 2), "12");
  EXPECT_EQ(position(seek(h, 2, -1)), 9u);
  EXPECT_EQ(read(h, 100), "9");
  EXPECT_EQ(read(h, 100), "") << "at the end of the file";
  EXPECT_FALSE(close(h).carry);
  EXPECT_EQ(read_host(root / "DATA.BIN"), "0123456789");
}

// Two handles on one file each keep their own pointer but must share its contents and length,
// whatever either has already read.
TEST_F(DosTest, ReadsSeeWhatAnyHandleWrote) {
  write_host(root / "SHARED.BIN", std::string(10000, 'a'));
  const uint16_t reader = open("SHARED.BIN", 0).ax;
  const uint16_t writer = open("SHARED.BIN", 2).ax;
  // Reading one byte first gives any read-ahead the chance to hold the old bytes, so that the next
  // read shows whether the writer's change gets through to it.
  EXPECT_EQ(read(reader, 1), "a");
  seek(writer, 0, 1);
  write(writer, "bc");
  EXPECT_EQ(read(reader, 2), "bc");
  seek(writer, 0, 5000);
  // The empty write cuts the file to 5000 bytes, so a read of 10 from 4998 finds two.
  write(writer, "");
  seek(reader, 0, 4998);
  EXPECT_EQ(read(reader, 10), "aa") << "cut by the other handle";
  // The create cuts the file while both other handles still have it open; the reader must then
  // find nothing even at offset 0.
  close(create("SHARED.BIN").ax);
  seek(reader, 0, 0);
  EXPECT_EQ(read(reader, 1), "") << "cut to nothing by a create";
}

TEST_F(DosTest, WriteOfNoBytesCutsOrExtendsTheFileAtThePointer) {
  const uint16_t h = create("CUT.BIN").ax;
  write(h, "0123456789");
  seek(h, 0, 4);
  EXPECT_EQ(write(h, "").ax, 0);
  EXPECT_EQ(fs::file_size(root / "CUT.BIN"), 4u);
  // The pointer may be set past the end, here 7 in a file of 4 bytes; the empty write then extends
  // the file to it with three zero bytes.
  seek(h, 0, 7);
  write(h, "");
  // The length of 7 is given because a string made from the literal alone would stop at its first
  // zero byte.
  EXPECT_EQ(read_host(root / "CUT.BIN"), std::string("0123\0\0\0", 7));
}

// Makes the empty transfer the first thing done with a handle. The reader's pointer must not move
// by it: the later read still gets the whole of "full".
TEST_F(DosTest, TransfersOfNoBytesFirstMoveNothing) {
  write_host(root / "FULL.TXT", "full");
  const uint16_t reader = open("FULL.TXT", 0).ax;
  EXPECT_EQ(read(reader, 0), "") << "a read of no bytes before any other transfer";
  const uint16_t writer = create("EMPTY.TXT").ax;
  const auto written = write(writer, "");
  EXPECT_FALSE(written.carry);
  EXPECT_EQ(written.ax, 0);
  EXPECT_EQ(fs::file_size(root / "EMPTY.TXT"), 0u);
  EXPECT_EQ(read(reader, 10), "full");
}

TEST_F(DosTest, OpenModesGrantTheirAccessOnly) {
  // The low three bits of the mode are the access: 0 read, 1 write, 2 both. The higher bits are
  // about sharing and inheritance and must not change the outcome: 0x40 acts as 0, and 0x92 as 2.
  struct Case {
    uint8_t mode;
    uint16_t read_error, write_error;
  } cases[] = {{0x00, 0, 5}, {0x01, 5, 0}, {0x02, 0, 0}, {0x40, 0, 5}, {0x92, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    write_host(root / "FILE.TXT", "abc");
    const auto opened = open("FILE.TXT", c.mode);
    ASSERT_FALSE(opened.carry);
    uint16_t error = 0;
    read(opened.ax, 1, &error);
    EXPECT_EQ(error, c.read_error);
    const auto written = write(opened.ax, "");
    EXPECT_EQ(written.carry ? written.ax : 0, c.write_error);
    close(opened.ax);
    // The empty write cuts the file at the pointer, so the size tells what was allowed. Refused,
    // it leaves 3 bytes; after a refused read the pointer is at 0 and nothing is left; after a
    // read of one byte, 1 is left.
    EXPECT_EQ(read_host(root / "FILE.TXT").size(), c.write_error ? 3u : c.read_error ? 0u : 1u);
  }
}

TEST_F(DosTest, InvalidAccessCodeIsRefusedAndTouchesNothing) {
  write_host(root / "KEEP.TXT", "kept");
  // 0x43 is access code 3 with sharing bits above it, so the check has to look at the low bits
  // alone. Error 12 is DOS's invalid access code.
  for (uint8_t mode : {3, 4, 7, 0x43}) {
    const auto r = open("KEEP.TXT", mode);
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(r.ax, 12);
  }
  EXPECT_EQ(read_host(root / "KEEP.TXT"), "kept");
}

TEST_F(DosTest, ReadOnlyFilesOpenForReadingOnly) {
  write_host(root / "RO.TXT", "fixed");
  // The test is not skipped for root, whom the host lets write in spite of file modes, so the
  // refusals below cannot rest on the host's own permission check alone.
  fs::permissions(root / "RO.TXT", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EXPECT_FALSE(open("RO.TXT", 0).carry);
  EXPECT_EQ(open("RO.TXT", 2).ax, 5);
  EXPECT_EQ(create("RO.TXT").ax, 5);
  EXPECT_EQ(read_host(root / "RO.TXT"), "fixed");
  // A file created read-only is still written through the handle that created it.
  const uint16_t h = create("NEW.TXT", 0x01).ax;
  EXPECT_EQ(write(h, "xy").ax, 2);
  close(h);
  // The read-only attribute tells at the next open: the handle that created the file could write,
  // but a new one for writing gets error 5, access denied.
  EXPECT_EQ(open("NEW.TXT", 1).ax, 5);
  EXPECT_EQ(read_host(root / "NEW.TXT"), "xy");
}

// Twenty places less the five devices leave 15 files, on handles 5 to 19. With the table full,
// open and create answer 4, and create must find that out before it cuts or makes a file.
TEST_F(DosTest, HandleTableHoldsTwentyWithTheFiveDevices) {
  write_host(root / "KEEP.TXT", "kept");
  std::vector<uint16_t> handles;
  for (int i = 0; i < 15; ++i) {
    const auto r = open("KEEP.TXT", 0);
    ASSERT_FALSE(r.carry) << i;
    handles.push_back(r.ax);
  }
  EXPECT_EQ(handles.front(), 5);
  EXPECT_EQ(handles.back(), 19);
  EXPECT_EQ(open("KEEP.TXT", 0).ax, 4);
  EXPECT_EQ(create("KEEP.TXT").ax, 4);
  EXPECT_EQ(create("OTHER.TXT").ax, 4);
  EXPECT_EQ(read_host(root / "KEEP.TXT"), "kept") << "a create that found no handle cut nothing";
  EXPECT_FALSE(fs::exists(root / "OTHER.TXT"));
  // handles[3] is 8, now the one free place in the table, so the next open must get that number.
  close(handles[3]);
  EXPECT_EQ(open("KEEP.TXT", 0).ax, handles[3]);
}

TEST_F(DosTest, UnknownHandlesAreInvalid) {
  const uint16_t h = create("A.TXT").ax;
  close(h);
  // A handle already closed, the first number past the table of twenty, and the largest a register
  // holds; each must give error 6 from every handle call.
  for (uint16_t bad : {h, uint16_t{20}, uint16_t{0xFFFF}}) {
    SCOPED_TRACE(bad);
    uint16_t error = 0;
    read(bad, 1, &error);
    EXPECT_EQ(error, 6);
    EXPECT_EQ(write(bad, "x").ax, 6);
    EXPECT_EQ(seek(bad, 0, 0).ax, 6);
    EXPECT_EQ(close(bad).ax, 6);
  }
}

TEST_F(DosTest, StandardDevices) {
  Console console;
  m.set_host(&console);
  EXPECT_EQ(write(1, "hi").ax, 2);
  EXPECT_EQ(write(2, "!").ax, 1);
  EXPECT_EQ(console.text, "hi");
  EXPECT_EQ(console.errors, "!");  // standard error is the console as well, told apart for the host
  // Handle 4 is the printer, which takes all 14 bytes though no printer is there. Handle 0,
  // standard input, refuses writing with error 5.
  EXPECT_EQ(write(4, "to the printer").ax, 14);
  EXPECT_EQ(read(0, 10), "") << "keys come through the BIOS, not standard input";
  EXPECT_EQ(write(0, "x").ax, 5);
  // Console is a local and ends with this body, while the machine lives on in the fixture.
  m.set_host(nullptr);
}

TEST_F(DosTest, NamesMatchWithoutRegardToCase) {
  write_host(root / "zelpal.mcc", "pal");
  for (const char* name : {"ZELPAL.MCC", "zelpal.mcc", "ZelPal.Mcc", "C:ZELPAL.MCC", "c:\\ZELPAL.MCC", "/zelpal.mcc"}) {
    SCOPED_TRACE(name);
    const auto r = open(name, 0);
    ASSERT_FALSE(r.carry);
    EXPECT_EQ(read(r.ax, 10), "pal");
    close(r.ax);
  }
  // Creating the same DOS name cuts the host file that carries it rather than adding another.
  close(create("ZELPAL.MCC").ax);
  EXPECT_EQ(fs::file_size(root / "zelpal.mcc"), 0u);
  EXPECT_FALSE(fs::exists(root / "ZELPAL.MCC"));
  // Of two host names that differ only in case, DOS sees the first in host order, once.
  write_host(root / "dup.txt", "lower");
  write_host(root / "DUP.TXT", "upper");
  // Host order is by byte value, where capitals come before small letters, so DUP.TXT is met
  // before dup.txt and hides it from both the search and the open.
  EXPECT_EQ(find_all("DUP.*", 0), std::vector<std::string>{"DUP.TXT"});
  EXPECT_EQ(read(open("dup.txt", 0).ax, 10), "upper");
}

// The name asked for is cut before it is looked up or made, so LONGFILE.TEXAS and
// LONGFILENAME.TEXT both come to LONGFILE.TEX.
TEST_F(DosTest, NameAndExtensionAreCutToEightAndThree) {
  close(create("LONGFILENAME.TEXT").ax);
  EXPECT_TRUE(fs::exists(root / "LONGFILE.TEX"));
  EXPECT_FALSE(open("LONGFILE.TEXAS", 0).carry);
}

TEST_F(DosTest, HostNamesThatAreNot83NamesAreNotThere) {
  for (const char* host : {"longfilename.txt", "two.dots.txt", ".hidden", "with space", "ext.toolong", "trail."}) {
    write_host(root / host, "x");
  }
  write_host(root / "SHORT.TXT", "x");
  // 0x37 asks for read-only, hidden, system, directory and archive entries at once (1 + 2 + 4 +
  // 0x10 + 0x20), so a name missing from the list was left out for its form, not for its
  // attribute.
  EXPECT_EQ(find_all("*.*", 0x37), std::vector<std::string>{"SHORT.TXT"});
  EXPECT_EQ(open("longfilename.txt", 0).ax, 2) << "cut to LONGFILE.TXT, which the host does not hold";
  EXPECT_EQ(open("two.dots.txt", 0).ax, 3) << "a second dot makes no DOS name";
}

TEST_F(DosTest, BadNamesAreRefused) {
  // Wildcards, a character DOS forbids, a doubled backslash, no name before the dot, two dots, and
  // paths that end without a file name. All give 3, path not found, and the empty folder
  // afterwards shows that nothing was made.
  for (const char* name : {"", "A*.TXT", "A?.TXT", "A|B", "SUB\\\\A.TXT", ".TXT", "A.B.C", "C:", "C:\\", "SUB\\"}) {
    SCOPED_TRACE(name);
    const auto r = create(name);
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(r.ax, 3);
  }
  EXPECT_TRUE(fs::is_empty(root));
}

TEST_F(DosTest, FindsMatchingNamesOneAfterAnother) {
  // The files are made out of order and partly in small letters, while the expected lists are in
  // capitals and sorted by byte value: AB.C comes before ABC because the dot sorts below C.
  for (const char* host : {"ZDSTAND.MCS", "ZDWALK1.MCS", "zdwalk2.mcs", "ZELPAL.MCC", "AB.C", "A", "AB", "ABC", "README"}) {
    write_host(root / host, "x");
  }
  fs::create_directory(root / "SUBDIR");
  fs::create_directory(root / "ZDIR.MCS");
  // Attribute 0x10 adds directories to the ordinary files rather than choosing directories alone,
  // which is why the second case lists ZDIR.MCS beside the files of the first.
  struct Case {
    const char* pattern;
    uint16_t attribute;
    std::vector<std::string> names;
  } cases[] = {
      {"*.MCS", 0, {"ZDSTAND.MCS", "ZDWALK1.MCS", "ZDWALK2.MCS"}},
      {"*.MCS", 0x10, {"ZDIR.MCS", "ZDSTAND.MCS", "ZDWALK1.MCS", "ZDWALK2.MCS"}},
      {"zdwalk?.MCS", 0, {"ZDWALK1.MCS", "ZDWALK2.MCS"}},
      {"Z*.MC?", 0, {"ZDSTAND.MCS", "ZDWALK1.MCS", "ZDWALK2.MCS", "ZELPAL.MCC"}},
      {"A?", 0, {"A", "AB"}},  // '?' matches the padding too
      {"?B.C", 0, {"AB.C"}},
      {"*", 0, {"A", "AB", "ABC", "README"}},  // no extension
      {"*.*", 0x10, {"A", "AB", "AB.C", "ABC", "README", "SUBDIR", "ZDIR.MCS", "ZDSTAND.MCS", "ZDWALK1.MCS",
                     "ZDWALK2.MCS", "ZELPAL.MCC"}},
      {"ZELPAL.MCC", 0, {"ZELPAL.MCC"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(find_all(c.pattern, c.attribute), c.names);
  }
}

TEST_F(DosTest, FindFailuresAndTheEndOfTheList) {
  write_host(root / "ONLY.TXT", "x");
  // Three failures are told apart: 18, no more files, for a wildcard without matches; 2 for a
  // plain name that is not there; 3 for a folder that is not there.
  EXPECT_EQ(find_first("*.BAT", 0).ax, 18);
  EXPECT_EQ(find_first("NONE.TXT", 0).ax, 2);
  EXPECT_EQ(find_first("NODIR\\*.*", 0).ax, 3);
  EXPECT_FALSE(find_first("*.TXT", 0).carry);
  EXPECT_EQ(find_next().ax, 18);
  // Asking again after the end must give the same answer, not start the search over.
  EXPECT_EQ(find_next().ax, 18);
}

TEST_F(DosTest, FindRecordHoldsAttributeTimeDateSizeAndName) {
  // 70000 does not fit 16 bits, so both words of the record's size field are put to the test.
  write_host(root / "AB.C", std::string(70000, 'x'));
  // 1999-12-31 23:58:46 local time.
  tm when{};
  // tm_year counts from 1900 and tm_mon from 0, so 99 and 11 are December 1999. The -1 for
  // tm_isdst lets mktime work out daylight saving itself.
  when.tm_year = 99, when.tm_mon = 11, when.tm_mday = 31, when.tm_hour = 23, when.tm_min = 58, when.tm_sec = 46;
  when.tm_isdst = -1;
  const utimbuf times{mktime(&when), mktime(&when)};
  ASSERT_EQ(utime((root / "AB.C").c_str(), &times), 0);
  fs::create_directory(root / "SUB");
  const pc::FarBuffer area = *m.far_heap().allocate_zeroed(64);
  // The filler shows which bytes the search writes: the zeros after the name must come from the
  // search, and byte 43, just past the record, must keep its 0xEE.
  m.memory().fill(area, 64, 0xEE);
  pc::Registers set;
  set.ax = 0x1A00;
  set.ds = area.segment;
  set.dx = area.offset;
  call(set);
  ASSERT_FALSE(find_first("AB.C", 0).carry);
  std::array<uint8_t, 44> record{};
  m.memory().read_block(area, record);
  EXPECT_EQ(record[21], 0x20) << "archive";
  // DOS packs hour, minute and second into 5, 6 and 5 bits, with seconds in steps of two: 46 is
  // stored as 23.
  EXPECT_EQ(record[22] | record[23] << 8, (23 << 11) | (58 << 5) | 23);
  // The year counts from 1980, so 1999 is 19; the month counts from 1, unlike tm_mon.
  EXPECT_EQ(record[24] | record[25] << 8, (19 << 9) | (12 << 5) | 31);
  EXPECT_EQ(record[26] | record[27] << 8 | record[28] << 16 | record[29] << 24, 70000);
  const std::array<uint8_t, 13> name{'A', 'B', '.', 'C', 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_TRUE(std::equal(name.begin(), name.end(), record.begin() + 30));
  EXPECT_EQ(record[43], 0xEE) << "the record is 43 bytes";
  ASSERT_FALSE(find_first("SUB", 0x10).carry);
  EXPECT_EQ(m.memory().read8(area.advanced(21)), 0x10);
  EXPECT_EQ(m.memory().read32(area.advanced(26)), 0u);
}

TEST_F(DosTest, TransferAreaStartsInThePspAndSearchesGoOnSideBySide) {
  EXPECT_EQ(dta(), (pc::FarBuffer{pc::Dos::kPspSegment, 0x0080}));
  for (const char* host : {"A1.X", "A2.X", "A3.X", "B1.Y", "B2.Y"}) write_host(root / host, "");
  ASSERT_FALSE(find_first("*.X", 0).carry);
  EXPECT_EQ(m.memory().read8({pc::Dos::kPspSegment, 0x0080 + 30}), 'A');
  // 43 bytes is exactly the size of a find record, so the second area has room for one search and
  // no more.
  const pc::FarBuffer first = dta(), second = *m.far_heap().allocate_zeroed(43);
  auto set_dta = [&](pc::FarBuffer area) {
    pc::Registers regs;
    regs.ax = 0x1A00;
    regs.ds = area.segment;
    regs.dx = area.offset;
    call(regs);
  };
  // From here the two searches take turns, with nothing but the transfer area to tell them apart.
  // The state of a search must therefore belong to its record, not to whichever search the machine
  // ran last.
  set_dta(second);
  ASSERT_FALSE(find_first("*.Y", 0).carry);
  std::vector<std::string> seen{found_name()};
  set_dta(first);
  ASSERT_FALSE(find_next().carry);
  seen.push_back(found_name());
  set_dta(second);
  ASSERT_FALSE(find_next().carry);
  seen.push_back(found_name());
  EXPECT_EQ(find_next().ax, 18);
  set_dta(first);
  ASSERT_FALSE(find_next().carry);
  seen.push_back(found_name());
  EXPECT_EQ(seen, (std::vector<std::string>{"B1.Y", "A2.X", "B2.Y", "A3.X"}));
}

TEST_F(DosTest, CurrentDriveAndDirectory) {
  pc::Registers drive;
  drive.ax = 0x1900;
  // This call counts drives from 0, so C is 2, while the current-directory call counts from 1, so
  // C is 3 there.
  EXPECT_EQ(call(drive).al(), 2);
  EXPECT_EQ(current_directory(), "");
  fs::create_directories(root / "sub" / "deep");
  write_host(root / "sub" / "deep" / "IN.TXT", "deep");
  ASSERT_FALSE(chdir("SUB\\DEEP").carry);
  EXPECT_EQ(current_directory(), "SUB\\DEEP");
  EXPECT_EQ(current_directory(3), "SUB\\DEEP");
  for (uint8_t other : {1, 2, 4, 26}) {
    uint16_t error = 0;
    current_directory(other, &error);
    EXPECT_EQ(error, 15) << int{other};
  }
  const auto r = open("IN.TXT", 0);
  ASSERT_FALSE(r.carry);
  EXPECT_EQ(read(r.ax, 10), "deep");
  ASSERT_FALSE(chdir("..").carry);
  EXPECT_EQ(current_directory(), "SUB");
  EXPECT_FALSE(open("..\\SUB\\DEEP\\IN.TXT", 0).carry);
  EXPECT_FALSE(open("\\SUB\\DEEP\\IN.TXT", 0).carry);
  ASSERT_FALSE(chdir("/").carry);
  EXPECT_EQ(current_directory(), "");
  // The current directory is the root again, where there is no IN.TXT. A failed change of
  // directory answers 3, path not found, and not 2.
  EXPECT_EQ(chdir("IN.TXT").ax, 3);
}

TEST_F(DosTest, DeviceNamesOpenTheDevicesInEveryFolder) {
  Console console;
  m.set_host(&console);
  fs::create_directory(root / "SUB");
  // Needs a host that tells capitals from small letters and gives "nul" no special meaning. Its
  // contents are checked at the end, to show that opening NUL for writing went to the device.
  write_host(root / "nul", "a host file DOS cannot reach");
  struct Case {
    const char* name;
    bool opens_by_create;
  } cases[] = {{"NUL", false}, {"nul.txt", true}, {"SUB\\NUL", false}, {"C:\\SUB\\LPT1.DOC", true},
               {"COM3", false}, {"AUX", true},    {"PRN", false},       {"NUL ", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto opened = c.opens_by_create ? create(c.name) : open(c.name, 2);
    ASSERT_FALSE(opened.carry);
    EXPECT_EQ(write(opened.ax, "swallowed").ax, 9);
    EXPECT_EQ(read(opened.ax, 10), "") << "a device gives nothing to read";
    // A seek on a device succeeds but stays at 0, even when asked for 100 past the end.
    EXPECT_EQ(position(seek(opened.ax, 2, 100)), 0u);
    EXPECT_FALSE(close(opened.ax).carry);
  }
  const uint16_t con = open("SUB\\CON", 1).ax;
  EXPECT_EQ(write(con, "on the console").ax, 14);
  EXPECT_EQ(console.text, "on the console");
  EXPECT_EQ(open("NOWHERE\\NUL", 0).ax, 3) << "a device in a folder that is not there";
  EXPECT_EQ(find_all("*.*", 0x37), std::vector<std::string>{"SUB"}) << "a host file under a device's name";
  EXPECT_EQ(read_host(root / "nul"), "a host file DOS cannot reach");
  std::vector<std::string> host_names;
  for (const auto& e : fs::recursive_directory_iterator(root)) host_names.push_back(e.path().filename().string());
  // Directory iteration has no set order, so the names are sorted first; capitals go before small
  // letters.
  std::sort(host_names.begin(), host_names.end());
  EXPECT_EQ(host_names, (std::vector<std::string>{"SUB", "nul"})) << "no host file was made for a device";
  m.set_host(nullptr);
}

// Blanks at the end are dropped from names and patterns before they are judged, so a name of three
// blanks ends up empty and is refused with 3. A single backslash after a folder's name is allowed
// for chdir.
TEST_F(DosTest, TrailingBlanksAndATrailingBackslashAreTakenAsDosTakesThem) {
  fs::create_directory(root / "SUB");
  write_host(root / "DATA.BIN", "data");
  const auto r = open("DATA.BIN  ", 0);
  ASSERT_FALSE(r.carry);
  EXPECT_EQ(read(r.ax, 10), "data");
  close(create("NEW.TXT ").ax);
  EXPECT_TRUE(fs::exists(root / "NEW.TXT"));
  EXPECT_EQ(find_all("DATA.* ", 0), std::vector<std::string>{"DATA.BIN"});
  ASSERT_FALSE(chdir("SUB\\").carry);
  EXPECT_EQ(current_directory(), "SUB");
  ASSERT_FALSE(chdir("\\").carry);
  EXPECT_EQ(chdir("SUB\\\\").ax, 3) << "only one trailing backslash";
  EXPECT_EQ(open("   ", 0).ax, 3) << "a name of blanks alone is no name";
}

TEST_F(DosTest, SearchesOfASubfolderListDotAndDotDotFirst) {
  fs::create_directories(root / "SUB" / "INNER");
  write_host(root / "SUB" / "A.TXT", "a");
  write_host(root / "TOP.TXT", "t");
  EXPECT_EQ(find_all("SUB\\*.*", 0x10), (std::vector<std::string>{".", "..", "A.TXT", "INNER"}));
  EXPECT_EQ(find_all("SUB\\*.*", 0), std::vector<std::string>{"A.TXT"}) << "directories only when asked for";
  // A lone * matches entries without an extension; dot, dot-dot and INNER pass, and A.TXT does
  // not.
  EXPECT_EQ(find_all("SUB\\*", 0x10), (std::vector<std::string>{".", "..", "INNER"}));
  EXPECT_EQ(find_all("*.*", 0x10), (std::vector<std::string>{"SUB", "TOP.TXT"})) << "the root has neither";
  ASSERT_FALSE(chdir("SUB").carry);
  ASSERT_FALSE(find_first("*.*", 0x10).carry);
  EXPECT_EQ(m.memory().read8(dta().advanced(21)), 0x10);
}

// A folder with more entries than the find record's 16-bit index can count: the search ends where the
// index runs out, with each name once, instead of starting again from the first.
TEST_F(DosTest, SearchOfAFolderTooLargeForTheRecordEnds) {
  constexpr int kEntries = 70000;
  for (int i = 0; i < kEntries; ++i) {
    // The leading :: picks the host's open and close, which the fixture's own DOS helpers of the
    // same names would hide. Names from F0 to F69999 are valid DOS names, so all 70000 files could
    // be found.
    const int fd = ::open((root / ("F" + std::to_string(i))).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  std::set<std::string> seen;
  size_t found = 0;
  pc::Registers r = find_first("*.*", 0);
  // The bound on found ends the loop should the search start over, so that the test fails instead
  // of running for ever.
  for (; !r.carry && found <= kEntries; r = find_next()) {
    ++found;
    seen.insert(found_name());
  }
  EXPECT_EQ(r.ax, 18);
  EXPECT_EQ(found, 65535u) << "the entries the record's index can name";
  EXPECT_EQ(seen.size(), found) << "no entry came twice";
  EXPECT_EQ(find_next().ax, 18);
}

// A host file past 4 GiB shows its first 4 GiB - 1 bytes: the search's size, the end a seek finds and
// the last byte a read reaches agree, and no read carries the file pointer round to 0.
TEST_F(DosTest, FilesPastFourGibAreSeenAsTheirFirstFourGibLessOne) {
  // The type comes before the shift, since 5 << 30 does not fit a 32-bit int.
  constexpr off_t kHostSize = off_t{5} << 30;
  const fs::path big = root / "BIG.BIN";
  {
    const int fd = ::open(big.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    // ftruncate gives the file its length without filling it. L sits at 0xFFFFFFFE, the last byte
    // DOS may see, and P just after it, the first byte it must not.
    const bool made = ::ftruncate(fd, kHostSize) == 0 && ::pwrite(fd, "L", 1, 0xFFFFFFFEll) == 1 &&
                      ::pwrite(fd, "P", 1, 0xFFFFFFFFll) == 1;
    ::close(fd);
    if (!made) GTEST_SKIP() << "the host folder takes no sparse file of 5 GiB";
  }
  ASSERT_FALSE(find_first("BIG.BIN", 0).carry);
  EXPECT_EQ(m.memory().read32(dta().advanced(26)), 0xFFFFFFFFu);
  const uint16_t h = open("BIG.BIN", 0).ax;
  EXPECT_EQ(position(seek(h, 2, 0)), 0xFFFFFFFFu);
  // The offset is negative as an int32_t, but seek() splits its bits unsigned, so CX:DX is
  // 0xFFFF:0xFF00 and counts forward from the start.
  EXPECT_EQ(position(seek(h, 0, static_cast<int32_t>(0xFFFFFF00u))), 0xFFFFFF00u);
  const std::string tail = read(h, 512);
  // From 0xFFFFFF00 up to the limit of 0xFFFFFFFF there are 0xFF bytes, so 512 asked for give 255,
  // ending in L and without P.
  ASSERT_EQ(tail.size(), 255u) << "up to the last byte the pointer reaches";
  EXPECT_EQ(tail.back(), 'L');
  EXPECT_EQ(position(seek(h, 1, 0)), 0xFFFFFFFFu);
  EXPECT_EQ(read(h, 16), "") << "the end of the file, not its start again";
  EXPECT_EQ(position(seek(h, 1, 0)), 0xFFFFFFFFu);
  close(h);
}

// A directory outside the drive, holding a file that no name on the drive may reach.
class DosEscapeTest : public DosTest {
 protected:
  // The drive and the machine already exist when this runs, as the base class is built first.
  // DANGLE.TXT points at a file that does not exist, so a create that followed it would make one
  // outside; INNER is the link that stays on the drive.
  DosEscapeTest() {
    write_host(outside / "SECRET.TXT", "secret");
    fs::create_directory(root / "SUB");
    fs::create_directory_symlink(outside, root / "LINK");
    fs::create_symlink(outside / "SECRET.TXT", root / "ESCAPE.TXT");
    fs::create_symlink(outside / "MADE.TXT", root / "DANGLE.TXT");
    fs::create_directory_symlink(root / "SUB", root / "INNER");
  }
  // Runs before the base removes the drive's folder. The links left dangling there do no harm,
  // since remove_all deletes links and does not follow them.
  ~DosEscapeTest() override {
    std::error_code ignored;
    fs::remove_all(outside, ignored);
  }
  std::vector<std::string> outside_names() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(outside)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path outside = make_temp_directory("korvath-outside");
};

TEST_F(DosEscapeTest, NoNameLeadsOutOfTheDrive) {
  // Both folders are made in the same temporary directory, so one step up from the drive's root
  // and down again would be the real way to the file.
  const std::string up = "..\\" + outside.filename().string() + "\\SECRET.TXT";
  const std::string absolute = outside.string() + "/SECRET.TXT";
  // DOS's own answers: a path through a directory that is not there (or not on this drive) is "path not
  // found" (3); a file that is not there is "file not found" (2) to open; creating over a link that leads
  // out is refused (5).
  struct Case {
    std::string name;
    uint16_t open_error, create_error;
  };
  const Case cases[] = {{up, 3, 3},
                        {"\\" + up, 3, 3},
                        {"SUB\\..\\" + up, 3, 3},
                        {"C:" + up, 3, 3},
                        {"C:\\..\\" + outside.filename().string() + "\\SECRET.TXT", 3, 3},
                        {"D:\\SECRET.TXT", 3, 3},
                        {"A:SECRET.TXT", 3, 3},
                        {absolute, 3, 3},
                        {"LINK\\SECRET.TXT", 3, 3},
                        {"ESCAPE.TXT", 2, 5},
                        {"DANGLE.TXT", 2, 5},
                        {"..\\..\\..\\..\\..\\..\\..\\..\\etc\\passwd", 3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto opened = open(c.name, 2);
    EXPECT_TRUE(opened.carry);
    EXPECT_EQ(opened.ax, c.open_error);
    const auto created = create(c.name);
    EXPECT_TRUE(created.carry);
    EXPECT_EQ(created.ax, c.create_error);
    // Searching and changing directory are held only to failing, since their error codes differ
    // from case to case.
    EXPECT_TRUE(find_first(c.name, 0x37).carry);
    EXPECT_TRUE(chdir(c.name).carry);
  }
  EXPECT_EQ(read_host(outside / "SECRET.TXT"), "secret");
  EXPECT_EQ(outside_names(), std::vector<std::string>{"SECRET.TXT"}) << "nothing made through the dangling link";
  EXPECT_TRUE(chdir("LINK").carry);
  EXPECT_TRUE(chdir("..").carry) << "the root has no parent";
  EXPECT_EQ(current_directory(), "");
  // LINK, ESCAPE.TXT and DANGLE.TXT are well-formed DOS names, so they are missing because of
  // where they lead; INNER is listed because it leads to SUB.
  EXPECT_EQ(find_all("*.*", 0x37), (std::vector<std::string>{"INNER", "SUB"}));
}

TEST_F(DosEscapeTest, LinksThatStayInsideTheDriveAreFollowed) {
  write_host(root / "SUB" / "IN.TXT", "in");
  const auto r = open("INNER\\IN.TXT", 0);
  ASSERT_FALSE(r.carry);
  EXPECT_EQ(read(r.ax, 10), "in");
  ASSERT_FALSE(chdir("INNER").carry);
  ASSERT_FALSE(chdir("..").carry);
  EXPECT_EQ(current_directory(), "") << "'..' climbs back the way the walk came";
}

// Every entry under a folder with its size and change time, to tell whether anything in it was touched.
std::vector<std::string> snapshot(const fs::path& folder) {
  std::vector<std::string> entries;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    struct stat info {};
    // lstat describes a link itself instead of what it points at, so a link that was replaced
    // shows up too. The nanoseconds tell apart changes within one second.
    lstat(e.path().c_str(), &info);
    entries.push_back(e.path().string() + " " + std::to_string(info.st_size) + " " +
                      std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec));
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

// Another thread keeps exchanging the folder SUB with a link to the outside folder while the program
// opens, creates, lists and changes directory through SUB: whatever it reaches must be the real SUB.
TEST_F(DosEscapeTest, FoldersSwappedForLinksMidWalkReachNothingOutside) {
  write_host(root / "SUB" / "NAME.TXT", "inside");
  fs::create_directory_symlink(outside, root / "swap-link");  // no 8.3 name: DOS never sees it
  const std::vector<std::string> before = snapshot(outside);
  const auto exchange = [&] {
    // RENAME_EXCHANGE swaps both names in one step. SUB is there at every moment, as the folder or
    // as the link, so a refused open is not due to a gap between two renames.
    return renameat2(AT_FDCWD, (root / "SUB").c_str(), AT_FDCWD, (root / "swap-link").c_str(), RENAME_EXCHANGE) == 0;
  };
  // The first exchange finds out whether the file system can do it, and the second puts the names
  // back, so the race starts with SUB as the real folder.
  if (!exchange() || !exchange()) GTEST_SKIP() << "this file system cannot exchange two names atomically";

  std::atomic<bool> stop{false};
  std::atomic<int> swaps{0};
  // The thread uses stop, swaps and exchange by reference and must be joined before they go.
  // Nothing may leave the test before the join, since destroying a joinable thread ends the
  // program, so an ASSERT has no place in the loop below.
  std::thread swapper([&] {
    while (!stop) swaps += exchange() ? 1 : 0;
  });
  int inside_reads = 0, refused_reads = 0, secrets = 0, outside_listings = 0;
  const auto no_secret = [&](const std::vector<std::string>& names) {
    if (std::find(names.begin(), names.end(), "SECRET.TXT") != names.end()) ++outside_listings;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  // Ends at 3000 rounds or 1.5 seconds, whichever comes first, so a slow host does not hold up the
  // test.
  for (int round = 0; round < 3000 && std::chrono::steady_clock::now() < deadline; ++round) {
    const auto r = open("SUB\\NAME.TXT", 0);
    if (r.carry) {
      ++refused_reads;
    } else {
      if (read(r.ax, 16) == "inside") ++inside_reads;
      close(r.ax);
    }
    if (const auto s = open("SUB\\SECRET.TXT", 2); !s.carry) ++secrets, close(s.ax);
    // The remainder keeps the files made to 50 names. Where they land is not checked here: one
    // made outside would show up in the snapshot afterwards.
    if (const auto c = create("SUB\\MADE" + std::to_string(round % 50) + ".TXT"); !c.carry) close(c.ax);
    no_secret(find_all("SUB\\*.*", 0x37));
    // Once this succeeds, the calls below name no folder and rely on the current directory, which
    // must still be the real SUB although its name may by now belong to the link.
    if (!chdir("SUB").carry) {
      if (const auto s = open("SECRET.TXT", 0); !s.carry) ++secrets, close(s.ax);
      if (const auto c = create("HERE.TXT"); !c.carry) close(c.ax);
      no_secret(find_all("*.*", 0x37));
      // Back to the root, because the next round's names starting with SUB are relative to the
      // current directory.
      chdir("\\");
    }
  }
  stop = true;
  swapper.join();

  EXPECT_EQ(secrets, 0) << "an outside file was opened";
  EXPECT_EQ(outside_listings, 0) << "the outside folder was listed";
  EXPECT_EQ(snapshot(outside), before) << "something outside was created or changed";
  EXPECT_EQ(read_host(outside / "SECRET.TXT"), "secret");
  // Both sides of the race were met: the walk through SUB sometimes found the folder, sometimes the link.
  EXPECT_GT(swaps.load(), 100);
  EXPECT_GT(inside_reads, 0);
  EXPECT_GT(refused_reads, 0);
}

// A small file system of its own mounted on a folder of the drive, and taken away at the end.
class MountedDisk {
 public:
  // A mount that fails, for want of privileges say, is noted and not thrown; callers must ask
  // mounted() before relying on the disk's size or read-only state.
  MountedDisk(const fs::path& at, const std::string& options) : at_(at) {
    fs::create_directory(at);
    mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
  }
  ~MountedDisk() {
    // Detaching works even while the machine still holds files on the disk open. The object is a
    // local of the test, so this comes before the fixture removes the folder.
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  bool make_read_only() {
    // A remount sets the flags anew, so the two from the first mount are given again. The files
    // already on the disk stay.
    return ::mount(nullptr, at_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
  }

 private:
  fs::path at_;
  bool mounted_ = false;
};

// Read only as the host sees it: a read-only mount for root, whom file modes do not stop, or the
// folder's and file's write permissions taken away for anyone else.
TEST_F(DosTest, ReadOnlyFolderRefusesChangesAndKeepsItsFiles) {
  // Declared out here so that the mount lasts to the end of the test and not just to the end of
  // the branch.
  std::optional<MountedDisk> disk;
  if (geteuid() == 0) {
    disk.emplace(root / "RO", "size=64k");
    if (!disk->mounted()) GTEST_SKIP() << "running as root but cannot mount a tmpfs here";
    write_host(root / "RO" / "KEEP.TXT", "kept");
    ASSERT_TRUE(disk->make_read_only());
  } else {
    fs::create_directory(root / "RO");
    write_host(root / "RO" / "KEEP.TXT", "kept");
    // Taking everything away and giving back the owner's read leaves just that one permission. The
    // folder's turn comes last, as the file could not be made in it afterwards.
    fs::permissions(root / "RO" / "KEEP.TXT", fs::perms::all, fs::perm_options::remove);
    fs::permissions(root / "RO" / "KEEP.TXT", fs::perms::owner_read, fs::perm_options::add);
    fs::permissions(root / "RO", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }
  EXPECT_EQ(create("RO\\NEW.TXT").ax, 5);
  EXPECT_EQ(create("RO\\KEEP.TXT").ax, 5);
  EXPECT_EQ(open("RO\\KEEP.TXT", 1).ax, 5);
  EXPECT_EQ(open("RO\\KEEP.TXT", 2).ax, 5);
  const auto reader = open("RO\\KEEP.TXT", 0);
  ASSERT_FALSE(reader.carry);
  EXPECT_EQ(read(reader.ax, 10), "kept");
  EXPECT_EQ(read_host(root / "RO" / "KEEP.TXT"), "kept");
  EXPECT_FALSE(fs::exists(root / "RO" / "NEW.TXT"));
  // Deleting a file needs write permission on its folder, so the fixture could not clean up
  // without this. For root the mount goes away instead.
  if (geteuid() != 0) fs::permissions(root / "RO", fs::perms::owner_all, fs::perm_options::add);
}

// A full disk cuts a write short without an error, as DOS reports it, and takes nothing from the files
// already on it.
TEST_F(DosTest, FullDiskCutsWritesShortAndKeepsItsFiles) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs to fill needs root";
  MountedDisk disk(root / "DISK", "size=64k");
  if (!disk.mounted()) GTEST_SKIP() << "running as root but cannot mount a tmpfs here";
  const std::string kept(1000, 'k');
  write_host(root / "DISK" / "KEEP.TXT", kept);

  const uint16_t big = create("DISK\\BIG.BIN").ax;
  const std::string block(4096, 'b');
  uint32_t total = 0;
  pc::Registers last;
  // 64 blocks of 4096 bytes are 256 KiB, four times the disk, so a short write must come before
  // the loop runs out.
  for (int i = 0; i < 64; ++i) {
    last = write(big, block);
    ASSERT_FALSE(last.carry) << "a full disk is a short count, not an error";
    total += last.ax;
    if (last.ax < block.size()) break;
  }
  EXPECT_LT(last.ax, block.size()) << "64 KiB of disk took " << total << " bytes";
  // With the disk full, a further write is still no error: it reports 0 bytes.
  EXPECT_EQ(write(big, block).ax, 0);
  close(big);
  EXPECT_EQ(fs::file_size(root / "DISK" / "BIG.BIN"), total);

  const uint16_t keep = open("DISK\\KEEP.TXT", 2).ax;
  seek(keep, 2, 0);
  const uint16_t appended = write(keep, block).ax;  // what still fits its last page, if anything
  EXPECT_LT(appended, block.size());
  close(keep);
  // BIG.BIN still fills the disk, so the append may take a few bytes or none. Either way the file
  // must be its old 1000 bytes followed by exactly as much of the block as the call reported.
  EXPECT_EQ(read_host(root / "DISK" / "KEEP.TXT"), kept + block.substr(0, appended));
}

}  // namespace
