// The font store's source, generated at build time from the glyph files.
#pragma once
#include <filesystem>

namespace fontgen {

// Reads the glyph files in `glyph_dir`, checks every set against the tables, and writes the font store's
// constant arrays as the C++ source `out`. Throws GlyphFileError naming the file and line at fault.
void write_font_store_source(const std::filesystem::path& glyph_dir, const std::filesystem::path& out);

}  // namespace fontgen
