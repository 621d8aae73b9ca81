// TRAZDAREDE's download: one URL over HTTP or HTTPS into a file, resuming a
// file that is already partly there, following redirects, clicking while
// data comes, telling the progress on Enter and stopping on Escape. It holds
// its own connection, not a channel's, and runs on the interpreter's thread,
// every wait answering keys and giving up after 30 seconds of silence.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morventa {

class Config;
class ConsoleLink;
class SocketConnection;
struct NetworkSettings;
struct UrlParts;

// What a download says and plays: the speaking console's part, which the
// network layer does not know.
class DownloadVoice {
 public:
  virtual ~DownloadVoice() = default;
  virtual void WriteLineSpoken(std::string_view ansi_text) = 0;
  // Spoken, not written.
  virtual void SpeakText(std::string_view ansi_text) = 0;
  virtual void PlayClick() = 0;
  // Takes a key and says it.
  virtual uint8_t ReadKeySpoken() = 0;
};

struct DownloadRequest {
  std::string url;          // Windows-1252, as the script gave it
  std::string destination;  // the file's name as the script gave it
  std::string host_path;    // the same name as the system wants it
  bool ticks = false;
  std::string user_agent;
  std::string cookie;
};

// Runs the whole download; true when the file is complete (or, for a sound
// stream without a length, when it ended or the user stopped it).
bool Download(ConsoleLink& console, DownloadVoice& voice, const Config& config,
              NetworkSettings& settings, const DownloadRequest& request);

// Where each of a download's requests goes: a connection to the URL's host
// at the port, or null when none could be made (with why, when there is a
// reason to tell, in *reason). The download above connects over the
// network; a reader of answers that come from elsewhere hands its own.
using DownloadConnector =
    std::function<std::unique_ptr<SocketConnection>(const UrlParts& parts, uint16_t port, std::string* reason)>;
bool Download(ConsoleLink& console, DownloadVoice& voice, const DownloadRequest& request,
              const DownloadConnector& connect);

// Where a URL leads: https or http, the host, the port's text ("80" or
// "443" when the URL names none) and the path with its query ("/" at least).
struct UrlParts {
  bool tls = false;
  std::string host;
  std::string port_text;
  std::string path;
};
// None when the URL has no "://" or no host, or holds a control character
// (which would cut the request it goes into).
std::optional<UrlParts> SplitUrl(std::string_view url);

// The URL a Location value leads to from the current URL: an absolute URL
// as it is, "//host/path" with the current scheme, "/path" on the current
// host, anything else beside the current path's last part.
std::string ResolveLocation(std::string_view current_url, std::string_view location);

// How far a download has come, as the Enter report needs it.
struct DownloadProgress {
  bool has_length = false;  // false: a stream, or an answer without a length
  int64_t size = 0;         // bytes in the destination now
  int64_t total = 0;        // the whole file: what was there plus what is announced
};
// The report's pieces, each said on its own, the destination's name last;
// numbers with the given decimal point.
std::vector<std::string> ProgressReport(const DownloadProgress& progress,
                                        std::string_view decimal_point,
                                        std::string_view destination);

}  // namespace morventa
