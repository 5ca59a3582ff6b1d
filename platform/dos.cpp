// DOS service dispatch, the file services and the find services.
#include "platform/dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>

#include "platform/dos_errors.h"
#include "platform/machine.h"

namespace fs = std::filesystem;

namespace pc {

namespace {

using namespace dos_error;
namespace attr = dos_attribute;

void fail(Registers& regs, uint16_t code) {
  regs.carry = true;
  regs.ax = code;
}

FarBuffer ds_dx(const Registers& regs) { return {regs.ds, regs.dx}; }

// The find record in the transfer area. Bytes 0 to 20 belong to DOS, which keeps there what find next
// needs: 0 drive number, 1-11 the search template, 12 the search attribute, 13-14 the index of the entry
// after the one found, 15-16 the searched directory, 17-20 the listing the search goes through. Then
// what a program reads: 21 attribute, 22-23 time, 24-25 date, 26-29 size, 30-42 the name in 8.3 form
// ended by a zero byte.
struct FindRecord {
  static constexpr size_t kTemplate = 1, kSearchAttribute = 12, kNextIndex = 13, kDirectory = 15, kListing = 17;
  static constexpr size_t kAttribute = 21, kTime = 22, kDate = 24, kSize = 26, kName = 30;
  std::array<uint8_t, Dos::kFindRecordBytes> bytes{};

  void put16(size_t at, uint16_t v) {
    bytes[at] = static_cast<uint8_t>(v & 0xFF);
    bytes[at + 1] = static_cast<uint8_t>(v >> 8);
  }
  void put32(size_t at, uint32_t v) {
    put16(at, static_cast<uint16_t>(v & 0xFFFF));
    put16(at + 2, static_cast<uint16_t>(v >> 16));
  }
  uint16_t get16(size_t at) const { return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8)); }
  uint32_t get32(size_t at) const { return get16(at) | (uint32_t{get16(at + 2)} << 16); }
};

// The index of the entry after the one found is 16 bits wide: an entry past the last it can name
// ends the search, rather than sending it round to the first again.
constexpr size_t kEntriesASearchReaches = std::numeric_limits<uint16_t>::max();

Device device_of(DeviceName name) {
  switch (name) {
    case DeviceName::kConsole:
      return Device::kConsoleOutput;
    case DeviceName::kNull:
      return Device::kNull;
    case DeviceName::kAuxiliary:
      return Device::kAuxiliary;
    case DeviceName::kPrinter:
      break;
  }
  return Device::kPrinter;
}

// Hidden, system and directory entries are found only when the search attribute asks for them; a search
// for the volume label alone finds only the label, and this drive has none.
bool attribute_admits(uint8_t search, uint8_t entry) {
  if (search == attr::kVolumeLabel) return (entry & attr::kVolumeLabel) != 0;
  const uint8_t special = entry & (attr::kHidden | attr::kSystem | attr::kDirectory);
  return (special & ~search) == 0;
}

int host_flags(Access access) {
  switch (access) {
    case Access::kRead:
      return O_RDONLY;
    case Access::kWrite:
      return O_WRONLY;
    case Access::kReadWrite:
      break;
  }
  return O_RDWR;
}

}  // namespace

Dos::Dos(Machine& machine, fs::path drive_c)
    : machine_(machine), drive_(drive_c.empty() ? fs::current_path() : std::move(drive_c)) {}

void Dos::console_output(std::span<const uint8_t> bytes) {
  std::string text;
  for (const uint8_t byte : bytes) {
    if (byte == 0x07) {
      machine_.beep();
    } else {
      text.push_back(static_cast<char>(byte));
    }
  }
  machine_.console_output(text);
}

void Dos::call(Registers& regs) {
  regs.carry = false;
  switch (regs.ah()) {
    case 0x02:  // character output
      console_output(std::array{regs.dl()});
      return;
    case 0x06:  // direct console I/O: DL 0xFF asks for input, anything else is written
      if (regs.dl() == 0xFF) {
        regs.zero = true;  // no character waiting; keys are read through the BIOS
        regs.set_al(0);
      } else {
        console_output(std::array{regs.dl()});
      }
      return;
    case 0x19:  // current drive
      regs.set_al(DosDrive::kDriveNumber - 1);
      return;
    case 0x1A:  // set the transfer area to DS:DX
      dta_ = ds_dx(regs);
      return;
    case 0x2F:  // the transfer area in ES:BX
      regs.es = dta_.segment;
      regs.bx = dta_.offset;
      return;
    case 0x3B: change_directory(regs); return;
    case 0x3C: create(regs); return;
    case 0x3D: open(regs); return;
    case 0x3E: close(regs); return;
    case 0x3F: read(regs); return;
    case 0x40: write(regs); return;
    case 0x42: seek(regs); return;
    case 0x47: get_current_directory(regs); return;
    case 0x4E: find_first(regs); return;
    case 0x4F: find_next(regs); return;
    default:
      fail(regs, kInvalidFunction);
      return;
  }
}

std::optional<std::string> Dos::read_name(FarBuffer address) {
  std::string name;
  for (uint16_t i = 0; i < kLongestName; ++i) {
    const auto c = static_cast<char>(machine_.memory().read8(address.advanced(i)));
    if (c == '\0') return name;
    name.push_back(c);
  }
  return std::nullopt;
}

std::optional<Dos::NamedSlot> Dos::name_and_slot(Registers& regs) {
  const auto refuse = [&](uint16_t code) -> std::optional<NamedSlot> {
    fail(regs, code);
    return std::nullopt;
  };
  const auto name = read_name(ds_dx(regs));
  if (!name) return refuse(kPathNotFound);
  const auto handle = handles_.free_handle();
  if (!handle) return refuse(kTooManyOpenFiles);
  PathTarget target = drive_.locate(*name, current_);
  if (target.error) return refuse(target.error);
  auto wanted = parse_dos_component(target.last, Wildcards::kRefused);
  if (!wanted) return refuse(kPathNotFound);
  return NamedSlot{*handle, std::move(target), std::move(*wanted)};
}

bool Dos::open_device(const NamedSlot& slot, Access access, Registers& regs) {
  const auto device = device_named(slot.name);
  if (!device) return false;
  handles_.install(slot.handle, OpenFile{device_of(*device), access});
  regs.ax = slot.handle;
  return true;
}

// Open: DS:DX the name, AL the open mode (access code in bits 0-2, sharing mode in bits 4-6, which a
// single program cannot conflict with, no-inherit in bit 7). AX the handle.
void Dos::open(Registers& regs) {
  const uint8_t access_code = regs.al() & 0x07;
  if (access_code > 2) return fail(regs, kInvalidAccessCode);
  const auto access = static_cast<Access>(access_code);
  const auto slot = name_and_slot(regs);
  if (!slot || open_device(*slot, access, regs)) return;
  const auto directory = drive_.open_directory(slot->target.directory);
  if (!directory) return fail(regs, kPathNotFound);
  struct stat info {};
  OpenedFile opened = drive_.open_named(*directory, slot->name, host_flags(access), info);
  if (opened.error == ENOENT) return fail(regs, kFileNotFound);
  if (opened.error) return fail(regs, from_errno(opened.error));  // a directory among them: access denied
  // A read-only file opens for reading only, whatever the host would let this process do.
  if ((info.st_mode & S_IWUSR) == 0 && access != Access::kRead) return fail(regs, kAccessDenied);
  handles_.install(slot->handle, OpenFile{Device::kFile, access, std::move(opened.fd)});
  regs.ax = slot->handle;
}

// Create: DS:DX the name, CX the attribute. An existing file is cut to length 0; the handle is open for
// reading and writing even when the attribute makes the file read-only.
void Dos::create(Registers& regs) {
  const uint8_t attribute = regs.cl();
  if (attribute & (attr::kVolumeLabel | attr::kDirectory)) return fail(regs, kAccessDenied);
  const auto slot = name_and_slot(regs);
  if (!slot || open_device(*slot, Access::kReadWrite, regs)) return;
  const auto directory = drive_.open_directory(slot->target.directory);
  if (!directory) return fail(regs, kPathNotFound);
  OpenedFile opened;
  if (const auto entry = drive_.find(*directory, slot->name)) {
    if (entry->is_directory() || (entry->attribute & attr::kReadOnly)) return fail(regs, kAccessDenied);
    struct stat info {};
    opened = drive_.open_file(*directory, *entry, O_RDWR | O_TRUNC, info);
    handles_.forget_read_ahead();
  } else {
    // The host may hold this name as something DOS cannot see (a link out of the drive, a pipe):
    // creating refuses to go through it or to replace it.
    opened = drive_.create_file(*directory, slot->name);
    if (opened.error == ENOENT) return fail(regs, kPathNotFound);
  }
  if (opened.error) return fail(regs, from_errno(opened.error));
  struct stat info {};
  const int fd = opened.fd.get();
  if ((attribute & attr::kReadOnly) && ::fstat(fd, &info) == 0) ::fchmod(fd, info.st_mode & ~0222);
  handles_.install(slot->handle, OpenFile{Device::kFile, Access::kReadWrite, std::move(opened.fd)});
  regs.ax = slot->handle;
}

void Dos::close(Registers& regs) {
  if (!handles_.close(regs.bx)) fail(regs, kInvalidHandle);
}

// Read: BX the handle, CX the count, DS:DX the buffer; AX the count read, 0 at the end of the file.
void Dos::read(Registers& regs) {
  OpenFile* file = handles_.get(regs.bx);
  if (!file) return fail(regs, kInvalidHandle);
  const std::span<uint8_t> bytes = transfer_buffer(regs.cx);
  const Transfer done = handles_.read(*file, bytes);
  if (done.error) return fail(regs, done.error);
  machine_.memory().write_block(ds_dx(regs), bytes.first(done.count));
  regs.ax = done.count;
}

std::span<uint8_t> Dos::transfer_buffer(uint16_t count) {
  if (transfer_.size() < count) transfer_.resize(count);
  return {transfer_.data(), count};
}

void Dos::write_device(const OpenFile& file, std::span<const uint8_t> bytes) {
  if (file.device == Device::kConsoleError) {
    machine_.error_output({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    return;
  }
  if (file.device != Device::kConsoleOutput) return;  // nothing listens on the serial and printer ports
  console_output(bytes);
}

// Write: BX the handle, CX the count, DS:DX the bytes; AX the count written. A count of 0 sets the end
// of the file to the file pointer.
void Dos::write(Registers& regs) {
  OpenFile* file = handles_.get(regs.bx);
  if (!file) return fail(regs, kInvalidHandle);
  if (!file->can_write()) return fail(regs, kAccessDenied);
  const std::span<uint8_t> bytes = transfer_buffer(regs.cx);
  machine_.memory().read_block(ds_dx(regs), bytes);
  if (file->device != Device::kFile) {
    write_device(*file, bytes);
    regs.ax = regs.cx;
    return;
  }
  const Transfer done = handles_.write_file(*file, bytes);
  if (done.error) return fail(regs, done.error);
  regs.ax = done.count;
}

// Seek: BX the handle, AL the origin (0 start, 1 file pointer, 2 end), CX:DX the offset, signed for
// origins 1 and 2. DX:AX the new position. The pointer is a 32-bit number that wraps; a position past
// the end reads nothing.
void Dos::seek(Registers& regs) {
  OpenFile* file = handles_.get(regs.bx);
  if (!file) return fail(regs, kInvalidHandle);
  const uint32_t offset = (uint32_t{regs.cx} << 16) | regs.dx;
  uint32_t position = 0;
  switch (regs.al()) {
    case 0:
      position = offset;
      break;
    case 1:
      position = file->position + offset;
      break;
    case 2: {
      struct stat info {};
      if (file->device == Device::kFile && ::fstat(file->fd.get(), &info) != 0) return fail(regs, from_errno(errno));
      position = visible_size(info) + offset;
      break;
    }
    default:
      return fail(regs, kInvalidFunction);
  }
  if (file->device != Device::kFile) position = 0;
  file->position = position;
  regs.ax = static_cast<uint16_t>(position & 0xFFFF);
  regs.dx = static_cast<uint16_t>(position >> 16);
}

uint16_t Dos::remember_directory(const DosDirectory& directory) {
  const auto known = std::find(searched_.begin(), searched_.end(), directory);
  if (known != searched_.end()) return static_cast<uint16_t>(known - searched_.begin() + 1);
  if (searched_.size() == 0xFFFF) searched_.clear();  // records of searches that old then find nothing more
  searched_.push_back(directory);
  return static_cast<uint16_t>(searched_.size());
}

const Dos::SearchListing* Dos::new_listing(uint16_t directory_id) {
  if (directory_id == 0 || directory_id > searched_.size()) return nullptr;
  auto entries = drive_.search_entries(searched_[directory_id - 1]);
  if (!entries) return nullptr;
  if (listings_.size() == kListingsKept) listings_.pop_front();
  listings_.push_back({++listings_made_, directory_id, std::move(*entries)});
  return &listings_.back();
}

const Dos::SearchListing* Dos::listing_for(uint32_t listing_id, uint16_t directory_id) {
  for (const SearchListing& listing : listings_) {
    if (listing.id == listing_id && listing.directory_id == directory_id) return &listing;
  }
  return new_listing(directory_id);
}

bool Dos::find_from(const SearchListing& listing, const NameTemplate& pattern, uint8_t attribute, uint16_t index) {
  const std::vector<DirEntry>& entries = listing.entries;
  for (size_t i = index; i < entries.size() && i < kEntriesASearchReaches; ++i) {
    const DirEntry& entry = entries[i];
    if (!template_matches(pattern, entry.name) || !attribute_admits(attribute, entry.attribute)) continue;
    FindRecord record;
    record.bytes[0] = DosDrive::kDriveNumber;
    std::copy(pattern.begin(), pattern.end(), record.bytes.begin() + FindRecord::kTemplate);
    record.bytes[FindRecord::kSearchAttribute] = attribute;
    record.put16(FindRecord::kNextIndex, static_cast<uint16_t>(i + 1));
    record.put16(FindRecord::kDirectory, listing.directory_id);
    record.put32(FindRecord::kListing, listing.id);
    record.bytes[FindRecord::kAttribute] = entry.attribute;
    const DosTime modified = dos_time_of(entry.modified);
    record.put16(FindRecord::kTime, modified.time);
    record.put16(FindRecord::kDate, modified.date);
    record.put16(FindRecord::kSize, static_cast<uint16_t>(entry.size & 0xFFFF));
    record.put16(FindRecord::kSize + 2, static_cast<uint16_t>(entry.size >> 16));
    const std::string name = template_text(entry.name);
    std::copy(name.begin(), name.end(), record.bytes.begin() + FindRecord::kName);
    machine_.memory().write_block(dta_, record.bytes);
    return true;
  }
  return false;
}

// Find first: DS:DX the pattern, CX the search attribute. The entry found goes into the transfer area.
void Dos::find_first(Registers& regs) {
  const auto name = read_name(ds_dx(regs));
  if (!name) return fail(regs, kPathNotFound);
  const PathTarget target = drive_.locate(*name, current_);
  if (target.error) return fail(regs, target.error);
  const auto pattern = parse_dos_component(target.last, Wildcards::kAllowed);
  if (!pattern) return fail(regs, kPathNotFound);
  const SearchListing* listing = new_listing(remember_directory(target.directory));
  if (listing && find_from(*listing, *pattern, regs.cl(), 0)) return;
  const bool wild = std::find(pattern->begin(), pattern->end(), '?') != pattern->end();
  fail(regs, wild ? kNoMoreFiles : kFileNotFound);
}

// Find next: goes on from the search that the record in the current transfer area describes.
void Dos::find_next(Registers& regs) {
  FindRecord record;
  machine_.memory().read_block(dta_, record.bytes);
  if (record.bytes[0] != DosDrive::kDriveNumber) return fail(regs, kNoMoreFiles);
  NameTemplate pattern;
  std::copy_n(record.bytes.begin() + FindRecord::kTemplate, pattern.size(), pattern.begin());
  const SearchListing* listing = listing_for(record.get32(FindRecord::kListing), record.get16(FindRecord::kDirectory));
  if (!listing || !find_from(*listing, pattern, record.bytes[FindRecord::kSearchAttribute],
                             record.get16(FindRecord::kNextIndex))) {
    fail(regs, kNoMoreFiles);
  }
}

std::string Dos::current_directory_text() const {
  std::string text;
  for (const DosDirectory::Level& level : current_.levels) {
    if (!text.empty()) text += '\\';
    text += level.name;
  }
  return text;
}

// Get current directory: DL the drive (0 the current one, 3 C:), DS:SI a 64-byte buffer that receives
// the path from the root, without drive and leading backslash, ended by a zero byte.
void Dos::get_current_directory(Registers& regs) {
  if (regs.dl() != 0 && regs.dl() != DosDrive::kDriveNumber) return fail(regs, kInvalidDrive);
  std::string text = current_directory_text();
  text.push_back('\0');
  machine_.memory().write_block({regs.ds, regs.si}, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  regs.ax = 0x0100;  // what DOS leaves in AX on success
}

// Change directory: DS:DX the path. A path whose text would not fit the 64 bytes of service 0x47 is refused.
void Dos::change_directory(Registers& regs) {
  const auto name = read_name(ds_dx(regs));
  if (!name) return fail(regs, kPathNotFound);
  const auto directory = drive_.walk_to_directory(*name, current_);
  if (!directory) return fail(regs, kPathNotFound);
  const DosDirectory previous = current_;
  current_ = *directory;
  if (current_directory_text().size() > 63) {
    current_ = previous;
    return fail(regs, kPathNotFound);
  }
}

}  // namespace pc
