// screen: raw screen files and PCX pictures shown through the library's own loaders, and raw
// screen files written by its saver.
#include "tools/mcstool/commands.h"
#include "tools/mcstool/output_file.h"

namespace tools {

void command_screen(const path& input, const path&) {
  throw ToolError("screen files cannot be converted yet (" + input.string() + "): the library's screen file loaders are not built in");
}

}  // namespace tools
