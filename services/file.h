// The DOS file services as the library's flat routines: each hands back what its DOS service returns,
// a handle, count or position on success and the DOS error code on failure, untranslated.
#pragma once
#include <cstdint>
#include <optional>

#include "platform/far_buffer.h"

namespace lib {

uint16_t FileOpen(pc::FarBuffer name, uint16_t mode);  // name: the address of a TextArg descriptor
void FileClose(uint16_t handle);
uint16_t FileRead(uint16_t handle, pc::FarBuffer buffer, uint32_t count);
uint16_t FileWrite(uint16_t handle, pc::FarBuffer buffer, uint32_t count);
uint32_t FileSeek(uint16_t handle, uint32_t offset);
uint32_t FileSeekRel(uint16_t handle, int32_t offset);
uint16_t FileFindFirst(pc::FarBuffer pattern, uint16_t attribute);
uint16_t FileFindNext();
void FileSetDta(pc::FarBuffer area);
uint32_t FileGetDta();
void FileFoundName(pc::FarBuffer text);
uint16_t FileFoundAttr();
uint16_t FileGetDir(uint16_t drive, pc::FarBuffer buffer);
uint16_t FileGetDrive();

// Not a routine of the system's interface: FileOpen's result together with whether it is a handle,
// for a caller that must not use an error code as a handle. FileOpen returns .value of it.
struct FileOpenResult {
  uint16_t value;
  bool opened;
};
FileOpenResult file_open_result(pc::FarBuffer name, uint16_t mode);

// Where DOS is to read a name TextArg from: its bytes, when they hold the zero byte that ends the name.
// Without one, DOS would read on past the TextArg, so there is nothing to hand it.
std::optional<pc::FarBuffer> dos_name_address(pc::FarBuffer name);

// The code a name without its zero byte gets, in place of a DOS call: as if DOS found no such path.
inline constexpr uint16_t kNameWithoutZero = 3;

}  // namespace lib
