// Our helpers for the PC speaker: a tone of any pitch for as long as wanted, through the timer's
// channel 2 and port 0x61 as programs of the time drove it, and tunes written in the small note language
// such programs used.
//
// The tune language (letters in either case, spaces ignored):
//   C D E F G A B   a note of the current octave; # or + after it sharpens it, - flattens it; a length
//                   and dots may follow (C8, F#4., B-16)
//   N n             note n of the seven octaves, 1 to 84 (1 is the lowest C; 0 is a rest)
//   O n             the octave, 0 to 6 (4 is the one from middle C, with A at 440 Hz); < and > go down
//                   and up one
//   L n             the length of the notes that give none: 1 whole, 2 half, 4 quarter ... up to 64
//   P n, R n        a rest of that length (dots may follow)
//   T n             the tempo, 32 to 255 quarter notes a minute (120 to begin with)
//   MN, ML, MS      each note sounds 7/8 of its length (normal), all of it (legato), or 3/4 (staccato)
//   MF, MB          the tune plays in the foreground (play_tune waits for its end, the default) or in
//                   the background (the program goes on while it plays)
// A dot adds half the length before it; each further dot half of that again.
#pragma once
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "support/error.h"

namespace lib {

class TuneError : public korvath::Error {
 public:
  using korvath::Error::Error;
};

// Sounds a tone until tone_off: channel 2 at the count nearest the pitch, 19 Hz to 20 kHz.
void tone_on(double hz);
// Silences the speaker: port 0x61's gate and data bits off.
void tone_off();
// A tone of that many milliseconds, waited for.
void play_tone(double hz, int milliseconds);

// One note of a tune: a pitch (0 for a rest) sounded for the first part of its length.
struct Note {
  double hz = 0;
  pc::Nanoseconds sounding = 0, length = 0;
};
struct Tune {
  std::vector<Note> notes;
  bool background = false;
};
// Reads a tune. Throws TuneError naming the place and what is wrong there.
Tune parse_tune(std::string_view text);
// Plays a tune after any still playing; in the foreground it returns when the tune has ended.
void play_tune(std::string_view text);
// A tune is still playing (in the background).
bool tune_playing();
// The tune playing stops, and those queued after it are dropped.
void stop_tune();

}  // namespace lib
