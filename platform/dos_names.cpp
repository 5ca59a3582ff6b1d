// DOS 8.3 name parsing, host name mapping and template matching.
#include "platform/dos_names.h"

#include <algorithm>

namespace pc {

namespace {

// Names become fixed arrays of upper-case characters, so matching and device lookup compare
// positions instead of text. A program's component and a host name both go through
// parse_dos_component, which fills the name and extension parts separately. A host name must first
// pass stricter checks, because parsing alone would quietly shorten or trim it. template_text
// turns the array back into text.
constexpr size_t kNameChars = 8, kExtensionChars = 3;

// The unsigned cast keeps bytes from 0x80 up from comparing as negative, so they are refused. '*'
// and '?' are refused too, so a caller that takes wildcards must test for them first.
bool allowed_in_name(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte <= 0x20 || byte >= 0x7F) return false;
  constexpr std::string_view kRefused = "\"*+,./:;<=>?[\\]|";
  return kRefused.find(c) == std::string_view::npos;
}

std::string_view without_trailing_blanks(std::string_view text) {
  // For empty or all-blank text the search gives npos, and npos + 1 wraps to 0, leaving an empty
  // view.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Fills one part of the template; false when a character is refused.
bool fill_part(std::string_view text, char* part, size_t width, Wildcards wildcards) {
  for (size_t i = 0; i < text.size() && i < width; ++i) {
    const char c = text[i];
    if (c == '*' && wildcards == Wildcards::kAllowed) {
      std::fill(part + i, part + width, '?');
      return true;
    }
    if (c == '?' && wildcards == Wildcards::kAllowed) {
      part[i] = '?';
    } else if (allowed_in_name(c)) {
      part[i] = upper(c);
    } else {
      return false;
    }
  }
  // Characters past the width are dropped, but a refused one among them still refuses the name.
  for (size_t i = width; i < text.size(); ++i) {
    const bool wildcard = (text[i] == '*' || text[i] == '?') && wildcards == Wildcards::kAllowed;
    if (!wildcard && !allowed_in_name(text[i])) return false;
  }
  return true;
}

}  // namespace

std::optional<NameTemplate> parse_dos_component(std::string_view component, Wildcards wildcards) {
  // DOS reads a name into its blank-padded entry form, where blanks at the end are no part of it.
  component = without_trailing_blanks(component);
  const size_t dot = component.find('.');
  const std::string_view name = component.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? std::string_view{} : component.substr(dot + 1);
  // "." and ".." end here, since their name part is empty. "AB." passes and parses the same as
  // "AB".
  if (name.empty() || extension.find('.') != std::string_view::npos) return std::nullopt;
  NameTemplate result;
  // The blanks must go in first, as fill_part writes only the positions it has characters for.
  result.fill(' ');
  if (!fill_part(name, result.data(), kNameChars, wildcards)) return std::nullopt;
  if (!fill_part(extension, result.data() + kNameChars, kExtensionChars, wildcards)) return std::nullopt;
  return result;
}

std::optional<DeviceName> device_named(const NameTemplate& name) {
  struct Reserved {
    std::string_view name;
    DeviceName device;
  };
  static constexpr Reserved kReserved[] = {
      {"CON", DeviceName::kConsole},   {"NUL", DeviceName::kNull},      {"AUX", DeviceName::kAuxiliary},
      {"COM1", DeviceName::kAuxiliary}, {"COM2", DeviceName::kAuxiliary}, {"COM3", DeviceName::kAuxiliary},
      {"COM4", DeviceName::kAuxiliary}, {"PRN", DeviceName::kPrinter},   {"LPT1", DeviceName::kPrinter},
      {"LPT2", DeviceName::kPrinter},   {"LPT3", DeviceName::kPrinter},
  };
  const std::string_view part = without_trailing_blanks({name.data(), kNameChars});
  for (const Reserved& r : kReserved) {
    // The whole trimmed part has to be equal, so COM10 is not taken for COM1.
    if (part == r.name) return r.device;
  }
  return std::nullopt;
}

std::optional<NameTemplate> dos_name_of_host(std::string_view host_name) {
  const size_t dot = host_name.find('.');
  const std::string_view name = host_name.substr(0, dot);
  // Parsing would cut a longer name to 8 characters, and two host files could then share one DOS
  // name.
  if (name.empty() || name.size() > kNameChars) return std::nullopt;
  if (dot != std::string_view::npos) {
    const std::string_view extension = host_name.substr(dot + 1);
    if (extension.empty() || extension.size() > kExtensionChars) return std::nullopt;
  }
  // This refuses trailing blanks, which parsing would drop. Dots pass, so "A.B.C" is left for the
  // parser to refuse.
  if (!std::all_of(host_name.begin(), host_name.end(), [](char c) { return c == '.' || allowed_in_name(c); })) {
    return std::nullopt;
  }
  // A host file under a device's name is out of DOS's reach: the name opens the device.
  const auto parsed = parse_dos_component(host_name, Wildcards::kRefused);
  if (!parsed || device_named(*parsed)) return std::nullopt;
  return parsed;
}

bool template_matches(const NameTemplate& pattern, const NameTemplate& name) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    // A blank in the pattern matches only a blank: "*" parses with a blank extension and so finds
    // only names without one.
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  }
  return true;
}

std::string template_text(const NameTemplate& name) {
  const std::string_view all(name.data(), name.size());
  std::string text(without_trailing_blanks(all.substr(0, kNameChars)));
  const std::string_view extension = without_trailing_blanks(all.substr(kNameChars));
  if (!extension.empty()) {
    text += '.';
    text += extension;
  }
  return text;
}

}  // namespace pc
