// The process's handle table: the five standard devices and the files it opened, each with its access
// code and file pointer, over host file descriptors.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace pc {

enum class Access : uint8_t { kRead = 0, kWrite = 1, kReadWrite = 2 };

// Standard error is the console too, kept apart so that the host can show it on its own error stream.
// The null device takes every write and gives nothing to read.
enum class Device : uint8_t { kFile, kConsoleInput, kConsoleOutput, kConsoleError, kAuxiliary, kPrinter, kNull };

// A host file descriptor, closed with its owner.
class HostFd {
 public:
  HostFd() = default;
  explicit HostFd(int fd) : fd_(fd) {}
  HostFd(HostFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  HostFd& operator=(HostFd&& other) noexcept;
  HostFd(const HostFd&) = delete;
  HostFd& operator=(const HostFd&) = delete;
  ~HostFd();
  int get() const { return fd_; }

 private:
  int fd_ = -1;
};

// Bytes of a file read from the host ahead of the file pointer, so that a program reading a byte at a
// time makes one host read per block. They hold only while no handle has written since they were read.
struct ReadAhead {
  std::unique_ptr<uint8_t[]> storage;  // HandleTable::kReadAheadBytes, taken at the first read, never cleared
  uint32_t size = 0;                   // the bytes held, from start on
  uint32_t start = 0;
  uint64_t generation = 0;  // 0: nothing held
};

struct OpenFile {
  Device device = Device::kFile;
  Access access = Access::kRead;
  HostFd fd;
  uint32_t position = 0;
  ReadAhead ahead;

  bool can_read() const { return access != Access::kWrite; }
  bool can_write() const { return access != Access::kRead; }
};

// A count that the service moved, or the DOS error code.
struct Transfer {
  uint16_t count = 0;
  uint16_t error = 0;
};

class HandleTable {
 public:
  // The size of the table of a default DOS configuration (FILES=20 gives each process 20 handles).
  static constexpr uint16_t kSize = 20;
  // A program's writes end below 2 GiB, as its files did; a write that would pass that is cut short,
  // like one on a full disk.
  static constexpr uint32_t kLargestFile = 0x7FFFFFFF;
  // What the 32-bit file pointer can reach: a larger host file is seen, read and searched as its first
  // 4 GiB - 1 bytes, so that no read carries the pointer round to 0.
  static constexpr uint32_t kLargestVisibleFile = 0xFFFFFFFF;

  HandleTable();

  std::optional<uint16_t> free_handle() const;
  void install(uint16_t handle, OpenFile file) { slots_[handle] = std::move(file); }
  OpenFile* get(uint16_t handle);
  bool close(uint16_t handle);

  // Large enough that a frame file or a palette comes in with one host read.
  static constexpr size_t kReadAheadBytes = 16384;

  // Reads into out at the file pointer and moves it on; device input has nothing to give.
  Transfer read(OpenFile& file, std::span<uint8_t> out);
  // Writes at the file pointer; a file written with no bytes ends (or is extended) there.
  Transfer write_file(OpenFile& file, std::span<const uint8_t> bytes);
  // Whatever was read ahead may be stale: a file was created, cut or written outside this table's reads.
  void forget_read_ahead() { ++generation_; }

 private:
  static Transfer read_host(const OpenFile& file, uint32_t position, std::span<uint8_t> out);
  bool holds(const OpenFile& file, size_t count) const;

  std::array<std::optional<OpenFile>, kSize> slots_;
  uint64_t generation_ = 1;
  // The read-ahead storage of the last file closed, for the next file opened: a program that opens,
  // reads and closes a file a frame takes no new storage each time.
  std::unique_ptr<uint8_t[]> spare_storage_;
};

}  // namespace pc
