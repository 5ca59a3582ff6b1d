// Frame starts, scan-out of the shown page, and the beam position behind Input Status 1.
#include "platform/display.h"

#include <array>
#include <cstring>

#include "platform/vga_mode.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace pc {

// Several frames can be due in one call, and each latches the start address the CRTC holds now,
// not the one it held at that frame's time. A change of address therefore belongs to the frames
// started by later calls only if the due frames were caught up before it.
uint64_t Display::catch_up(Nanoseconds now, std::vector<Frame>* pictures) {
  const uint64_t first = next_frame_;
  while (frame_start(next_frame_) <= now) {
    const Nanoseconds start = frame_start(next_frame_);
    const uint16_t start_address = vga_.crtc().start_address();
    if (start_address != latched_start_ || next_frame_ == 0) latched_since_ = start;
    latched_start_ = start_address;
    // Counted before rendering, because render() numbers its picture next_frame_ - 1.
    ++next_frame_;
    if (pictures) render(pictures->emplace_back());
  }
  return next_frame_ - first;
}

uint8_t Display::input_status1(Nanoseconds now) const {
  const Nanoseconds period = frame_start(1);
  // Whole nanoseconds: 14285714 / 449 gives 31816, which leaves 330 ns over at the end of a frame.
  // There line comes out as 449, which still counts as vertical blanking.
  const Nanoseconds line_time = period / kLinesPerFrame;
  const Nanoseconds into_frame = now % period;
  const int64_t line = into_frame / line_time;
  const Nanoseconds into_line = into_frame % line_time;
  const bool vertical_blank = line >= kShownLines;
  const bool horizontal_blank = into_line >= line_time * 4 / 5;  // 640 of 800 dots are shown
  // These lines lie beyond the 400 shown, so bit 0 is set along with bit 3 and the result is 0x09.
  const bool retrace = line >= 412 && line < 414;
  return static_cast<uint8_t>((vertical_blank || horizontal_blank ? 0x01 : 0) | (retrace ? 0x08 : 0));
}

namespace {

// One row of kLineBytes addresses in byte mode without a wrap: the four planes' bytes at each address become
// four pixels side by side.
void interleave_row(const uint8_t* const planes[4], uint16_t address, uint8_t* out) {
  constexpr int kColumns = kLineBytes;
  const uint8_t *p0 = planes[0] + address, *p1 = planes[1] + address, *p2 = planes[2] + address,
                *p3 = planes[3] + address;
#ifdef __SSE2__
  // The loop has no tail: a remainder would make its last pass read and write past the row.
  static_assert(kColumns % 16 == 0);
  for (int column = 0; column < kColumns; column += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p0 + column));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p1 + column));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p2 + column));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p3 + column));
    // Pairing bytes gives a0 b0 a1 b1 and c0 d0 c1 d1; pairing those as 16-bit units below gives
    // a0 b0 c0 d0, the pixel order.
    const __m128i ab_low = _mm_unpacklo_epi8(a, b), ab_high = _mm_unpackhi_epi8(a, b);
    const __m128i cd_low = _mm_unpacklo_epi8(c, d), cd_high = _mm_unpackhi_epi8(c, d);
    __m128i* to = reinterpret_cast<__m128i*>(out + 4 * column);
    _mm_storeu_si128(to + 0, _mm_unpacklo_epi16(ab_low, cd_low));
    _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(ab_low, cd_low));
    _mm_storeu_si128(to + 2, _mm_unpacklo_epi16(ab_high, cd_high));
    _mm_storeu_si128(to + 3, _mm_unpackhi_epi16(ab_high, cd_high));
  }
#else
  for (int column = 0; column < kColumns; ++column) {
    out[4 * column + 0] = p0[column];
    out[4 * column + 1] = p1[column];
    out[4 * column + 2] = p2[column];
    out[4 * column + 3] = p3[column];
  }
#endif
}

}  // namespace

// Only the start address is latched. Planes, palette and mode are read as they stand at the call.
void Display::render(Frame& frame) const {
  frame.number = next_frame_ > 0 ? next_frame_ - 1 : 0;
  frame.time = frame_start(frame.number);
  // Both tables are 256 colours of red, green, blue in turn, a byte each: the levels convert as one flat run.
  static_assert(sizeof(vga_.dac().colours()) == sizeof(frame.palette));
  std::array<uint8_t, sizeof(Frame::palette)> levels;
  std::memcpy(levels.data(), vga_.dac().colours().data(), levels.size());
  for (uint8_t& level : levels) level = dac_to_8bit(level);
  std::memcpy(frame.palette.data(), levels.data(), levels.size());
  frame.graphics = graphics_;
  if (!graphics_) {
    frame.pixels.fill(0);
    // Every pixel is index 0, so this one entry darkens the whole picture.
    frame.palette[0] = {0, 0, 0};  // text mode is not modelled: a dark screen
    return;
  }
  const Crtc& crtc = vga_.crtc();
  const uint8_t* const planes[4] = {vga_.plane(0).data(), vga_.plane(1).data(), vga_.plane(2).data(),
                                    vga_.plane(3).data()};
  uint8_t* out = frame.pixels.data();
  for (int y = 0; y < kScreenHeight; ++y, out += kScreenWidth) {
    const uint16_t row = static_cast<uint16_t>(latched_start_ + y * kLineBytes);
    // A row that would run past the plane's end takes the bytewise path below.
    if (crtc.byte_addressing() && uint32_t{row} + kLineBytes <= Vga::kPlaneSize) {
      interleave_row(planes, row, out);  // the row in one piece
      continue;
    }
    for (int column = 0; column < kLineBytes; ++column) {
      // The address wraps within a row too: row 65530 at column 6 passes 0.
      const uint16_t address = crtc.memory_address(static_cast<uint16_t>(row + column));
      for (int p = 0; p < 4; ++p) out[4 * column + p] = planes[p][address];
    }
  }
}

}  // namespace pc
