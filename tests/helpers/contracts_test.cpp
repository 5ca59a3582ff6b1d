// Every routine of the public area headers has its contract: a comment line just above it.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

const char* const kAreaHeaders[] = {"video/scr.h",     "video/spr.h",     "video/blocks.h",        "text/txt.h",
                                    "services/file.h", "services/pal.h",  "services/screen_file.h", "services/mem.h",
                                    "helpers/helpers.h", "helpers/files.h",   "helpers/palettes.h",
                                    "helpers/pictures.h", "helpers/sprites.h", "helpers/text.h",
                                    "helpers/keys.h",     "helpers/sound.h",   "helpers/timing.h"};

// The routine declarations (a return type, a name, its arguments, a semicolon) with no comment above.
std::vector<std::string> undocumented(const std::string& header, int& routines) {
  std::ifstream in(std::string(KORVATH_SOURCE_DIR) + "/" + header);
  EXPECT_TRUE(in) << header;
  const std::regex declaration(R"(^[A-Za-z][\w:<>]* (\w+)\(.*\);$)");
  std::vector<std::string> missing;
  std::string line, previous;
  while (std::getline(in, line)) {
    std::smatch match;
    if (std::regex_match(line, match, declaration)) {
      ++routines;
      if (previous.rfind("//", 0) != 0) missing.push_back(header + ": " + match[1].str());
    }
    previous = line;
  }
  return missing;
}

TEST(Contracts, EveryPublicRoutineHasItsContractLine) {
  int routines = 0;
  std::vector<std::string> missing;
  for (const char* header : kAreaHeaders) {
    for (const std::string& name : undocumented(header, routines)) missing.push_back(name);
  }
  EXPECT_GE(routines, 60);  // the reader still finds the declarations
  EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

}  // namespace
