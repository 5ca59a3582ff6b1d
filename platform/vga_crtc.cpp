// CRT Controller register writes and the scan-out addressing they select.
#include "platform/vga_crtc.h"

namespace pc {

void Crtc::write(uint8_t value) {
  switch (index_) {
    case kStartAddressHigh:
      start_high_ = value;
      break;
    case kStartAddressLow:
      start_low_ = value;
      break;
    case kUnderlineLocation:
      underline_location_ = value;
      break;
    case kModeControl:
      mode_control_ = value;
      break;
    default:
      break;  // timing registers are fixed at the 70 Hz, 400-line mode
  }
}

uint8_t Crtc::read() const {
  switch (index_) {
    case kStartAddressHigh:
      return start_high_;
    case kStartAddressLow:
      return start_low_;
    case kUnderlineLocation:
      return underline_location_;
    case kModeControl:
      return mode_control_;
    default:
      return 0;
  }
}

void Crtc::reset_for_mode13() {
  start_high_ = 0;
  start_low_ = 0;
  underline_location_ = 0x40;
  mode_control_ = 0xA3;
}

void Crtc::reset_for_text_mode() {
  start_high_ = 0;
  start_low_ = 0;
  underline_location_ = 0x1F;
  mode_control_ = 0xA3;
}

}  // namespace pc
