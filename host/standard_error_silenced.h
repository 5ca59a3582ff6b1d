// Standard error pointed at /dev/null for a while. SDL's audio and video back ends, and the libraries
// under them, write their own complaints straight to the process's standard error (a sound library's
// configuration lines when there is no card, a display server's missing runtime directory); while a
// device is being opened they go nowhere, and one line of ours says what happened.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace host {

class StandardErrorSilenced {
 public:
  StandardErrorSilenced() {
    std::cerr.flush();
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && nowhere >= 0) ::dup2(nowhere, STDERR_FILENO);
    if (nowhere >= 0) ::close(nowhere);
  }
  ~StandardErrorSilenced() {
    std::fflush(stderr);
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  StandardErrorSilenced(const StandardErrorSilenced&) = delete;
  StandardErrorSilenced& operator=(const StandardErrorSilenced&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace host
