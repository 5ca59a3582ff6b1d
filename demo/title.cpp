// The title screen: four credit lines, each over its own drop shadow.
#include "demo/demo.h"
#include "text/txt.h"

namespace demo {

void Demo::ShowTitle() {
  struct Line {
    std::string_view text;
    int16_t y;
  };
  static constexpr Line kLines[] = {{"KORVATH 2 for IBM PC Demo", 8},
                                    {"Programmed by Vantrel", 20},
                                    {"Graphics by Vantrel & Quillom", 32},
                                    {"Special Thanks to Tesvarra Club", 44}};
  for (const Line& line : kLines) {
    lib::TxtPrint(10, static_cast<int16_t>(line.y + 2), 2, constant_text(line.text));
    lib::TxtPrint(8, line.y, 3, constant_text(line.text));
  }
}

}  // namespace demo
