// Text helpers: UTF-8 becomes the system's encoding (text/utf8_to_johab.h), goes into a TextArg in the
// data segment and is drawn by TxtPrint; the cells are measured by TxtPrint's own rule.
#include "helpers/text.h"

#include <algorithm>
#include <string>

#include "helpers/reused_text.h"
#include "runtime/program.h"
#include "support/error.h"
#include "text/txt.h"
#include "text/utf8_to_johab.h"

namespace lib {

namespace {

constexpr uint16_t kDescriptorBytes = 4;
constexpr uint16_t kFirstPrintRoom = 64;

// TxtPrint's walk: a byte below 0x80 is a narrow cell; any other byte leads a wide one and takes the
// byte after it along (a lead byte at the end still takes its cell).
int cells_width(std::string_view bytes) {
  int width = 0;
  for (size_t i = 0; i < bytes.size(); i += static_cast<uint8_t>(bytes[i]) < 0x80 ? 1 : 2) {
    width += static_cast<uint8_t>(bytes[i]) < 0x80 ? kNarrowCell : kWideCell;
  }
  return width;
}

TextMeasure measure(const JohabText& text) {
  if (text.bytes.empty()) return {0, 0, text.replaced};
  return {cells_width(text.bytes), kCellRows, text.replaced};
}

// A descriptor and its room, in the data segment: (length, pointer), then the bytes.
FarBuffer new_descriptor(uint16_t room) {
  pc::DataSegment& data = machine().data();
  const FarBuffer descriptor = data.allocate(kDescriptorBytes);
  const FarBuffer body = data.allocate(room);
  machine().memory().write16(descriptor.advanced(2), body.offset);
  return descriptor;
}

void rewrite(FarBuffer descriptor, std::string_view bytes) {
  pc::Memory& memory = machine().memory();
  const FarBuffer body{descriptor.segment, memory.read16(descriptor.advanced(2))};
  memory.write_block(body, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  memory.write16(descriptor, static_cast<uint16_t>(bytes.size()));
}

// The helpers' one TextArg, with room for `bytes`; its room grows, doubling, only when a text needs more.
FarBuffer print_descriptor(size_t bytes) {
  if (bytes > 0xFFFF) throw korvath::Error("a text is at most 65535 bytes in the system's encoding");
  std::optional<SizedBlock>& slot = program().helpers.printed_text;
  if (!slot) slot = SizedBlock{new_descriptor(kFirstPrintRoom), kFirstPrintRoom, true};
  if (bytes > slot->bytes) {
    const auto room = static_cast<uint16_t>(std::clamp<size_t>(2 * slot->bytes, bytes, 0xFFFF));
    machine().memory().write16(slot->address.advanced(2), machine().data().allocate(room).offset);
    slot->bytes = room;
  }
  return slot->address;
}

}  // namespace

FarBuffer reused_text_arg(std::string_view bytes) {
  const FarBuffer descriptor = print_descriptor(bytes.size());
  rewrite(descriptor, bytes);
  return descriptor;
}

TextMeasure measure_text(std::string_view utf8) { return measure(utf8_to_johab(utf8)); }

TextMeasure print_text(int16_t x, int16_t y, ColourWord colour, std::string_view utf8) {
  const JohabText text = utf8_to_johab(utf8);
  TxtPrint(x, y, colour, reused_text_arg(text.bytes));
  return measure(text);
}

TextMeasure print_shadowed(int16_t x, int16_t y, ColourWord colour, ColourWord shadow, std::string_view utf8,
                           int16_t offset) {
  print_text(static_cast<int16_t>(x + offset), static_cast<int16_t>(y + offset), shadow, utf8);
  return print_text(x, y, colour, utf8);
}

TextLabel::TextLabel(uint16_t capacity) : descriptor_(new_descriptor(capacity)), capacity_(capacity) {}

FarBuffer TextLabel::set(std::string_view utf8) { return hold(utf8_to_johab(utf8).bytes); }

FarBuffer TextLabel::set_name(std::string_view name) {
  std::string with_zero(name);
  with_zero.push_back('\0');
  return hold(with_zero);
}

FarBuffer TextLabel::hold(std::string_view bytes) {
  if (bytes.size() > capacity_) {
    throw korvath::Error("a text of " + std::to_string(bytes.size()) + " bytes does not fit a TextLabel of " +
                         std::to_string(capacity_));
  }
  rewrite(descriptor_, bytes);
  return descriptor_;
}

FarBuffer text_arg(std::string_view utf8) { return machine().data().make_text(utf8_to_johab(utf8).bytes); }

FarBuffer name_arg(std::string_view name) { return machine().data().make_name(name); }

}  // namespace lib
