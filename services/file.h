// The DOS file services as the library's flat routines: each hands back what its DOS service returns,
// a handle, count or position on success and the DOS error code on failure, untranslated.
// Names and patterns are TextArgs whose bytes end with a zero byte; none of these routines waits or
// touches a VGA register.
#pragma once
#include <cstdint>
#include <optional>

#include "runtime/kinds.h"

namespace lib {

// Opens file `name` with access `mode` (0 read, 1 write, 2 both); when that fails, creates it empty.
// Returns the handle, or the create's error code (3, 4, 5) with nothing to tell it from a handle.
DosResult FileOpen(FarBuffer name, uint16_t mode);
// Closes `handle`; reports nothing.
void FileClose(uint16_t handle);
// Reads up to the low 16 bits of `count` bytes into `buffer`; returns the bytes read (0 at the end of the
// file) or the error code (5, 6).
DosResult FileRead(uint16_t handle, FarBuffer buffer, uint32_t count);
// Writes the low 16 bits of `count` bytes from `buffer`; returns the bytes written (short: the disk is
// full) or the error code (5, 6).
DosResult FileWrite(uint16_t handle, FarBuffer buffer, uint32_t count);
// Moves the file pointer to `offset` from the start; returns the new position, or the error code in
// the low 16 bits.
uint32_t FileSeek(uint16_t handle, uint32_t offset);
// Moves the file pointer by signed `offset` from where it is; returns as FileSeek.
uint32_t FileSeekRel(uint16_t handle, int32_t offset);
// Finds the first entry matching `pattern` with `attribute`, into the current transfer area; returns 0,
// or 2, 3 or 18 when nothing matches.
DosResult FileFindFirst(FarBuffer pattern, uint16_t attribute);
// Finds the next entry of the last FileFindFirst into the current transfer area; returns 0, or 18 at the end.
DosResult FileFindNext();
// Makes `area` (43 bytes at least) the transfer area the find routines fill; reports nothing.
void FileSetDta(FarBuffer area);
// Returns the address of the current transfer area.
FarAddress FileGetDta();
// Blanks TextArg `text` to its length, then copies the found entry's name into it, cut to that length.
void FileFoundName(FarBuffer text);
// Returns the attribute byte of the found entry.
uint16_t FileFoundAttr();
// Writes drive `drive`'s current directory (0 current, 1 A, 3 C), without drive or leading backslash and
// ending with a zero byte, to the 64-byte `buffer`; returns the register DOS left (15: no such drive).
DosResult FileGetDir(uint16_t drive, FarBuffer buffer);
// Returns the current drive, 0 for A (2 for C).
uint16_t FileGetDrive();

// Ours, not a routine of the system's interface: FileOpen's result together with whether it is a
// handle, for a caller that must not use an error code as a handle. FileOpen returns .value of it.
struct FileOpenResult {
  uint16_t value;
  bool opened;
};
// FileOpen(name, mode), with opened false where its result is an error code and no handle.
FileOpenResult file_open_result(FarBuffer name, uint16_t mode);

// Ours: where DOS is to read a name TextArg from: its bytes, when they hold the zero byte that ends the
// name. Without one, DOS would read on past the TextArg, so there is nothing to hand it.
std::optional<FarBuffer> dos_name_address(FarBuffer name);

// The code a name without its zero byte gets, in place of a DOS call: as if DOS found no such path.
inline constexpr uint16_t kNameWithoutZero = 3;

}  // namespace lib
