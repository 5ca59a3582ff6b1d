// Whole files on the PC's current drive, read and written through DOS, for a program and for the other
// helpers. Each failure is a korvath::Error that names the file and gives the DOS error code where DOS
// refused; nothing is created by a read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace lib {

// The largest file read_file takes unless told otherwise: 1 MiB, more than the PC's whole memory.
inline constexpr size_t kMostFileBytes = size_t{1} << 20;

// The whole of file `name` (a DOS name on the current drive), opened for reading only, so that a name that
// does not exist is not created. Throws for a name DOS cannot take, a file DOS cannot open or read, and
// a file larger than `most_bytes`.
std::vector<uint8_t> read_file(std::string_view name, size_t most_bytes = kMostFileBytes);
// Creates file `name` empty, cutting an existing file of that name to length 0 (FileOpen never cuts
// one), and returns its handle, open for reading and writing. Throws when DOS refuses the create.
uint16_t create_file(std::string_view name);
// Makes `bytes` the whole of file `name`, created or cut as by create_file. Throws when DOS refuses
// and when the disk is full; what was written by then stays.
void write_file(std::string_view name, std::span<const uint8_t> bytes);

}  // namespace lib
