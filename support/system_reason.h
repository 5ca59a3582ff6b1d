// The system's reason for a failed file operation, in the words of our messages: "cannot write shot.png:
// the disk is full". Every program says why in the same way, whichever call failed.
#pragma once
#include <filesystem>
#include <string>
#include <system_error>

namespace support {

// What errno (or a std::error_code's value) says, as the end of a sentence: "permission denied".
std::string system_reason(int error);
inline std::string system_reason(const std::error_code& error) { return system_reason(error.value()); }

// "cannot read ro/a.png: permission denied"; `verb` is what was tried ("read", "write", "list").
std::string cannot(std::string_view verb, const std::filesystem::path& path, int error);

// A std::filesystem failure in the same words, naming its first path.
std::string cannot(std::string_view verb, const std::filesystem::filesystem_error& error);

}  // namespace support
