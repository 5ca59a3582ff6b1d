// The name of the program the host library runs in, for its messages and its window's default title.
#pragma once
#include <cerrno>
#include <string>

namespace host {

// The name the program was started by, without its folder (as a shell shows it).
inline std::string program_name() { return program_invocation_short_name; }

}  // namespace host
