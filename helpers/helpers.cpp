// Our helpers: frame and palette files read whole and checked before they reach the program's buffers,
// TextArgs from UTF-8, and the picture on screen once the display has caught up with the last flip.
#include "helpers/helpers.h"

#include <vector>

#include "runtime/program.h"
#include "support/english.h"
#include "services/pal.h"
#include "text/utf8_to_johab.h"
#include "helpers/frame_file.h"
#include "video/spr.h"

namespace lib {

namespace {

constexpr uint16_t kScratchBytes = 512;
constexpr uint16_t kScratchNameBytes = 80;  // a DOS path is at most 67 bytes and its zero
constexpr uint16_t kSpriteEntryBytes = 8;
// A frame file of one sprite set, with room for bytes after its body; a palette file is smaller.
constexpr size_t kLargestFile = 0x10000 + kFramePrefixBytes;

pc::FarBuffer scratch() {
  Program& p = program();
  if (!p.helpers.scratch) p.helpers.scratch = p.machine.data().allocate(kScratchBytes);
  return *p.helpers.scratch;
}

pc::Registers dos(pc::Registers regs) {
  program().machine.int21(regs);
  return regs;
}

// The whole file, opened for reading only, so that a missing name is not created.
std::vector<uint8_t> read_whole_file(std::string_view name) {
  if (name.empty() || name.size() >= kScratchNameBytes || name.find('\0') != std::string_view::npos) {
    throw LoadError("'" + std::string(name) + "' is not a DOS file name");
  }
  pc::Memory& memory = program().machine.memory();
  const pc::FarBuffer name_bytes = scratch(), buffer = scratch().advanced(kScratchNameBytes);
  memory.write_block(name_bytes, {reinterpret_cast<const uint8_t*>(name.data()), name.size()});
  memory.write8(name_bytes.advanced(static_cast<uint16_t>(name.size())), 0);

  pc::Registers open;
  open.ax = 0x3D00;
  open.ds = name_bytes.segment;
  open.dx = name_bytes.offset;
  open = dos(open);
  if (open.carry) throw LoadError("cannot open " + std::string(name) + " (DOS error " + std::to_string(open.ax) + ")");

  std::vector<uint8_t> bytes;
  pc::Registers read;
  do {
    read = {};
    read.set_ah(0x3F);
    read.bx = open.ax;
    read.cx = kScratchBytes - kScratchNameBytes;
    read.ds = buffer.segment;
    read.dx = buffer.offset;
    read = dos(read);
    for (uint16_t i = 0; !read.carry && i < read.ax; ++i) bytes.push_back(memory.read8(buffer.advanced(i)));
  } while (!read.carry && read.ax > 0 && bytes.size() <= kLargestFile);

  pc::Registers close;
  close.set_ah(0x3E);
  close.bx = open.ax;
  dos(close);
  if (read.carry) throw LoadError("cannot read " + std::string(name) + " (DOS error " + std::to_string(read.ax) + ")");
  if (bytes.size() > kLargestFile) throw LoadError(std::string(name) + " is larger than any file these helpers read");
  return bytes;
}

// The set's data buffer; the table and the buffer are made on first use when the program has none.
pc::FarBuffer data_buffer_of(uint16_t set) {
  Program& p = program();
  const bool own_table = p.spr.table == SprState{}.table || p.spr.table == p.helpers.sprite_table;
  if (own_table && set >= kHelperSpriteSets) {
    throw LoadError("sprite set " + std::to_string(set) + " is outside the table of " +
                    std::to_string(kHelperSpriteSets) + " sets");
  }
  if (p.spr.table == SprState{}.table) {
    const auto table = p.machine.far_heap().allocate_zeroed(kHelperSpriteSets * kSpriteEntryBytes);
    if (!table) throw LoadError("the far heap has no room for a sprite table");
    SprSetTable(*table);
    p.helpers.sprite_table = table;
  }
  if (SprGetData(set) == pc::FarBuffer{}) {
    const auto data = p.machine.far_heap().allocate_zeroed(kMaxSpriteSetBytes);
    if (!data) throw LoadError("the far heap has no room for the data of sprite set " + std::to_string(set));
    SprSetData(set, *data);
  }
  return SprGetData(set);
}

}  // namespace

uint16_t load_sprite_set(uint16_t set, std::string_view name) {
  const std::vector<uint8_t> bytes = read_whole_file(name);
  size_t frames = 0;
  try {
    frames = decode_sprite_file(bytes).frames.size();
  } catch (const FrameFileError& e) {
    throw LoadError(std::string(name) + " is not a frame file: " + e.what());
  }
  const pc::FarBuffer data = data_buffer_of(set);
  const size_t body_length = bytes[2] | bytes[3] << 8;  // decoding checked that the rest of the length is 0
  program().machine.memory().write_block(data, std::span(bytes).subspan(kFramePrefixBytes, body_length));
  return static_cast<uint16_t>(frames);
}

void load_palette(uint16_t n, std::string_view name) {
  const std::vector<uint8_t> bytes = read_whole_file(name);
  if (bytes.size() != kPaletteBytes) {
    throw LoadError(std::string(name) + " has " + std::to_string(bytes.size()) + " bytes; a palette file has " +
                    std::to_string(kPaletteBytes));
  }
  Program& p = program();
  if (p.pal.buffers == PalState{}.buffers) {
    const auto buffer0 = p.machine.far_heap().allocate_zeroed(kPaletteBytes);
    const auto buffer1 = p.machine.far_heap().allocate_zeroed(kPaletteBytes);
    if (!buffer0 || !buffer1) throw LoadError("the far heap has no room for the palette buffers");
    PalSetBuffers(*buffer0, *buffer1);
  }
  p.machine.memory().write_block(palette_buffer(n), bytes);
}

std::optional<std::string> palette_file_fault(std::span<const uint8_t> bytes) {
  if (bytes.size() != kPaletteBytes) {
    return "it has " + support::counted(bytes.size(), "byte") + ", not the " + std::to_string(kPaletteBytes) +
           " of a palette file";
  }
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] > 63) {
      return "byte " + std::to_string(i) + " is " + std::to_string(bytes[i]) + ", above the 6-bit range 0 to 63";
    }
  }
  return std::nullopt;
}

FarBuffer text_arg(std::string_view utf8) { return program().machine.data().make_text(utf8_to_johab(utf8).bytes); }

FarBuffer name_arg(std::string_view name) { return program().machine.data().make_name(name); }

pc::Frame shown_picture() {
  pc::Machine& machine = program().machine;
  machine.wait_for_next_frame();
  return machine.picture();
}

}  // namespace lib
