// DOS file service wrappers: one int 21h call each (FileOpen two), registers as DOS takes them.
#include "services/file.h"

#include <algorithm>

#include "runtime/program.h"
#include "runtime/dos_call.h"
#include "platform/dos_errors.h"
#include "services/mem.h"

namespace lib {

namespace {

// Offsets into the transfer area that a find fills. The 13 name bytes are 8 for the name, a dot, 3
// for the extension and the ending zero.
constexpr uint16_t kFoundAttributeOffset = 21, kFoundNameOffset = 30, kFoundNameBytes = 13;

pc::Registers with_ah(uint8_t service) {
  pc::Registers regs;
  regs.set_ah(service);
  return regs;
}

// Takes the address of the name's own bytes, as dos_name_address gives it, not that of the TextArg
// descriptor.
pc::Registers name_call(uint8_t service, pc::FarBuffer name_bytes) {
  pc::Registers regs = with_ah(service);
  regs.ds = name_bytes.segment;
  regs.dx = name_bytes.offset;
  return regs;
}

// Only AX comes back and the carry flag is dropped, so a caller can't tell error 5 from five bytes
// moved. The count keeps its low 16 bits: 70000 asks DOS for 4464 bytes.
uint16_t transfer(uint8_t service, uint16_t handle, pc::FarBuffer buffer, uint32_t count) {
  // One call moves at most 65535 bytes.
  return dos_call(transfer_registers(service, handle, buffer, static_cast<uint16_t>(count & 0xFFFF))).ax;
}

// DOS takes the offset in CX:DX and gives the position in DX:AX. An offset of 0x00012345 goes in
// as CX = 0x0001, DX = 0x2345. Carry is not passed on.
uint32_t seek(uint16_t handle, uint8_t origin, uint32_t offset) {
  pc::Registers regs = with_ah(0x42);
  regs.set_al(origin);
  regs.bx = handle;
  regs.cx = static_cast<uint16_t>(offset >> 16);
  regs.dx = static_cast<uint16_t>(offset & 0xFFFF);
  const pc::Registers out = dos_call(regs);
  return (uint32_t{out.dx} << 16) | out.ax;
}

// Asks DOS each time instead of keeping a copy, so the answer follows whatever area was set last.
pc::FarBuffer current_dta() {
  const pc::Registers out = dos_call(with_ah(0x2F));
  return {out.es, out.bx};
}

}  // namespace

// Looks for the zero only within the TextArg's length; an empty text therefore yields nothing. The
// zero may come before the end, since DOS stops reading there.
std::optional<pc::FarBuffer> dos_name_address(pc::FarBuffer name) {
  const TextBytes text = text_bytes(name);
  for (uint16_t i = 0; i < text.length; ++i) {
    if (machine().memory().read8(text.bytes.advanced(i)) == 0) return text.bytes;
  }
  return std::nullopt;
}

// Open, and whatever made the open fail, create. The one exception is an access code DOS refuses
// (error 12): the create would cut the very file that the caller meant to open.
FileOpenResult file_open_result(pc::FarBuffer name, uint16_t mode) {
  const auto bytes = dos_name_address(name);
  if (!bytes) return {kNameWithoutZero, false};
  pc::Registers open = name_call(0x3D, *bytes);
  open.set_al(static_cast<uint8_t>(mode & 0xFF));
  open = dos_call(open);
  // Carry decides what AX holds: a handle when clear, an error code when set.
  if (!open.carry) return {open.ax, true};
  if (open.ax == pc::dos_error::kInvalidAccessCode) return {open.ax, false};
  // From here the open's error is lost: the caller gets the create's handle or the create's own
  // code.
  pc::Registers create = name_call(0x3C, *bytes);
  create.cx = 0;  // a normal file
  create = dos_call(create);
  return {create.ax, !create.carry};
}

uint16_t FileOpen(pc::FarBuffer name, uint16_t mode) { return file_open_result(name, mode).value; }

void FileClose(uint16_t handle) {
  pc::Registers regs = with_ah(0x3E);
  regs.bx = handle;
  dos_call(regs);
}

uint16_t FileRead(uint16_t handle, pc::FarBuffer buffer, uint32_t count) { return transfer(0x3F, handle, buffer, count); }

uint16_t FileWrite(uint16_t handle, pc::FarBuffer buffer, uint32_t count) {
  return transfer(0x40, handle, buffer, count);
}

uint32_t FileSeek(uint16_t handle, uint32_t offset) { return seek(handle, 0, offset); }

// The cast keeps the bit pattern: -1 becomes 0xFFFFFFFF, so CX and DX are both 0xFFFF, which DOS
// reads as one byte back.
uint32_t FileSeekRel(uint16_t handle, int32_t offset) { return seek(handle, 1, static_cast<uint32_t>(offset)); }

// A pattern without its zero byte returns before any DOS call, leaving the transfer area as it
// was.
uint16_t FileFindFirst(pc::FarBuffer pattern, uint16_t attribute) {
  const auto bytes = dos_name_address(pattern);
  if (!bytes) return kNameWithoutZero;
  pc::Registers regs = name_call(0x4E, *bytes);
  regs.cx = attribute;
  const pc::Registers out = dos_call(regs);
  return out.carry ? out.ax : 0;
}

// DOS continues from the search state in the current transfer area, so that area must still be the
// one the last find filled.
uint16_t FileFindNext() {
  const pc::Registers out = dos_call(with_ah(0x4F));
  return out.carry ? out.ax : 0;
}

void FileSetDta(pc::FarBuffer area) {
  pc::Registers regs = with_ah(0x1A);
  regs.ds = area.segment;
  regs.dx = area.offset;
  dos_call(regs);
}

uint32_t FileGetDta() { return current_dta().to_u32(); }

// The text is blanked to its full length, then takes the name up to its zero byte, cut to the length.
void FileFoundName(pc::FarBuffer text) {
  const pc::FarBuffer name = current_dta().advanced(kFoundNameOffset);
  const TextBytes target = text_bytes(text);
  pc::Memory& memory = machine().memory();
  memory.fill(target.bytes, target.length, ' ');
  // With a length of 8, README.TXT comes out as README.T; with 20 it is followed by ten blanks.
  // The zero byte itself is not copied.
  const uint16_t most = std::min(target.length, kFoundNameBytes);
  for (uint16_t i = 0; i < most; ++i) {
    const uint8_t c = memory.read8(name.advanced(i));
    if (c == 0) break;
    memory.write8(target.bytes.advanced(i), c);
  }
}

// Means something only after a find that returned 0.
uint16_t FileFoundAttr() { return machine().memory().read8(current_dta().advanced(kFoundAttributeOffset)); }

// The buffer goes in DS:SI, because DL already carries the drive.
uint16_t FileGetDir(uint16_t drive, pc::FarBuffer buffer) {
  pc::Registers regs = with_ah(0x47);
  regs.set_dl(static_cast<uint8_t>(drive & 0xFF));
  regs.ds = buffer.segment;
  regs.si = buffer.offset;
  return dos_call(regs).ax;
}

uint16_t FileGetDrive() { return dos_call(with_ah(0x19)).al(); }

}  // namespace lib
