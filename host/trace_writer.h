// The event log of a run: one JSON object a line, in the order the events happened.
#pragma once
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

namespace host {

// Who sounded the speaker: the program (its bell), or the keyboard refusing a key into a full buffer.
enum class BellSource { kProgram, kKeyboard };

class TraceWriter {
 public:
  // An empty path writes nothing. Throws korvath::Error when the file cannot be created, and when a
  // line cannot be written: a trace is whole or the run says it is not.
  explicit TraceWriter(const std::string& path);
  void key(std::string_view text);
  void frame(std::string_view file, int16_t x, int16_t y, uint16_t draw, uint16_t show);
  void bell(BellSource source);
  // A tone the program played on the speaker: its pitch and when it began and ended, in milliseconds of
  // PC time since power-on. (The bell's sound is its bell line.)
  void tone(double hz, int64_t from_nanoseconds, int64_t to_nanoseconds);
  void end(int status);

  // A JSON string literal; control characters and bytes above 0x7F as \u00XX, so a key text of code 0
  // and a scan code stays readable and the line stays valid UTF-8.
  static std::string quote(std::string_view text);

 private:
  void line(const std::string& json);
  std::string path_;
  std::ofstream out_;
};

}  // namespace host
