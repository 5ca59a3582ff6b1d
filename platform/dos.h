// DOS services (interrupt 0x21) of the modelled PC: the console, and the file services over a host
// directory mounted as drive C: with the handle table, the disk transfer area and the current directory.
#pragma once
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/dos_drive.h"
#include "platform/dos_files.h"
#include "platform/far_buffer.h"
#include "platform/registers.h"

namespace pc {

class Machine;

class Dos {
 public:
  static constexpr uint16_t kPspSegment = 0x0800;
  // Until a program sets its own, the transfer area is the second half of its PSP.
  static constexpr FarBuffer kDefaultDta{kPspSegment, 0x0080};
  static constexpr uint16_t kFindRecordBytes = 43;
  static constexpr uint16_t kLongestName = 128;  // a name DOS takes, its zero byte included

  Dos(Machine& machine, std::filesystem::path drive_c);
  // One service call by register convention; failures set the carry flag with the DOS error code in AX.
  void call(Registers& regs);

 private:
  // Console bytes to the host; the bell sounds the speaker instead.
  void console_output(std::span<const uint8_t> bytes);

  void create(Registers& regs);
  void open(Registers& regs);
  void close(Registers& regs);
  void read(Registers& regs);
  void write(Registers& regs);
  void seek(Registers& regs);
  void find_first(Registers& regs);
  void find_next(Registers& regs);
  void get_current_directory(Registers& regs);
  void change_directory(Registers& regs);

  std::optional<std::string> read_name(FarBuffer address);
  // What open and create both need before they touch the host: a free handle, and the directory and the
  // DOS name that DS:DX names. On failure the error is already in the registers.
  struct NamedSlot {
    uint16_t handle;
    PathTarget target;
    NameTemplate name;
  };
  std::optional<NamedSlot> name_and_slot(Registers& regs);
  // A device's name opens the device, in whatever directory it is named, and no host file; false for
  // any other name.
  bool open_device(const NamedSlot& slot, Access access, Registers& regs);
  void write_device(const OpenFile& file, std::span<const uint8_t> bytes);
  // The bytes of one read or write on their way between PC memory and the host, kept between calls.
  std::span<uint8_t> transfer_buffer(uint16_t count);
  // The entries of a searched directory, read once when its search began: find next goes on from its
  // place in them, so that each call costs the same whatever the directory's size. A search sees the
  // directory as it was when it began.
  struct SearchListing {
    uint32_t id = 0;
    uint16_t directory_id = 0;
    std::vector<DirEntry> entries;
  };
  // The directory read now, kept as the newest listing; nothing when it is not there.
  const SearchListing* new_listing(uint16_t directory_id);
  // The listing a find record names, or the directory read again when that listing is no longer kept.
  const SearchListing* listing_for(uint32_t listing_id, uint16_t directory_id);
  // Looks for the next entry from index on and leaves it in the transfer area; false when none is left.
  bool find_from(const SearchListing& listing, const NameTemplate& pattern, uint8_t attribute, uint16_t index);
  uint16_t remember_directory(const DosDirectory& directory);
  std::string current_directory_text() const;

  Machine& machine_;
  DosDrive drive_;
  DosDirectory current_;
  FarBuffer dta_ = kDefaultDta;
  HandleTable handles_;
  // The directories that searches ran in; a find record names its directory by place in this list
  // (plus 1), so that any number of searches can go on side by side, each in its own transfer area.
  // Each is walked again from the root when the search goes on.
  std::vector<DosDirectory> searched_;
  // The listings of the latest searches; a program that leaves a search unfinished leaves its listing
  // here until newer ones push it out.
  static constexpr size_t kListingsKept = 8;
  std::deque<SearchListing> listings_;
  uint32_t listings_made_ = 0;
  std::vector<uint8_t> transfer_;
};

}  // namespace pc
