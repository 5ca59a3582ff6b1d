// Whole files of bytes written through a temporary file.
#include "tools/mcstool/output_file.h"

#include <fstream>

namespace tools {

// Passes the bytes through a temporary file in one write; the stream is closed before the last
// check, so a failure to flush buffered bytes also throws ToolError from inside the callback.
void write_file_atomically(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  replace_file_with(path, [&](const std::filesystem::path& temporary) {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) throw ToolError("cannot create " + temporary.string());
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw ToolError("cannot write " + temporary.string());
  });
}

}  // namespace tools
