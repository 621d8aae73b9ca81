// The ten numbered channels #0 to #9 that scripts read and write: text files
// (ABRE) and connections (the network commands), behind one set of
// operations that ESCREVE, LE, FECHA and OBSERVA use whatever the channel
// holds.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace morventa {

// A connection attached to a channel. The network commands make these; the
// channel owns it from then on, and destroying it is how the channel closes
// the connection (FECHA, or ABRE over it, or the end of the program).
class ChannelConnection {
 public:
  virtual ~ChannelConnection() = default;
  // Sends the text, followed by CR LF when line_end; false when it failed.
  virtual bool Send(std::string_view text, bool line_end) = 0;
  // One line into line: 0 when one came, 1 when no complete line came (line
  // then keeps whatever did), EFBIG when the line is longer than kMaxTextBytes
  // (line then holds that much of it).
  virtual int ReadLine(std::string& line) = 0;
  // Whether bytes are waiting to be read.
  virtual bool DataAvailable() = 0;
  // Whether ReadLine would answer at once: a whole line is waiting, or the
  // peer has closed. A script that must stay responsive waits on this in
  // steps of its own instead of in ReadLine's time-out.
  virtual bool LineWaiting() = 0;
  // The local or the remote address, dotted; none when the system cannot
  // tell it.
  virtual std::optional<std::string> Address(bool remote) const = 0;
};

// A text file on a channel. The script's text is Windows-1252; on disk it is
// what a Linux user has: lines are read as UTF-8 when they are valid UTF-8
// (as Windows-1252 otherwise) and written as UTF-8, each ending in CR LF.
class TextFile {
 public:
  enum class Mode { kRead, kAppend };

  TextFile() = default;
  ~TextFile();  // flushes what is still buffered
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // 0, or the errno of the failure. Append creates a missing file.
  int Open(const std::string& host_path, Mode mode);
  bool is_open() const { return fd_ >= 0; }
  Mode mode() const { return mode_; }
  // 0 or an errno. Without a line end the text goes to disk at once.
  int Write(std::string_view ansi_text, bool line_end);
  // 0 with a line, 1 at the end of the file (line empty), or an errno;
  // EFBIG for a line longer than kMaxTextBytes (that much of it is read).
  int ReadLine(std::string& ansi_line);
  // Flushes and closes; 0 or the first errno.
  int Close();

 private:
  int Flush();
  int Fill();

  int fd_ = -1;
  Mode mode_ = Mode::kRead;
  std::string out_;
  std::string in_;
  size_t in_pos_ = 0;
  bool started_ = false;
};

struct Channel {
  bool open = false;
  // Set by the commands that attach a connection, cleared by ABRE, and kept
  // by FECHA.
  bool socket = false;
  TextFile file;
  std::unique_ptr<ChannelConnection> connection;
};

class ChannelTable {
 public:
  static constexpr int kCount = 10;

  Channel& at(int n) { return channels_[n]; }
  // The connection of an open socket channel, or null.
  ChannelConnection* Connection(int n) {
    Channel& c = channels_[n];
    return c.open && c.socket ? c.connection.get() : nullptr;
  }
  // Releases whatever the channel holds; 0 or the errno of closing a file.
  int Release(int n);
  // Releases every channel, files' buffered lines written out; 0 or the
  // first errno of closing a file.
  int ReleaseAll();

 private:
  std::array<Channel, kCount> channels_;
};

}  // namespace morventa
