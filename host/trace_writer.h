// The event log of a run: one JSON object a line, in the order the events happened.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "support/output_file.h"

namespace host {

// Who sounded the speaker: the program (its bell), or the keyboard refusing a key into a full buffer.
enum class BellSource { kProgram, kKeyboard };

class TraceWriter {
 public:
  // An empty path writes nothing. The trace is an output under the output rule (support/output_file.h):
  // a file is there whole after end(), or not at all; a FIFO gets each line as it happens. Throws
  // support::OutputError when it cannot be written, then or at any line.
  explicit TraceWriter(const std::string& path);
  // A key the program read: {"text":"6"}, or for an extended key its name in the key scripts' spelling,
  // {"key":"Left"}.
  void key(std::string_view text);
  void frame(std::string_view file, int16_t x, int16_t y, uint16_t draw, uint16_t show);
  void bell(BellSource source);
  // A tone the program played on the speaker: its pitch and when it began and ended, in milliseconds of
  // PC time since power-on. (The bell's sound is its bell line.)
  void tone(double hz, int64_t from_nanoseconds, int64_t to_nanoseconds);
  // A program's own event: {"event":NAME} and the whole-number fields given, in their order.
  void event(std::string_view name, std::initializer_list<std::pair<std::string_view, int64_t>> fields = {});
  // The last line; the trace is complete.
  void end(int status);

  // A JSON string literal; control characters and bytes above 0x7F as \u00XX, so a key text of code 0
  // and a scan code stays readable and the line stays valid UTF-8.
  static std::string quote(std::string_view text);

 private:
  static void append_quoted(std::string& out, std::string_view text);
  void line(std::string json);
  std::unique_ptr<support::OutputFile> out_;
  std::string frame_line_;  // kept from frame to frame: a frame's line takes no new storage
};

}  // namespace host
