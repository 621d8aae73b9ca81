// The channel table and the text files on channels.
#include "system/channels.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/file_descriptor.h"
#include "base/text_encoding.h"
#include "base/text_rules.h"

namespace morventa {
namespace {

constexpr size_t kReadChunk = 64 * 1024;
// Lines written with a line end wait here until this much has gathered.
constexpr size_t kWriteBuffer = 4096;
constexpr char kCtrlZ = 26;

}  // namespace

// ---------------------------------------------------------------------------
// TextFile

TextFile::~TextFile() { Close(); }

int TextFile::Open(const std::string& host_path, Mode mode) {
  Close();
  const int flags = mode == Mode::kRead ? O_RDONLY : O_WRONLY | O_APPEND | O_CREAT;
  const int fd = ::open(host_path.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  // Linux opens a directory for reading; a channel cannot read one.
  struct stat st;
  const int error = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  if (error != 0) {
    ::close(fd);
    return error;
  }
  fd_ = fd;
  mode_ = mode;
  out_.clear();
  in_.clear();
  in_pos_ = 0;
  started_ = false;
  return 0;
}

int TextFile::Flush() {
  const int error = WriteAll(fd_, out_) ? 0 : errno;
  // What could not be written is dropped: the status has told the script.
  out_.clear();
  return error;
}

int TextFile::Write(std::string_view ansi_text, bool line_end) {
  if (fd_ < 0) return EBADF;
  if (mode_ != Mode::kAppend) return EBADF;  // what write(2) says of a file opened to read
  out_ += AnsiToUtf8(ansi_text);
  if (line_end) out_ += "\r\n";
  if (!line_end || out_.size() >= kWriteBuffer) return Flush();
  return 0;
}

int TextFile::Fill() {
  in_.resize(kReadChunk);
  ssize_t n;
  do {
    n = ::read(fd_, in_.data(), in_.size());
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    in_.clear();
    in_pos_ = 0;
    return errno;
  }
  in_.resize(static_cast<size_t>(n));
  in_pos_ = 0;
  if (!started_) {
    started_ = true;
    // A byte-order mark is not text a Windows user would have seen.
    if (in_.compare(0, 3, "\xEF\xBB\xBF") == 0) in_pos_ = 3;
  }
  return 0;
}

int TextFile::ReadLine(std::string& ansi_line) {
  ansi_line.clear();
  if (fd_ < 0) return EBADF;
  // Asked again at the end each time: the file may have grown since.
  if (in_pos_ == in_.size()) {
    if (const int error = Fill()) return error;
  }
  // The end of the file, or a Ctrl-Z where a line would begin.
  if (in_pos_ == in_.size() || in_[in_pos_] == kCtrlZ) return 1;
  std::string raw;
  int error = 0;
  for (;;) {
    if (in_pos_ == in_.size()) {
      if ((error = Fill()) != 0 || in_pos_ == in_.size()) break;
    }
    const size_t lf = in_.find('\n', in_pos_);
    const size_t stop = lf == std::string::npos ? in_.size() : lf;
    // A CR is never part of a line: before the LF it ends the line with it,
    // alone it is dropped.
    size_t i = in_pos_;
    for (; i < stop && raw.size() < kMaxTextBytes; ++i) {
      if (in_[i] != '\r') raw += in_[i];
    }
    if (i < stop) {
      in_pos_ = i;
      error = EFBIG;
      break;
    }
    if (lf != std::string::npos) {
      in_pos_ = lf + 1;
      break;
    }
    in_pos_ = in_.size();
  }
  ansi_line = BoundaryToAnsi(raw);
  return error;
}

int TextFile::Close() {
  if (fd_ < 0) return 0;
  int error = mode_ == Mode::kAppend ? Flush() : 0;
  if (::close(fd_) != 0 && error == 0) error = errno;
  fd_ = -1;
  in_.clear();
  in_.shrink_to_fit();
  in_pos_ = 0;
  return error;
}

// ---------------------------------------------------------------------------
// The table

int ChannelTable::ReleaseAll() {
  int first_error = 0;
  for (int n = 0; n < kCount; ++n) {
    const int error = Release(n);
    if (first_error == 0) first_error = error;
  }
  return first_error;
}

int ChannelTable::Release(int n) {
  Channel& c = channels_[n];
  c.connection.reset();
  const int error = c.file.Close();
  c.open = false;
  return error;
}

}  // namespace morventa
