// A tune in the note language: any text is either refused with a lib::TuneError or becomes notes whose
// pitches lie in the seven octaves (or are rests), each sounding no longer than its length, which no
// tempo or dots make negative.
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "helpers/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  lib::Tune tune;
  try {
    tune = lib::parse_tune(text);
  } catch (const lib::TuneError&) {
    return 0;
  }
  fuzzing::check(tune.notes.size() <= size, "more notes than characters");
  for (const lib::Note& note : tune.notes) {
    fuzzing::check(note.hz == 0 || (note.hz > 15 && note.hz < 4200), "a pitch outside the seven octaves");
    fuzzing::check(note.length > 0, "a note of no length");
    fuzzing::check(note.sounding >= 0 && note.sounding <= note.length, "a note sounding longer than it lasts");
  }
  return 0;
}
