// Tones through the timer and port 0x61, and the note language read into the speaker's queue.
#include "helpers/sound.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>

#include "platform/speaker.h"
#include "platform/timer.h"
#include "runtime/program.h"

namespace lib {

// The pitch is clamped before the division, so zero or a negative value cannot upset it, and the
// lowest pitch, 19 Hz, still gives a count that fits 16 bits. For 440 Hz the count is 2712, or
// 0x0A98, sent as 0x98 and then 0x0A.
void tone_on(double hz) {
  pc::Machine& m = machine();
  const double count = std::clamp(std::round(static_cast<double>(pc::Timer::kInputHz) / std::clamp(hz, 19.0, 20'000.0)), 1.0, 65535.0);
  const auto divisor = static_cast<uint16_t>(count);
  m.out8(pc::ports::kTimerControl, 0xB6);  // channel 2, low then high byte, square wave
  m.out8(pc::ports::kTimerChannel2, static_cast<uint8_t>(divisor & 0xFF));
  m.out8(pc::ports::kTimerChannel2, static_cast<uint8_t>(divisor >> 8));
  // Gate and data bits go on last, once the new divisor is in place; the port is read first so
  // that its other bits stay as they were.
  m.out8(pc::ports::kSystemControlB, m.in8(pc::ports::kSystemControlB) | 0x03);
}

void tone_off() {
  pc::Machine& m = machine();
  m.out8(pc::ports::kSystemControlB, m.in8(pc::ports::kSystemControlB) & ~0x03);
}

void play_tone(double hz, int milliseconds) {
  tone_on(hz);
  pc::Machine& m = machine();
  // A negative duration counts as 0, and the multiplication is done in Nanoseconds, not in int, so
  // long durations do not overflow.
  m.wait_until(m.clock().now() + std::max(0, milliseconds) * pc::Nanoseconds{1'000'000});
  tone_off();
}

namespace {

constexpr pc::Nanoseconds kMinute = 60'000'000'000;
constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C

// Equal temperament from A of octave 4 at 440 Hz; semitone 0 is C.
double pitch(int octave, int semitone) { return 440.0 * std::pow(2.0, octave - 4 + (semitone - 9) / 12.0); }

// Reads the text in one pass: at_ moves forward through it while octave, default length, tempo and
// articulation hold until a later command changes them. read() moves the tune out, so a reader
// serves for one call.
class TuneReader {
 public:
  explicit TuneReader(std::string_view text) : text_(text) {}

  Tune read() {
    for (skip_spaces(); at_ < text_.size(); skip_spaces()) command();
    return std::move(tune_);
  }

 private:
  // Reports at_ counted from 1; callers first set at_ back to where the faulty command or number
  // began, so that the message points there.
  [[noreturn]] void fail(const std::string& what) const {
    throw TuneError("in the tune at character " + std::to_string(at_ + 1) + ": " + what);
  }
  void skip_spaces() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  // Does not check for the end of the text; the caller must know that a character is left.
  char next() { return static_cast<char>(std::toupper(static_cast<unsigned char>(text_[at_++]))); }
  bool peek(char c) const { return at_ < text_.size() && std::toupper(static_cast<unsigned char>(text_[at_])) == c; }

  std::optional<int> number() {
    skip_spaces();
    number_at_ = at_;
    if (at_ >= text_.size() || !std::isdigit(static_cast<unsigned char>(text_[at_]))) return std::nullopt;
    int value = 0;
    while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
      // The cap keeps a long run of digits from overflowing int, and 100,000 still lies outside
      // every range the callers accept.
      value = std::min(value * 10 + (text_[at_++] - '0'), 100'000);
    }
    return value;
  }
  int number_in(const char* what, int low, int high) {
    const auto value = number();
    if (!value || *value < low || *value > high) {
      at_ = number_at_;
      fail(std::string(what) + " takes a number from " + std::to_string(low) + " to " + std::to_string(high));
    }
    return *value;
  }

  // A length (1 to 64) if one is written, and the dots after it.
  pc::Nanoseconds length() {
    const auto written = number();
    if (written && (*written < 1 || *written > 64)) {
      at_ = number_at_;
      fail("a length is 1 to 64");
    }
    // Tempo counts quarter notes, hence the 4. At tempo 120 a whole note is 2 s and a quarter 500
    // ms; one dot makes that 750 ms, a second 875 ms.
    const pc::Nanoseconds whole = 4 * kMinute / tempo_;
    pc::Nanoseconds part = whole / written.value_or(default_length_), total = part;
    while (peek('.')) {
      ++at_;
      part /= 2;
      total += part;
    }
    return total;
  }

  void note(double hz) {
    const pc::Nanoseconds span = length();
    // Multiplying before dividing keeps the precision: 500 ms at 7 eighths sounds for 437.5 ms,
    // and silence fills the rest of the span.
    tune_.notes.push_back({hz, span * sounding_eighths_ / 8, span});
  }

  void command() {
    const size_t start = at_;
    const char c = next();
    if (c >= 'A' && c <= 'G') {
      int semitone = kSemitone[c - 'A'];
      if (peek('#') || peek('+')) ++semitone, ++at_;
      else if (peek('-')) --semitone, ++at_;
      // A flattened C (-1) becomes semitone 11 of the octave below, and a sharpened B (12) becomes
      // semitone 0 of the octave above.
      note(pitch(octave_ + (semitone < 0 ? -1 : semitone > 11 ? 1 : 0), (semitone + 12) % 12));
      return;
    }
    switch (c) {
      case 'N': {
        const int n = number_in("N", 0, 84);
        const pc::Nanoseconds span = 4 * kMinute / tempo_ / default_length_;
        // Note 1 is semitone 0 of octave 0; note 58 gives 57, so octave 4 and semitone 9, which is
        // 440 Hz.
        tune_.notes.push_back({n == 0 ? 0 : pitch((n - 1) / 12, (n - 1) % 12), n == 0 ? 0 : span * sounding_eighths_ / 8, span});
        return;
      }
      case 'O': octave_ = number_in("O", 0, 6); return;
      // Steps past either end stay at octave 0 or 6, whereas O with a number outside that range is
      // an error.
      case '<': octave_ = std::max(0, octave_ - 1); return;
      case '>': octave_ = std::min(6, octave_ + 1); return;
      case 'L': {
        default_length_ = number_in("L", 1, 64);
        return;
      }
      case 'P':
      case 'R': {
        const pc::Nanoseconds span = length();
        tune_.notes.push_back({0, 0, span});
        return;
      }
      case 'T': tempo_ = number_in("T", 32, 255); return;
      case 'M': {
        if (at_ >= text_.size()) fail("M is MN, ML, MS, MF or MB");
        switch (next()) {
          case 'N': sounding_eighths_ = 7; return;
          case 'L': sounding_eighths_ = 8; return;
          case 'S': sounding_eighths_ = 6; return;
          // Foreground or background belongs to the whole tune, so the last MF or MB in the text
          // decides; N, L and S affect only the notes after them.
          case 'F': tune_.background = false; return;
          case 'B': tune_.background = true; return;
          default: at_ = start; fail("M is MN, ML, MS, MF or MB");
        }
      }
      default:
        at_ = start;
        fail(std::string("'") + text_[start] + "' is not a note or a command of the tune language");
    }
  }

  std::string_view text_;
  size_t at_ = 0;
  size_t number_at_ = 0;  // where the last number began, for what is said of it
  Tune tune_;
  int octave_ = 4, default_length_ = 4, tempo_ = 120, sounding_eighths_ = 7;
};

}  // namespace

Tune parse_tune(std::string_view text) { return TuneReader(text).read(); }

void play_tune(std::string_view text) {
  // The whole text is parsed before anything is queued, so a faulty tune throws without sounding a
  // note.
  const Tune tune = parse_tune(text);
  std::vector<pc::SpeakerNote> notes;
  for (const Note& note : tune.notes) notes.push_back({note.hz, note.sounding, note.length});
  pc::Machine& m = machine();
  m.queue_notes(notes);
  if (!tune.background) m.wait_until(m.notes_end());
}

bool tune_playing() {
  pc::Machine& m = machine();
  return m.notes_end() > m.clock().now();
}

void stop_tune() { machine().clear_notes(); }

}  // namespace lib
