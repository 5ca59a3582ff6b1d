// The system's error codes, said as our messages say them.
#include "support/system_reason.h"

#include <cctype>
#include <cerrno>
#include <cstring>

namespace support {

// Turns system error numbers into the ends of sentences and builds whole "cannot ..." messages
// from them. The overload for filesystem errors takes out the first path and the code and passes
// them to the one for plain numbers, which asks here for the reason. A number without a phrase of
// its own falls back on strerror with its first letter lowered, to read on after the colon.
std::string system_reason(int error) {
  switch (error) {
    case EACCES:
    case EPERM: return "permission denied";
    case ENOENT: return "there is no such file or folder";
    case ENOSPC: return "the disk is full";
    case EDQUOT: return "the disk quota is used up";
    case EFBIG: return "the file would pass the largest size allowed here (ulimit -f)";
    case EROFS: return "the file system is read-only";
    case EISDIR: return "it is a directory";
    case ENOTDIR: return "a part of its path is not a folder";
    case ELOOP: return "its path has too many symbolic links";
    case ENAMETOOLONG: return "its name is too long";
    case EIO: return "the device reported an input/output error";
    case EMFILE:
    case ENFILE: return "too many files are open";
    case ENXIO: return "no device is there";
    case EPIPE: return "the reader at the other end has gone";
    case ETXTBSY: return "it is a program that is running";
    default: break;
  }
  std::string text = std::strerror(error);
  // The cast to unsigned char matters: tolower is undefined for negative values other than EOF,
  // which a plain char can hold.
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

std::string cannot(std::string_view verb, const std::filesystem::path& path, int error) {
  return "cannot " + std::string(verb) + " " + path.string() + ": " + system_reason(error);
}

std::string cannot(std::string_view verb, const std::filesystem::filesystem_error& error) {
  // The exception's own what() text and any second path are left out.
  return cannot(verb, error.path1(), error.code().value());
}

}  // namespace support
