// A FIFO made in a test's folder and read on a thread of its own while a program writes to it: the test
// holds a write end itself, so the reading goes on (and no open blocks) until finish() lets go of it,
// whether the program opened the FIFO or not. What came through is copied into a file beside it.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

class FifoReader {
 public:
  FifoReader(std::filesystem::path fifo, std::filesystem::path copy) : fifo_(std::move(fifo)), copy_(std::move(copy)) {
    std::filesystem::remove(fifo_);
    std::filesystem::remove(copy_);
    if (::mkfifo(fifo_.c_str(), 0600) != 0) return;
    const int in = ::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    hold_ = ::open(fifo_.c_str(), O_WRONLY | O_CLOEXEC);
    ::fcntl(in, F_SETFL, 0);  // blocking reads from here on
    reader_ = std::thread([in, copy = copy_] {
      std::ofstream out(copy, std::ios::binary);
      char buffer[4096];
      for (ssize_t n; (n = ::read(in, buffer, sizeof buffer)) > 0;) out.write(buffer, n).flush();
      ::close(in);
    });
  }
  ~FifoReader() { finish(); }
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;

  bool made() const { return reader_.joinable() || finished_; }
  // Ends the reading once every writer has gone, and returns all that came through.
  std::string finish() {
    if (hold_ >= 0) ::close(hold_);
    hold_ = -1;
    if (reader_.joinable()) {
      reader_.join();
      finished_ = true;
    }
    std::ifstream in(copy_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  std::filesystem::path fifo_, copy_;
  int hold_ = -1;
  bool finished_ = false;
  std::thread reader_;
};
