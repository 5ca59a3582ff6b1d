
// Handle table and host file transfers.
#include "platform/dos_files.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/byte_moves.h"
#include "platform/dos_errors.h"

namespace pc {

uint16_t dos_error::from_errno(int host_errno) {
  switch (host_errno) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    // A link that cannot be followed or a name too long for the host counts as a path that is not
    // there.
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EBADF:
      return kInvalidHandle;
    default:  // EACCES, EPERM, EROFS, EISDIR, EEXIST, EBUSY, ETXTBSY, EIO and whatever else refuses
      return kAccessDenied;
  }
}

HostFd& HostFd::operator=(HostFd&& other) noexcept {
  // Without this check a self-assignment would close the descriptor it goes on holding. Taking the
  // other's descriptor leaves -1 there, so just one owner closes it.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

HostFd::~HostFd() {
  if (fd_ >= 0) ::close(fd_);
}

HandleTable::HandleTable() {
  slots_[0] = OpenFile{Device::kConsoleInput, Access::kRead};
  slots_[1] = OpenFile{Device::kConsoleOutput, Access::kWrite};
  slots_[2] = OpenFile{Device::kConsoleError, Access::kWrite};
  slots_[3] = OpenFile{Device::kAuxiliary, Access::kReadWrite};
  slots_[4] = OpenFile{Device::kPrinter, Access::kWrite};
}

// The lowest free handle wins: with the five devices in place the first file gets 5, but once
// handle 1 is closed the next file gets 1.
std::optional<uint16_t> HandleTable::free_handle() const {
  for (uint16_t h = 0; h < kSize; ++h) {
    if (!slots_[h]) return h;
  }
  return std::nullopt;
}

OpenFile* HandleTable::get(uint16_t handle) {
  if (handle >= kSize || !slots_[handle]) return nullptr;
  return &*slots_[handle];
}

std::unique_ptr<uint8_t[]> HandleTable::read_ahead_storage() {
  return spare_storage_ ? std::move(spare_storage_) : std::unique_ptr<uint8_t[]>(new uint8_t[kReadAheadBytes]);
}

void HandleTable::install_read_ahead(uint16_t handle, OpenFile file, std::unique_ptr<uint8_t[]> storage,
                                     std::optional<uint32_t> count) {
  if (count) {
    file.ahead = {std::move(storage), *count, 0, generation_};
  } else {
    give_back(std::move(storage));
  }
  install(handle, std::move(file));
}

bool HandleTable::close(uint16_t handle) {
  OpenFile* file = get(handle);
  if (!file) return false;
  // The storage must move out before the reset, which destroys the entry and closes its host
  // descriptor.
  if (file->ahead.storage) spare_storage_ = std::move(file->ahead.storage);
  slots_[handle].reset();
  return true;
}

Transfer HandleTable::read_host(const OpenFile& file, uint32_t position, std::span<uint8_t> out) {
  // At position 0xFFFFFFF0 a request for 100 bytes is cut to 15; at the limit itself it is cut to
  // none, which reads as end of file.
  out = out.first(std::min<size_t>(out.size(), kLargestVisibleFile - position));
  ssize_t got;
  do {
    got = ::pread(file.fd.get(), out.data(), out.size(), static_cast<off_t>(position));
  } while (got < 0 && errno == EINTR);
  if (got < 0) return {0, dos_error::from_errno(errno)};
  // The count has 16 bits, so out must not exceed 65535 bytes.
  return {static_cast<uint16_t>(got), 0};
}

// True when the bytes read ahead hold count bytes from the file pointer on, or the end of the file.
bool HandleTable::holds(const OpenFile& file, size_t count) const {
  const ReadAhead& ahead = file.ahead;
  // The table's generation starts at 1 and goes up, so a block stamped 0 never matches.
  if (ahead.generation != generation_ || file.position < ahead.start) return false;
  const size_t from = file.position - ahead.start;
  if (from > ahead.size) return false;
  // A block that came back short is taken to end the file. With 100 bytes held and the pointer at
  // 90, a request for 20 is held, and read returns 10.
  const bool at_end_of_file = ahead.size < kReadAheadBytes;
  return from + count <= ahead.size || at_end_of_file;
}

Transfer HandleTable::read(OpenFile& file, std::span<uint8_t> out) {
  if (!file.can_read()) return {0, dos_error::kAccessDenied};
  if (file.device != Device::kFile || out.empty()) return {};
  const bool held = holds(file, out.size());
  // A request above 8192 bytes goes straight into the caller's buffer, saving a copy, and leaves
  // the held block as it was.
  if (!held && out.size() > kReadAheadBytes / 2) {
    const Transfer done = read_host(file, file.position, out);
    file.position += done.count;
    return done;
  }
  if (!held) {
    ReadAhead& ahead = file.ahead;
    if (!ahead.storage) ahead.storage = read_ahead_storage();
    const Transfer filled = read_host(file, file.position, {ahead.storage.get(), kReadAheadBytes});
    // A failed read stamps the block 0, so a later read asks the host again.
    ahead.generation = filled.error ? 0 : generation_;
    ahead.size = filled.count;
    ahead.start = file.position;
    if (filled.error) return filled;
  }
  const size_t from = file.position - file.ahead.start;
  const size_t count = std::min<size_t>(out.size(), file.ahead.size - from);
  copy_bytes(out.data(), file.ahead.storage.get() + from, count);
  file.position += static_cast<uint32_t>(count);
  return {static_cast<uint16_t>(count), 0};
}

Transfer HandleTable::write_file(OpenFile& file, std::span<const uint8_t> bytes) {
  if (!file.can_write()) return {0, dos_error::kAccessDenied};
  // Past the limit the subtraction for room would wrap round to a huge number, so nothing is
  // written and the count is 0.
  if (file.position > kLargestFile) return {};
  // One generation serves the whole table, so blocks held by other handles on the same file go
  // stale too.
  forget_read_ahead();
  if (bytes.empty()) {
    if (::ftruncate(file.fd.get(), static_cast<off_t>(file.position)) != 0) return {0, dos_error::from_errno(errno)};
    return {};
  }
  const size_t room = std::min<size_t>(bytes.size(), kLargestFile - file.position);
  size_t done = 0;
  while (done < room) {
    const ssize_t put = ::pwrite(file.fd.get(), bytes.data() + done, room - done,
                                 static_cast<off_t>(file.position + done));
    if (put < 0 && errno == EINTR) continue;
    // A full disk is a short count, not an error; so is a failure after some bytes went out.
    if (put < 0 && (errno == ENOSPC || done > 0)) break;
    if (put < 0) return {0, dos_error::from_errno(errno)};
    // A write that moves nothing without an error would otherwise loop forever.
    if (put == 0) break;
    done += static_cast<size_t>(put);
  }
  file.position += static_cast<uint32_t>(done);
  return {static_cast<uint16_t>(done), 0};
}

}  // namespace pc
