// Writing trace lines.
#include "host/trace_writer.h"

#include <charconv>
#include <cstdio>
#include <optional>

#include "host/key_script.h"

namespace host {

// Builds each event as one JSON line and hands it to the output file, which exists only when a
// path was given; without it, writes do nothing. Most events pass through line(), while frame()
// fills a reused buffer and repeats the same write and flush itself. end() must come last: it
// commits the file and drops it, so later events are ignored.
TraceWriter::TraceWriter(const std::string& path) {
  if (!path.empty()) out_ = std::make_unique<support::OutputFile>(path);
}

std::string TraceWriter::quote(std::string_view text) {
  std::string out;
  append_quoted(out, text);
  return out;
}

void TraceWriter::append_quoted(std::string& out, std::string_view text) {
  out += '"';
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c >= 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += ch;
    }
  }
  out += '"';
}

void TraceWriter::line(std::string json) {
  if (!out_) return;
  json += '\n';
  out_->write(json);
  // A direct output is flushed per line so that its reader sees each event at once.
  if (out_->direct()) out_->flush();
}

void TraceWriter::key(std::string_view text) {
  // An extended key's text is code 0 and its scan code.
  if (text.size() == 2 && text[0] == '\0') {
    if (const std::optional<std::string_view> name = extended_key_name(static_cast<uint8_t>(text[1]))) {
      line(R"({"event":"key","key":)" + quote(*name) + "}");
      return;
    }
  }
  line(R"({"event":"key","text":)" + quote(text) + "}");
}

// The line a frame, of which a tour writes tens of thousands, built in place.
void TraceWriter::frame(std::string_view file, int16_t x, int16_t y, uint16_t draw, uint16_t show) {
  if (!out_) return;
  std::string& text = frame_line_;
  text.assign(R"({"event":"frame","file":)");
  append_quoted(text, file);
  const auto field = [&text](std::string_view name, int value) {
    text += name;
    // The longest int, -2147483648, takes 11 characters, and to_chars adds no terminator.
    char digits[12];
    text.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
  };
  field(R"(,"x":)", x);
  field(R"(,"y":)", y);
  field(R"(,"draw":)", draw);
  field(R"(,"show":)", show);
  text += "}\n";
  out_->write(text);
  if (out_->direct()) out_->flush();
}

void TraceWriter::bell(BellSource source) {
  line(source == BellSource::kKeyboard ? R"({"event":"bell","source":"keyboard"})" : R"({"event":"bell","source":"program"})");
}

namespace {
// A number with at most the decimals given, without trailing zeros: 440.0 as 440, 0.5 as 0.5.
std::string decimal(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string out = text;
  // Without a point the zeros are significant: 440 printed with no decimals would shrink to 44.
  if (out.find('.') != std::string::npos) {
    out.erase(out.find_last_not_of('0') + 1);
    if (out.back() == '.') out.pop_back();
  }
  return out;
}
}  // namespace

void TraceWriter::tone(double hz, int64_t from_nanoseconds, int64_t to_nanoseconds) {
  // Nanoseconds become milliseconds to the microsecond: 1,500,000 is written as 1.5.
  line(R"({"event":"tone","hz":)" + decimal(hz, 2) + R"(,"from":)" + decimal(static_cast<double>(from_nanoseconds) / 1e6, 3) +
       R"(,"to":)" + decimal(static_cast<double>(to_nanoseconds) / 1e6, 3) + "}");
}

void TraceWriter::event(std::string_view name, std::initializer_list<std::pair<std::string_view, int64_t>> fields) {
  std::string json = R"({"event":)" + quote(name);
  // Values are written as bare numbers, and names are quoted, so they may hold any character.
  for (const auto& [field, value] : fields) json += "," + quote(field) + ":" + std::to_string(value);
  line(json + "}");
}

void TraceWriter::end(int status) {
  line(R"({"event":"end","status":)" + std::to_string(status) + "}");
  // The commit comes after the end line, so the finished file includes it.
  if (out_) out_->commit();
  out_.reset();
}

}  // namespace host
