#include "system/byte_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/file_descriptor.h"

namespace morventa {

bool ByteFile::Append(std::string_view bytes) {
  if (bytes.size() > room()) return false;
  const size_t needed = buffer_.size() + bytes.size();
  if (needed > buffer_.capacity()) {
    // Doubling, as containers grow, but never past the capacity: a plain
    // doubling near the end would take almost twice the memory.
    buffer_.reserve(std::min(kCapacity, std::max(needed, 2 * buffer_.capacity())));
  }
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  return true;
}

void ByteFile::Clear() {
  buffer_.clear();
  buffer_.shrink_to_fit();
}

bool ByteFile::CreateFile(const std::string& host_path) {
  if (fd_ >= 0) return false;
  // O_EXCL: a file already there, of any kind, is refused.
  fd_ = ::open(host_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  return fd_ >= 0;
}

bool ByteFile::WriteOut() {
  if (fd_ < 0 || !WriteAll(fd_, bytes())) return false;
  buffer_.clear();
  return true;
}

bool ByteFile::CloseFile() {
  if (fd_ < 0) return false;
  ::close(fd_);
  fd_ = -1;
  return true;
}

}  // namespace morventa
