// Sprite helpers: a set's frames are checked whole (helpers/frame_file.h) before anything is written,
// then stored in a buffer of known size and handed over with SprSetTable and SprSetData.
#include "helpers/sprites.h"

#include <algorithm>
#include <string>
#include <vector>

#include "helpers/files.h"
#include "runtime/program.h"
#include "support/error.h"
#include "video/spr.h"

namespace lib {

namespace {

constexpr uint32_t kEntryBytes = 8;
constexpr uint32_t kFirstTableSets = 8;

// What the frames are: the name of their file, when they came from one, for the messages.
struct Source {
  std::string file;
  korvath::Error error(const std::string& reason) const {
    return file.empty() ? korvath::Error(reason) : korvath::Error(file, reason);
  }
};

std::string set_words(uint16_t set) { return "sprite set " + std::to_string(set); }

std::optional<SizedBlock>& known_table() {
  Program& p = program();
  std::optional<SizedBlock>& table = p.helpers.sprite_table;
  if (table && table->address != p.spr.table) table.reset();  // the program has handed over another one since
  return table;
}

std::optional<SizedBlock>& known_data(uint16_t set) {
  std::vector<std::optional<SizedBlock>>& all = program().helpers.sprite_data;
  if (all.size() <= set) all.resize(set + 1u);
  std::optional<SizedBlock>& data = all[set];
  if (data && data->address != SprGetData(set)) data.reset();  // SprSetData has pointed the set elsewhere
  return data;
}

pc::FarBuffer far_block(uint32_t bytes, const std::string& what) {
  const auto block = machine().far_heap().allocate_zeroed(bytes);
  if (!block) throw korvath::Error("the far heap has no room for " + what);
  return *block;
}

// A table of the helpers' own, with room for `sets` sets, holding the entries of the one before it.
void make_table(uint32_t sets, const std::optional<SizedBlock>& before) {
  const pc::FarBuffer table = far_block(sets * kEntryBytes, "a sprite table of " + std::to_string(sets) + " sets");
  if (before) {
    std::vector<uint8_t> entries(before->bytes);
    machine().memory().read_block(before->address, entries);
    machine().memory().write_block(table, entries);
  }
  SprSetTable(table);
  program().helpers.sprite_table = SizedBlock{table, sets * kEntryBytes, true};
}

// A table whose entry for `set` the helpers may write: the program's when it told its size, otherwise
// one of the helpers', made or made larger here.
void make_room_for(uint16_t set, const Source& source) {
  std::optional<SizedBlock>& table = known_table();
  if (!table && program().spr.table != SprState{}.table) {
    throw source.error(set_words(set) + " cannot be loaded: the program's sprite table is of a size the helpers "
                       "were not told (hand it over with use_sprite_table)");
  }
  const uint32_t sets = table ? table->bytes / kEntryBytes : 0;
  if (set < sets) return;
  if (table && !table->ours) {
    throw source.error(set_words(set) + " lies outside the program's sprite table of " + std::to_string(sets) +
                       " sets");
  }
  if (set >= kMostSpriteSets) {
    throw source.error(set_words(set) + " lies outside any sprite table, which holds at most " +
                       std::to_string(kMostSpriteSets) + " sets");
  }
  uint32_t grown = std::max(kFirstTableSets, 2 * sets);
  while (grown <= set) grown *= 2;
  make_table(std::min(grown, kMostSpriteSets), table);
}

// The buffer the set's `bytes` go into: the one it has when its size is known and they fit, otherwise
// a new one of the helpers' own.
pc::FarBuffer own_buffer_for(uint16_t set, size_t bytes, const Source& source) {
  std::optional<SizedBlock>& data = known_data(set);
  if (data && bytes <= data->bytes) return data->address;
  if (!data && SprGetData(set) != pc::FarBuffer{}) {
    throw source.error(set_words(set) + " holds a buffer of the program's of a size the helpers were not told "
                       "(load into it with load_sprite_set(set, name, buffer, bytes))");
  }
  if (data && !data->ours) {
    throw source.error("its frames take " + std::to_string(bytes) + " bytes; the program's buffer of " +
                       set_words(set) + " holds " + std::to_string(data->bytes));
  }
  const pc::FarBuffer buffer = far_block(static_cast<uint32_t>(bytes), "the frames of " + set_words(set));
  SprSetData(set, buffer);
  data = SizedBlock{buffer, static_cast<uint32_t>(bytes), true};
  return buffer;
}

std::span<const uint8_t> body_of(std::span<const uint8_t> frame_file) {
  const size_t length = frame_file[2] | frame_file[3] << 8;  // decoding checked that the rest of the length is 0
  return frame_file.subspan(kFramePrefixBytes, length);
}

// The frames of a frame file, refused here when they are not a sprite set's.
uint16_t frame_count(std::span<const uint8_t> frame_file, const Source& source) {
  try {
    return static_cast<uint16_t>(decode_sprite_file(frame_file).frames.size());
  } catch (const FrameFileError& e) {
    throw source.error(std::string("is not a frame file: ") + e.what());
  }
}

uint16_t store_in_own_buffer(uint16_t set, std::span<const uint8_t> frame_file, const Source& source) {
  const uint16_t frames = frame_count(frame_file, source);
  const std::span<const uint8_t> body = body_of(frame_file);
  make_room_for(set, source);
  machine().memory().write_block(own_buffer_for(set, body.size(), source), body);
  return frames;
}

}  // namespace

void use_sprite_table(FarBuffer table, uint16_t sets) {
  if (sets > kMostSpriteSets) {
    throw korvath::Error("a sprite table of " + std::to_string(sets) + " sets would pass the end of its segment; "
                         "one holds at most " + std::to_string(kMostSpriteSets));
  }
  SprSetTable(table);
  program().helpers.sprite_table = SizedBlock{table, sets * kEntryBytes, false};
}

uint16_t load_sprite_set(uint16_t set, std::string_view name) {
  return store_in_own_buffer(set, read_file(name), {std::string(name)});
}

uint16_t load_sprite_set(uint16_t set, std::string_view name, FarBuffer buffer, uint32_t buffer_bytes) {
  const Source source{std::string(name)};
  const std::vector<uint8_t> file = read_file(name);
  const uint16_t frames = frame_count(file, source);
  const std::span<const uint8_t> body = body_of(file);
  if (body.size() > buffer_bytes) {
    throw source.error("its frames take " + std::to_string(body.size()) + " bytes; the buffer given for " +
                       set_words(set) + " holds " + std::to_string(buffer_bytes));
  }
  make_room_for(set, source);
  machine().memory().write_block(buffer, body);
  SprSetData(set, buffer);
  known_data(set) = SizedBlock{buffer, buffer_bytes, false};
  return frames;
}

uint16_t make_sprite_set(uint16_t set, std::span<const FrameImage> frames) {
  std::vector<uint8_t> file;
  try {
    file = encode_sprite_file({.frames = {frames.begin(), frames.end()}});
  } catch (const FrameFileError& e) {
    throw korvath::Error(std::string("the frames cannot make a sprite set: ") + e.what());
  }
  return store_in_own_buffer(set, file, {});
}

}  // namespace lib
