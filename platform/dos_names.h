// DOS 8.3 names: a name as the eleven blank-padded characters of a directory entry, parsed from what a
// program passes, derived from a host name, and matched against a search template with '?' in it.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

// Eight characters of name and three of extension, upper case, padded with blanks.
using NameTemplate = std::array<char, 11>;

enum class Wildcards { kRefused, kAllowed };

// One component of a name a program passed: upper-cased, trailing blanks ignored, a name part over 8
// characters or an extension over 3 cut short as DOS cuts them, '*' widened to '?' up to the end of its
// part. Nothing for a component DOS would refuse (an empty name part, a second dot, a character no DOS
// name may hold).
std::optional<NameTemplate> parse_dos_component(std::string_view component, Wildcards wildcards);

// The devices DOS finds under a reserved name in every directory, whatever the extension.
enum class DeviceName { kConsole, kNull, kAuxiliary, kPrinter };
// CON, NUL, AUX and COM1 to COM4, PRN and LPT1 to LPT3; nothing for any other name.
std::optional<DeviceName> device_named(const NameTemplate& name);

// The DOS name of a host name, when the host name already is a valid 8.3 name in either case and no
// device's; any other host name has no DOS name.
std::optional<NameTemplate> dos_name_of_host(std::string_view host_name);

// '?' in the pattern matches any character, the padding blanks included, as DOS matches.
bool template_matches(const NameTemplate& pattern, const NameTemplate& name);

// "AB.C" for the template "AB      C  "; no dot when the extension is blank.
std::string template_text(const NameTemplate& name);

}  // namespace pc
