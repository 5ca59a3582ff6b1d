// Everything a program of its own calls on the modelled PC: the system's routines by area (Scr, Spr,
// Txt, Pal, File, Mem), their named kinds, the running program, and our helpers around them.
#pragma once

#include "helpers/helpers.h"
#include "runtime/kinds.h"
#include "runtime/program.h"
#include "services/file.h"
#include "services/mem.h"
#include "services/pal.h"
#include "services/screen_file.h"
#include "text/txt.h"
#include "text/utf8_to_johab.h"
#include "video/blocks.h"
#include "video/scr.h"
#include "video/spr.h"
