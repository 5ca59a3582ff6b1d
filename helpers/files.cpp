// Whole files through DOS: every transfer goes through one window of the far heap that the helpers
// take on first use, since DOS moves bytes only between a file and PC memory.
#include "helpers/files.h"

#include <algorithm>
#include <string>

#include "platform/dos_errors.h"
#include "runtime/dos_call.h"
#include "support/error.h"

namespace lib {

namespace {

constexpr uint16_t kNameBytes = 80;  // a DOS path is at most 67 bytes and its zero
constexpr uint16_t kChunkBytes = 0x4000;

struct Transfer {
  pc::FarBuffer name, chunk;
};

// One block serves both parts: the name at offset 0 and the chunk at offset 80. Later calls hand
// out the same memory, so what one transfer left there lasts only until the next one writes over
// it.
Transfer transfer_window() {
  Program& p = program();
  if (!p.helpers.transfer) {
    const auto block = p.machine.far_heap().allocate_zeroed(kNameBytes + kChunkBytes);
    if (!block) throw korvath::Error("the far heap has no room for the helpers' file transfers");
    p.helpers.transfer = *block;
  }
  return {*p.helpers.transfer, p.helpers.transfer->advanced(kNameBytes)};
}

korvath::Error dos_refusal(std::string_view name, const std::string& what, uint16_t code) {
  return korvath::Error(std::string(name), what + ": " + pc::dos_error::meaning(code), code);
}

// The name with its zero byte in the transfer window, where DS:DX is to point.
pc::FarBuffer dos_name(std::string_view name) {
  // The longest name taken is 79 bytes, which leaves the 80th for the zero. A zero inside the name
  // would make DOS stop there and act on a shorter name.
  if (name.empty() || name.size() >= kNameBytes || name.find('\0') != std::string_view::npos) {
    throw korvath::Error(std::string(name), "is not a DOS file name");
  }
  const pc::FarBuffer at = transfer_window().name;
  pc::Memory& memory = machine().memory();
  memory.write_block(at, {reinterpret_cast<const uint8_t*>(name.data()), name.size()});
  memory.write8(at.advanced(static_cast<uint16_t>(name.size())), 0);
  return at;
}

// What DOS answers is dropped, so a close that fails goes unreported; the error paths keep the
// code of the failed call in their own registers.
void close(uint16_t handle) {
  pc::Registers regs;
  regs.set_ah(0x3E);
  regs.bx = handle;
  dos_call(regs);
}

}  // namespace

std::vector<uint8_t> read_file(std::string_view name, size_t most_bytes) {
  const pc::FarBuffer name_at = dos_name(name);
  pc::Registers open;
  open.ax = 0x3D00;
  open.ds = name_at.segment;
  open.dx = name_at.offset;
  open = dos_call(open);
  // With carry set AX is the error code, otherwise it is the file handle.
  if (open.carry) throw dos_refusal(name, "cannot be opened", open.ax);
  const uint16_t handle = open.ax;

  const pc::FarBuffer chunk = transfer_window().chunk;
  std::vector<uint8_t> bytes;
  for (;;) {
    const pc::Registers read = dos_call(transfer_registers(0x3F, handle, chunk, kChunkBytes));
    if (read.carry) {
      close(handle);
      throw dos_refusal(name, "cannot be read", read.ax);
    }
    // Only a read of no bytes ends the loop, not a short one: a file of 20000 bytes comes as
    // 16384, 3616 and then 0.
    if (read.ax == 0) break;
    // Tested before the vector grows; a file of exactly most_bytes still passes, as its last read
    // adds 0.
    if (bytes.size() + read.ax > most_bytes) {
      close(handle);
      throw korvath::Error(std::string(name), "is larger than " + std::to_string(most_bytes) +
                                                  " bytes, the most that is read of it");
    }
    const size_t had = bytes.size();
    bytes.resize(had + read.ax);
    // The span from the old size on is exactly read.ax long, so bytes of an earlier chunk are not
    // copied again.
    machine().memory().read_block(chunk, std::span(bytes).subspan(had));
  }
  close(handle);
  return bytes;
}

// DOS empties a file that already exists under this name. The handle comes back open, and closing
// it is up to the caller.
uint16_t create_file(std::string_view name) {
  const pc::FarBuffer name_at = dos_name(name);
  pc::Registers create;
  create.set_ah(0x3C);
  create.cx = 0;  // a normal file
  create.ds = name_at.segment;
  create.dx = name_at.offset;
  create = dos_call(create);
  if (create.carry) throw dos_refusal(name, "cannot be created", create.ax);
  return create.ax;
}

void write_file(std::string_view name, std::span<const uint8_t> bytes) {
  const uint16_t handle = create_file(name);
  const pc::FarBuffer chunk = transfer_window().chunk;
  // Empty input skips the loop and leaves a file of no bytes.
  for (size_t done = 0; done < bytes.size();) {
    const auto part = bytes.subspan(done, std::min<size_t>(kChunkBytes, bytes.size() - done));
    machine().memory().write_block(chunk, part);
    const pc::Registers write = dos_call(transfer_registers(0x40, handle, chunk, static_cast<uint16_t>(part.size())));
    if (write.carry) {
      close(handle);
      throw dos_refusal(name, "cannot be written", write.ax);
    }
    done += write.ax;
    // DOS reports a full disk by a short count without carry. The count is added to done first, so
    // the message includes this last part; the partly written file stays.
    if (write.ax < part.size()) {
      close(handle);
      throw korvath::Error(std::string(name), "the disk is full: " + std::to_string(done) + " of " +
                                                  std::to_string(bytes.size()) + " bytes were written");
    }
  }
  close(handle);
}

}  // namespace lib
