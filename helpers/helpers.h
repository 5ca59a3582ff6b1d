// Our helpers around the system's routines, for programs of their own: none of them is a routine of the
// system's interface, and each is built on the routines. They work on the current program, like the
// routines, check what they are given, and report a failure by throwing korvath::Error (the file, the
// DOS error code, the reason in words) with nothing changed.
#pragma once
#include <cstdint>
#include <string>

#include "helpers/files.h"
#include "helpers/keys.h"
#include "helpers/palettes.h"
#include "helpers/pictures.h"
#include "helpers/sound.h"
#include "helpers/sprites.h"
#include "helpers/text.h"
#include "helpers/timing.h"
#include "platform/host_seam.h"
#include "support/error.h"

namespace lib {

// One key from the keyboard's type-ahead buffer without waiting: empty when there is none, the
// character it types, or a zero byte and the scan code for a key without a character ("\0K" is Left).
// An empty keyboard is a wait: the host may end the program there (pc::ProgramTerminated).
std::string read_key();

// Lets `frames` displayed frames begin (70 a second) and returns: the pause between two pictures, paced
// to the display. A wait: the host may end the program there (pc::ProgramTerminated).
void wait_frames(uint32_t frames);

// The picture the program last showed: lets the display start its next frame, so that a page flipped
// into view just now is on screen, and returns that frame. PC time moves on by up to one frame.
pc::Frame shown_picture();

}  // namespace lib
