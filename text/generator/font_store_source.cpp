// The font store's source: the glyph files read and checked, and written as constant arrays in C++.
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "support/input_file.h"
#include "support/output_file.h"
#include "text/generator/font_store_source.h"
#include "text/generator/glyph_file.h"

namespace {

using fontgen::Glyph;
using fontgen::GlyphFileError;
using fontgen::GlyphFileFormat;

// The selection tables.
constexpr std::array<uint8_t, 32> kInitialGlyph = {0,  0,  1,  2,  3,  4,  5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
                                                   15, 16, 17, 18, 19, 0,  0, 0, 0, 0, 0, 0,  0,  0,  0,  0};
// Indexed by the medial's 5-bit field: 0 for upright vowels, 1 and 2 for vowels under the initial,
// 3 and 4 for those that do both. Field 13 (ㅗ) gives 1, field 20 (ㅜ) gives 2.
constexpr std::array<uint8_t, 32> kInitialSetByMedial = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 3, 3,
                                                         0, 0, 3, 1, 2, 4, 4, 4, 0, 0, 2, 1, 3, 0, 0, 0};
// Each entry is 0 or 5, so that added to the 0 to 4 above it spans 0 to 9, the ten entries of
// kInitialSetBase. Field 1, the empty final, and the unassigned field 18 hold 0.
constexpr std::array<uint8_t, 32> kInitialSetByFinal = {0, 0, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,
                                                        5, 5, 0, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 0, 0};
// Byte offsets into the jamo bank. A set of 19 glyphs at 32 bytes takes 608, so set 3 starts at
// 1824 and the ten sets end at 6080, where the medial sets begin.
constexpr std::array<uint16_t, 10> kInitialSetBase = {0, 608, 1216, 1824, 2432, 3040, 3648, 4256, 4864, 5472};
// Glyph numbers count from 1; 0 marks the field values that hold no vowel, among them the fill
// value 2.
constexpr std::array<uint8_t, 32> kMedialGlyph = {0, 0, 0,  1,  2,  3,  4,  5,  0,  0,  6,  7,  8,  9,  10, 11,
                                                  0, 0, 12, 13, 14, 15, 16, 17, 0, 0, 18, 19, 20, 21, 0, 0};
constexpr std::array<uint8_t, 32> kMedialSetByInitial = {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 0, 0,
                                                         0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// The 2 for a present final and the 0 or 1 from the initial add up to 0 to 3, the range of
// kMedialSetBase.
constexpr std::array<uint8_t, 32> kMedialSetByFinal = {0, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
                                                       2, 2, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 0};
// A set is 21 glyphs of 32 bytes, 672 in all; 6080 + 4 * 672 = 8768 is where the final sets start.
constexpr std::array<uint16_t, 4> kMedialSetBase = {6080, 6752, 7424, 8096};
// Field 18 is a gap in the encoding, hence the 0 between glyph 16 at field 17 and glyph 17 at
// field 19.
constexpr std::array<uint8_t, 32> kFinalGlyph = {0,  0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                                 15, 16, 0, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 0, 0};
// Holds byte offsets by medial field, where the other two base tables go by set number. The four
// final sets lie 27 * 32 = 864 bytes apart, from 8768 to 11360; field 4 (ㅐ) takes the third, at
// 10496.
constexpr std::array<uint16_t, 32> kFinalSetBase = {
    8768, 8768, 8768, 8768,  10496, 8768, 10496, 9632, 8768, 8768, 9632, 9632, 9632, 11360, 8768,  10496,
    8768, 8768, 9632, 11360, 11360, 9632, 9632,  9632, 8768, 8768, 11360, 11360, 9632, 9632, 8768, 8768};

// Each table with the name its comment in the generated source gives it, in the order they are stored.
template <typename Table>
struct NamedTable {
  const char* name;
  // A reference, so the array must outlive this object; the tables named below have static
  // storage.
  const Table& entries;
};
template <typename Table>
NamedTable(const char*, const Table&) -> NamedTable<Table>;
// The arrays differ in element type and length, hence a tuple. The generated initializer is
// positional and the names reach only its comments, so this order must match the members of
// FontStore.
const auto kSelectionTables =
    std::make_tuple(NamedTable{"InitialGlyph", kInitialGlyph}, NamedTable{"InitialSetByMedial", kInitialSetByMedial},
                    NamedTable{"InitialSetByFinal", kInitialSetByFinal}, NamedTable{"InitialSetBase", kInitialSetBase},
                    NamedTable{"MedialGlyph", kMedialGlyph}, NamedTable{"MedialSetByInitial", kMedialSetByInitial},
                    NamedTable{"MedialSetByFinal", kMedialSetByFinal}, NamedTable{"MedialSetBase", kMedialSetBase},
                    NamedTable{"FinalGlyph", kFinalGlyph}, NamedTable{"FinalSetBase", kFinalSetBase});

// Entry k names glyph k + 1 of every initial set, so the order must agree with kInitialGlyph: ㄱ is
// entry 0, glyph 1, field 2.
const std::array<const char*, 19> kInitialNames = {"ㄱ", "ㄲ", "ㄴ", "ㄷ", "ㄸ", "ㄹ", "ㅁ", "ㅂ", "ㅃ", "ㅅ",
                                                   "ㅆ", "ㅇ", "ㅈ", "ㅉ", "ㅊ", "ㅋ", "ㅌ", "ㅍ", "ㅎ"};
const std::array<const char*, 21> kMedialNames = {"ㅏ", "ㅐ", "ㅑ", "ㅒ", "ㅓ", "ㅔ", "ㅕ", "ㅖ", "ㅗ", "ㅘ", "ㅙ",
                                                  "ㅚ", "ㅛ", "ㅜ", "ㅝ", "ㅞ", "ㅟ", "ㅠ", "ㅡ", "ㅢ", "ㅣ"};
const std::array<const char*, 27> kFinalNames = {"ㄱ", "ㄲ", "ㄳ", "ㄴ", "ㄵ", "ㄶ", "ㄷ", "ㄹ", "ㄺ",
                                                 "ㄻ", "ㄼ", "ㄽ", "ㄾ", "ㄿ", "ㅀ", "ㅁ", "ㅂ", "ㅄ",
                                                 "ㅅ", "ㅆ", "ㅇ", "ㅈ", "ㅊ", "ㅋ", "ㅌ", "ㅍ", "ㅎ"};

// A glyph file holds at most a few hundred glyphs of 16 rows; anything larger is not one.
constexpr support::InputLimit kGlyphFileLimit{1u << 20, "a glyph file"};

std::string read_file(const std::filesystem::path& path) {
  const std::vector<uint8_t> bytes = support::read_input_file(path, kGlyphFileLimit);
  return {bytes.begin(), bytes.end()};
}

// The string from read_file lives until the parser returns. That is long enough for the parser's
// views, since each Glyph owns its name and bytes.
std::vector<Glyph> read_glyphs(const std::filesystem::path& path, const GlyphFileFormat& format) {
  return fontgen::parse_glyph_file(read_file(path), path.string(), format);
}

// Each header must name its jamo, so that a set file cannot drift out of the order the tables use.
template <size_t N>
void check_names(const std::vector<Glyph>& glyphs, const std::array<const char*, N>& names,
                 const std::filesystem::path& path) {
  // Indexing up to N stays in range because the parser has already required exactly names.size()
  // glyphs.
  for (size_t k = 0; k < N; ++k) {
    if (glyphs[k].name != names[k]) {
      throw GlyphFileError(path.string() + ":" + std::to_string(glyphs[k].line) + ": glyph " +
                           std::to_string(k + 1) + " is '" + glyphs[k].name + "', expected '" + names[k] + "'");
    }
  }
}

void check_latin_names(const std::vector<Glyph>& glyphs, const std::filesystem::path& path) {
  for (const Glyph& glyph : glyphs) {
    // The header parser strips leading spaces and refuses an empty name, so the space glyph has to
    // be spelled out. Codes are already held to 0x20 to 0x7E, so the cast to char keeps their
    // value.
    const std::string expected = glyph.code == 0x20 ? "space" : std::string(1, static_cast<char>(glyph.code));
    if (glyph.name != expected) {
      throw GlyphFileError(path.string() + ":" + std::to_string(glyph.line) + ": glyph " +
                           std::to_string(glyph.code) + " is named '" + glyph.name + "', expected '" + expected +
                           "'");
    }
  }
}

std::vector<uint8_t> concatenate(const std::vector<Glyph>& glyphs) {
  std::vector<uint8_t> bytes;
  for (const Glyph& glyph : glyphs) bytes.insert(bytes.end(), glyph.bytes.begin(), glyph.bytes.end());
  return bytes;
}

// The code point a symbol header names, when the name is one UTF-8 character; 0 otherwise.
char32_t single_code_point(const std::string& name) {
  const auto* s = reinterpret_cast<const unsigned char*>(name.data());
  const size_t n = name.size();
  if (n == 1 && s[0] < 0x80) return s[0];
  if (n == 2 && (s[0] & 0xE0) == 0xC0) return char32_t((s[0] & 0x1F) << 6 | (s[1] & 0x3F));
  // For U+2211, bytes E2 88 91, the parts are 0x2000, 0x200 and 0x11.
  if (n == 3 && (s[0] & 0xF0) == 0xE0) return char32_t((s[0] & 0x0F) << 12 | (s[1] & 0x3F) << 6 | (s[2] & 0x3F));
  // Longer names and four-byte characters end here. Their 0 goes into kSymbolUnicode, where
  // symbol_trail passes over it.
  return 0;
}

template <typename T, size_t N>
void write_table(std::ostream& out, const char* comment, const std::array<T, N>& table) {
  out << "    // " << comment << "\n    {";
  // The cast makes uint8_t entries print as numbers; the stream would write them as characters.
  for (size_t k = 0; k < N; ++k) out << (k % 16 == 0 ? "\n        " : " ") << unsigned(table[k]) << ",";
  out << "\n    },\n";
}

void write_bank(std::ostream& out, const char* comment, const std::vector<Glyph>& glyphs) {
  out << "    // " << comment << "\n    {\n";
  for (const Glyph& glyph : glyphs) {
    out << "        ";
    for (uint8_t byte : glyph.bytes) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X,", byte);
      out << hex;
    }
    // the code last, so that a name such as a backslash cannot end the line
    out << "  // " << glyph.name << " [" << glyph.code << "]\n";
  }
  out << "    },\n";
}

void write_source(std::ostream& out, const std::vector<Glyph>& latin, const std::vector<Glyph>& jamo,
                  const std::vector<Glyph>& symbols) {
  out << "// Generated by font_generator from the glyph files in text/glyphs; edit those, not this.\n"
         "#include \"text/font_store.h\"\n\nnamespace lib {\n\nconst FontStore kFontStore = {\n";
  // The comma fold writes the tables strictly left to right, in tuple order.
  std::apply([&out](const auto&... table) { (write_table(out, table.name, table.entries), ...); }, kSelectionTables);
  // The banks follow the tables in the same positional initializer, so their order is bound to
  // FontStore too.
  write_bank(out, "JamoBank", jamo);
  write_bank(out, "LatinBank", latin);
  write_bank(out, "SymbolBank", symbols);
  out << "};\n\nconst std::array<char32_t, 128> kSymbolUnicode = {";
  for (size_t k = 0; k < symbols.size(); ++k) {
    // The cast is needed because a char32_t does not print as a number, and std::hex would stay
    // set on the stream without the std::dec.
    out << (k % 8 == 0 ? "\n    " : " ") << "0x" << std::hex << uint32_t(single_code_point(symbols[k].name))
        << std::dec << ",";
  }
  out << "\n};\n\n}  // namespace lib\n";
}

}  // namespace

namespace fontgen {

void write_font_store_source(const std::filesystem::path& dir, const std::filesystem::path& out_path) {
  const auto latin_path = dir / "latin.txt";
  // 95 codes from 0x20 end at 0x7E, the last printable ASCII character.
  std::vector<Glyph> latin = read_glyphs(latin_path, {8, 0x20, 95});
  check_latin_names(latin, latin_path);

  std::vector<Glyph> jamo;
  auto add_sets = [&](const char* stem, int sets, const auto& names) {
    for (int s = 0; s < sets; ++s) {
      const auto path = dir / (std::string(stem) + "_" + std::to_string(s) + ".txt");
      // Codes restart at 1 in each set file, matching the 1-based numbers in the glyph tables.
      std::vector<Glyph> set = read_glyphs(path, {16, 1, static_cast<uint32_t>(names.size())});
      check_names(set, names, path);
      jamo.insert(jamo.end(), set.begin(), set.end());
    }
  };
  // The bank offsets rest on this order of calls and on the sets being appended by number:
  // initials fill 0 to 6079, medials 6080 to 8767, finals the rest.
  add_sets("initial", 10, kInitialNames);
  add_sets("medial", 4, kMedialNames);
  add_sets("final", 4, kFinalNames);

  std::vector<Glyph> symbols = read_glyphs(dir / "symbols.txt", {16, 0x80, 128});

  std::ostringstream source;
  write_source(source, latin, jamo, symbols);
  // (10 * 19 + 4 * 21 + 4 * 27) glyphs of 32 bytes make 12224. A mismatch would put the set bases
  // out of step with the bank, and throwing here leaves the output file untouched.
  if (concatenate(jamo).size() != 12224) throw GlyphFileError("the jamo sets do not fill 12224 bytes");
  const std::string text = source.str();
  support::write_output(out_path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace fontgen
