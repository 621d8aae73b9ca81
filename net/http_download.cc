#include "net/http_download.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "base/console_link.h"
#include "base/file_descriptor.h"
#include "base/text_encoding.h"
#include "base/text_rules.h"
#include "net/socket_channel.h"
#include "system/config.h"
#include "system/files.h"

namespace morventa {
namespace {

using Clock = std::chrono::steady_clock;

// Data goes from the connection to the file in pieces of this size; keys are
// looked at and the tick is played between them.
constexpr int kPieceBytes = 4096;
constexpr int kRedirectLimit = 10;
// A server silent this long has gone away without closing.
constexpr auto kSilenceLimit = std::chrono::seconds(30);
constexpr int kWaitStepMs = 100;
// A header line longer than this is not HTTP.
constexpr size_t kLongestHeadLine = 65536;

constexpr uint8_t kEnter = 13;
constexpr uint8_t kEscape = 27;
constexpr uint8_t kBlank = ' ';

// What a read answers besides bytes (above 0) and the peer's close (0).
constexpr int kTimedOut = -10;
constexpr int kStopped = -11;
constexpr int kInvalid = -12;

constexpr const char* kConnectionError = "Erro de conexao";
constexpr const char* kPortError = "Erro na porta TCP/IP";

constexpr int64_t kKiB = 1024;
constexpr int64_t kMiB = kKiB * 1024;
constexpr int64_t kGiB = kMiB * 1024;

// A byte no URL may hold: it would act in a request's line or on the screen.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }

// The value of a "Name: value" line when its name is upper_name in any case.
std::optional<std::string_view> HeaderValue(std::string_view line, std::string_view upper_name) {
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos || !EqualsUpper(TrimView(line.substr(0, colon)), upper_name)) {
    return std::nullopt;
  }
  return TrimView(line.substr(colon + 1));
}

// A whole decimal number of bytes, nothing else.
std::optional<int64_t> ByteCount(std::string_view text) {
  int64_t n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || n < 0) {
    return std::nullopt;
  }
  return n;
}

// "bytes FIRST-LAST/LENGTH" or "bytes */LENGTH": FIRST (or -1 for "*") and
// LENGTH (or -1 for "*").
std::optional<std::pair<int64_t, int64_t>> ContentRange(std::string_view value) {
  if (!StartsWithUpper(value, "BYTES ")) return std::nullopt;
  value = TrimView(value.substr(6));
  const size_t slash = value.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view range = value.substr(0, slash);
  const std::string_view length = value.substr(slash + 1);
  std::optional<int64_t> first = -1, whole = -1;
  if (range != "*") first = ByteCount(range.substr(0, range.find('-')));
  if (length != "*") whole = ByteCount(length);
  if (!first || !whole) return std::nullopt;
  return std::pair{*first, *whole};
}

// Three significant digits in general notation. A figure of 1000 to 1023 of
// a unit keeps its four digits rather than an exponent nobody can listen to.
std::string Figure(double value, std::string_view decimal_point) {
  char text[48];
  std::snprintf(text, sizeof text, "%.3G", value);
  if (std::strchr(text, 'E')) std::snprintf(text, sizeof text, "%.0f", std::strtod(text, nullptr));
  std::string figure = text;
  const size_t point = figure.find('.');
  if (point != std::string::npos) figure.replace(point, 1, decimal_point);
  return figure;
}

std::string PercentFigure(double percent, std::string_view decimal_point) {
  char text[48];
  std::snprintf(text, sizeof text, "%.3G", percent);
  std::string figure = text;
  figure.erase(std::min(figure.find('E'), figure.size()));
  const size_t point = figure.find('.');
  if (point != std::string::npos) figure.replace(point, 1, decimal_point);
  return figure;
}

std::string TotalText(int64_t total) {
  if (total >= kGiB) return DecimalText(total / kGiB) + "GB.";
  if (total >= kMiB) return DecimalText(total / kMiB) + "MB.";
  if (total < kKiB) return DecimalText(total) + "Bytes.";
  return DecimalText(total / kKiB) + "KB.";
}

std::string WrittenText(int64_t size, std::string_view point) {
  const double s = static_cast<double>(size);
  if (size >= kGiB) return Figure(s / kGiB, point) + " GigaBytes gravados.";
  if (size >= kMiB) return Figure(s / kMiB, point) + " MegaBytes gravados.";
  if (size >= kKiB) return Figure(s / kKiB, point) + " KBytes gravados.";
  return Figure(s, point) + " Bytes gravados.";
}

// The file being written. It is opened at the first bytes of the body, so
// that an answer that brings none (an error page's status, a connection
// lost) leaves a file already there as it was.
class Destination {
 public:
  explicit Destination(const std::string& host_path) : path_(host_path) {}

  // anew: the body is the whole file; otherwise it goes on from offset.
  void Expect(bool anew, int64_t offset) {
    fd_.reset();
    anew_ = anew;
    offset_ = anew ? 0 : offset;
    written_ = 0;
  }
  bool opened() const { return fd_.ok(); }

  bool Write(std::string_view bytes) {
    if (!fd_.ok() && !Open()) return false;
    if (!WriteAll(fd_.get(), bytes)) return false;
    written_ += static_cast<int64_t>(bytes.size());
    return true;
  }
  // A complete body that brought no bytes is an empty file.
  bool Finish() { return fd_.ok() || Open(); }

  int64_t Size() const {
    if (fd_.ok()) return offset_ + written_;
    struct stat st;
    return stat(path_.c_str(), &st) == 0 ? st.st_size : 0;
  }

 private:
  bool Open() {
    fd_ = FileDescriptor(open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (anew_ ? O_TRUNC : 0), 0666));
    if (fd_.ok() && lseek(fd_.get(), offset_, SEEK_SET) == offset_) return true;
    fd_.reset();
    return false;
  }

  std::string path_;
  FileDescriptor fd_;
  bool anew_ = true;
  int64_t offset_ = 0;
  int64_t written_ = 0;
};

// An answer's status line and the headers that matter here.
struct AnswerHead {
  int status = 0;
  std::optional<std::string> location;
  std::optional<std::string> content_type;
  std::optional<std::string> content_length;
  std::optional<std::string> content_range;
  std::optional<std::string> transfer_encoding;
};

// The headers read, by their names in capitals.
struct HeaderField {
  std::string_view upper_name;
  std::optional<std::string> AnswerHead::*value;
};
constexpr HeaderField kHeaderFields[] = {
    {"LOCATION", &AnswerHead::location},
    {"CONTENT-TYPE", &AnswerHead::content_type},
    {"CONTENT-LENGTH", &AnswerHead::content_length},
    {"CONTENT-RANGE", &AnswerHead::content_range},
    {"TRANSFER-ENCODING", &AnswerHead::transfer_encoding},
};

enum class BodyKind {
  kLength,   // as long as Content-Length says
  kStream,   // a sound without a length: until the server closes
  kChunked,  // in chunks, up to the last one
  kText,     // the text request's answer: lines until the server closes
};

class HttpDownload {
 public:
  HttpDownload(ConsoleLink& console, DownloadVoice& voice, const DownloadRequest& request,
               const DownloadConnector& connect)
      : console_(console),
        voice_(voice),
        connect_(connect),
        request_(request),
        destination_(request.host_path),
        ticks_(request.ticks) {}

  bool Run();

 private:
  bool OpenConnection(const UrlParts& parts);
  bool SendHead(const std::string& head);
  // Above 0 the bytes read, 0 the server closed, or kTimedOut, kStopped.
  int Read(char* out, int size);
  // 1 a line, 0 the server closed before one, or kTimedOut, kStopped, kInvalid.
  int ReadLine(std::string& line);
  int ReadHead(AnswerHead& head);
  bool Answer(const AnswerHead& head, bool resuming, int64_t offset, const std::string& url);
  bool TextRequest(const std::string& url);
  bool Transfer(BodyKind kind, int64_t length);
  int ReadBody(BodyKind kind, char* out, int size);
  int ReadChunk(char* out, int size);
  bool WriteBody(BodyKind kind, std::string_view bytes);
  bool FinishText(bool complete);
  // Failure, said with the message for what the read answered.
  bool Failed(int read);

  // Keys between pieces and during waits; true when the user stops.
  bool TakeKeys();
  void ActOnKey(uint8_t key);
  bool AskToStop();
  void Report();

  ConsoleLink& console_;
  DownloadVoice& voice_;
  const DownloadConnector& connect_;
  const DownloadRequest& request_;
  std::unique_ptr<SocketConnection> connection_;
  Destination destination_;
  bool ticks_;
  // Enter and the blank pressed before the body came wait for its first
  // bytes: only then is there anything to report.
  bool body_started_ = false;
  std::string early_keys_;
  bool has_length_ = false;
  int64_t total_ = 0;
  // Chunked bodies: bytes left in the chunk under way.
  int64_t chunk_left_ = 0;
  bool chunk_data_read_ = false;
  bool last_chunk_ = false;
  // Text bodies: a CR that may come before a LF, and whether a line is under way.
  bool held_cr_ = false;
  bool line_open_ = false;
};

bool HttpDownload::Run() {
  std::string url = request_.url;
  for (int redirects = 0;; ++redirects) {
    const auto parts = SplitUrl(url);
    if (!parts) {
      // Shown as text: its control characters, which make it invalid, as blanks.
      std::string shown = url;
      std::replace_if(shown.begin(), shown.end(), IsControl, ' ');
      voice_.WriteLineSpoken(Ansi("Endereço inválido: ") + shown);
      return false;
    }
    if (!OpenConnection(*parts)) return false;
    struct stat st;
    const bool resuming = stat(request_.host_path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    const int64_t offset = resuming ? st.st_size : 0;
    std::string head = "GET " + parts->path + " HTTP/1.1\r\n" +
                       "User-Agent: " + request_.user_agent + "\r\n" +
                       "Accept: */*\r\n"
                       "Accept-Encoding: identity\r\n"
                       "Host: " + parts->host + "\r\n" +
                       "Connection: Close\r\n";
    if (resuming) head += "Range: bytes=" + DecimalText(offset) + "-\r\n";
    if (!request_.cookie.empty()) head += "Cookie: " + request_.cookie + "\r\n";
    head += "\r\n";
    if (!SendHead(head)) return false;
    AnswerHead answer;
    const int read = ReadHead(answer);
    if (read <= 0) return Failed(read);
    if (answer.status / 100 == 3 && answer.location) {
      if (redirects == kRedirectLimit) {
        voice_.WriteLineSpoken("Erro http: redirecionamentos demais.");
        return false;
      }
      url = ResolveLocation(url, *answer.location);
      connection_.reset();
      continue;
    }
    if (Answer(answer, resuming, offset, url)) return true;
    connection_.reset();
    return false;
  }
}

bool HttpDownload::OpenConnection(const UrlParts& parts) {
  connection_.reset();
  const auto port = ToInteger(parts.port_text);
  if (!port || *port < 1 || *port > 65535) {
    voice_.WriteLineSpoken(kPortError);
    return false;
  }
  std::string reason;
  connection_ = connect_(parts, static_cast<uint16_t>(*port), &reason);
  if (connection_) return true;
  voice_.WriteLineSpoken(kConnectionError);
  // Why a secure connection failed: a certificate the user can choose to accept.
  if (!reason.empty()) voice_.WriteLineSpoken(reason);
  return false;
}

bool HttpDownload::SendHead(const std::string& head) {
  if (connection_->Send(head, false)) return true;
  voice_.WriteLineSpoken(kConnectionError);
  return false;
}

int HttpDownload::Read(char* out, int size) {
  Clock::time_point since = Clock::now();
  for (;;) {
    const int got = connection_->ReadSome(out, size, kWaitStepMs);
    if (got != SocketConnection::kNothingYet) return std::max(got, 0);
    if (console_.KeyPending()) {
      if (TakeKeys()) return kStopped;
      // The time the user took is not the server's silence.
      since = Clock::now();
    }
    if (Clock::now() - since >= kSilenceLimit) return kTimedOut;
  }
}

int HttpDownload::ReadLine(std::string& line) {
  line.clear();
  for (;;) {
    char c;
    const int got = Read(&c, 1);
    if (got < 0) return got;
    if (got == 0) {
      if (line.empty()) return 0;
      break;
    }
    if (c == '\n') break;
    if (line.size() >= kLongestHeadLine) return kInvalid;
    line += c;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return 1;
}

int HttpDownload::ReadHead(AnswerHead& head) {
  std::string line;
  int read = ReadLine(line);
  if (read <= 0) return read == 0 ? kInvalid : read;
  // The status is the three characters after the first blank.
  const size_t blank = line.find(' ');
  const auto status = blank == std::string::npos || line.size() < blank + 4
                          ? std::nullopt
                          : ToInteger(std::string_view(line).substr(blank + 1, 3));
  if (!status || *status < 100) return kInvalid;
  head.status = *status;
  for (;;) {
    read = ReadLine(line);
    // A server that closes after its headers has said all it will.
    if (read == 0 || (read == 1 && line.empty())) return 1;
    if (read < 0) return read;
    for (const HeaderField& field : kHeaderFields) {
      if (const auto value = HeaderValue(line, field.upper_name)) head.*field.value = std::string(*value);
    }
  }
}

bool HttpDownload::Failed(int read) {
  if (read == kTimedOut) {
    voice_.WriteLineSpoken(Ansi("O servidor não respondeu em 30 segundos."));
  } else if (read == kInvalid || read == 0) {
    voice_.WriteLineSpoken(Ansi("Resposta inválida do servidor."));
  }
  // A stop has been said already.
  return false;
}

bool HttpDownload::Answer(const AnswerHead& head, bool resuming, int64_t offset, const std::string& url) {
  const auto range = head.content_range ? ContentRange(*head.content_range) : std::nullopt;
  switch (head.status) {
    case 200:
      destination_.Expect(true, 0);
      offset = 0;
      break;
    case 206:
      // The rest must begin where the file ends, or the joined file is wrong.
      if (!resuming || (range && range->first != offset)) return Failed(kInvalid);
      voice_.WriteLineSpoken("Retomando download");
      destination_.Expect(false, offset);
      break;
    case 400:
      voice_.WriteLineSpoken(Ansi("Erro http400:Requisição http não foi bem formulada."));
      return false;
    case 404:
      voice_.WriteLineSpoken(Ansi("Erro http404: Página não encontrada."));
      return false;
    case 416:
      // Nothing is left after the end of a file that is complete.
      if (resuming && range && range->second == offset) {
        voice_.WriteLineSpoken(Ansi("O arquivo já está completo."));
        return true;
      }
      [[fallthrough]];
    default:
      voice_.WriteLineSpoken("Erro http " + DecimalText(head.status));
      return false;
  }
  std::optional<int64_t> length;
  if (head.content_length) {
    length = ByteCount(*head.content_length);
    if (!length) return Failed(kInvalid);
  }
  const bool chunked =
      head.transfer_encoding && UpperText(*head.transfer_encoding).find("CHUNKED") != std::string::npos;
  has_length_ = length.has_value() && !chunked;
  total_ = length.value_or(0) + offset;
  if (chunked) return Transfer(BodyKind::kChunked, 0);
  if (length) return Transfer(BodyKind::kLength, *length);
  if (StartsWithUpper(head.content_type.value_or(""), "AUDIO")) return Transfer(BodyKind::kStream, 0);
  // Neither a length nor a sound: the page is asked for again as text.
  connection_.reset();
  return TextRequest(url);
}

bool HttpDownload::TextRequest(const std::string& url) {
  const auto parts = SplitUrl(url);
  if (!parts || !OpenConnection(*parts)) return false;
  std::string head = "GET " + parts->path + " HTTP/1.1\r\n" +
                     "Host: " + parts->host + "\r\n" +
                     "User-Agent: " + request_.user_agent + "\r\n" +
                     "Connection: close\r\n"
                     "Accept-Language: pt-br\r\n"
                     "UA-CPU: x86\r\n";
  if (!request_.cookie.empty()) head += "Cookie: " + request_.cookie + "\r\n";
  head += "\r\n";
  if (!SendHead(head)) return false;
  // The status line and the headers are passed over.
  std::string line;
  for (;;) {
    const int read = ReadLine(line);
    if (read <= 0) return Failed(read == 0 ? kInvalid : read);
    if (line.empty()) break;
  }
  destination_.Expect(true, 0);
  has_length_ = false;
  return Transfer(BodyKind::kText, 0);
}

bool HttpDownload::Transfer(BodyKind kind, int64_t length) {
  int64_t remaining = length;
  char piece[kPieceBytes];
  // Above 0 while the body goes on; otherwise what ended it.
  int end = 1;
  for (;;) {
    const int count = kind == BodyKind::kLength ? static_cast<int>(std::min<int64_t>(remaining, kPieceBytes))
                                                : kPieceBytes;
    if (count == 0) break;
    int filled = 0;
    while (filled < count && end > 0) {
      const int got = ReadBody(kind, piece + filled, count - filled);
      if (got > 0) filled += got;
      else end = got;
    }
    // What came is kept, however the body ends.
    if (filled > 0 && !WriteBody(kind, std::string_view(piece, filled))) {
      voice_.WriteLineSpoken((destination_.opened() ? "Erro na escrita de arquivo " : "Erro na abertura do arquivo ") +
                             request_.destination);
      return false;
    }
    if (kind == BodyKind::kLength) remaining -= filled;
    if (end <= 0) break;
    if (ticks_) voice_.PlayClick();
    if (!body_started_) {
      body_started_ = true;
      for (const char key : std::exchange(early_keys_, std::string())) ActOnKey(static_cast<uint8_t>(key));
    }
    if (console_.KeyPending() && TakeKeys()) {
      end = kStopped;
      break;
    }
  }
  bool complete = false;
  switch (kind) {
    case BodyKind::kLength:
      // One byte short still counts as the whole file.
      complete = end >= 0 && remaining <= 1;
      break;
    case BodyKind::kStream:
      // A stream has no end of its own: the user's stop is one.
      complete = end == 0 || end == kStopped;
      break;
    case BodyKind::kChunked:
      complete = last_chunk_;
      break;
    case BodyKind::kText:
      complete = end == 0;
      break;
  }
  connection_.reset();
  if (kind == BodyKind::kText && !FinishText(complete)) {
    voice_.WriteLineSpoken("Erro na escrita de arquivo " + request_.destination);
    return false;
  }
  if (!complete) {
    if (end == kTimedOut || end == kInvalid) Failed(end);
    return false;
  }
  if (!destination_.Finish()) {
    voice_.WriteLineSpoken("Erro na abertura do arquivo " + request_.destination);
    return false;
  }
  return true;
}

int HttpDownload::ReadBody(BodyKind kind, char* out, int size) {
  return kind == BodyKind::kChunked ? ReadChunk(out, size) : Read(out, size);
}

int HttpDownload::ReadChunk(char* out, int size) {
  if (chunk_left_ == 0) {
    if (last_chunk_) return 0;
    std::string line;
    // The line end after the data of the chunk before.
    if (chunk_data_read_) {
      const int read = ReadLine(line);
      if (read <= 0) return read;
      if (!line.empty()) return kInvalid;
    }
    const int read = ReadLine(line);
    if (read <= 0) return read;
    const std::string_view digits = TrimView(std::string_view(line).substr(0, line.find(';')));
    int64_t n = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n, 16);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || n < 0) {
      return kInvalid;
    }
    if (n == 0) {
      // Trailer lines, if any, up to the empty line.
      for (;;) {
        const int trailer = ReadLine(line);
        if (trailer < 0) return trailer;
        if (trailer == 0 || line.empty()) break;
      }
      last_chunk_ = true;
      return 0;
    }
    chunk_left_ = n;
    chunk_data_read_ = true;
  }
  const int got = Read(out, static_cast<int>(std::min<int64_t>(size, chunk_left_)));
  if (got > 0) chunk_left_ -= got;
  return got;
}

bool HttpDownload::WriteBody(BodyKind kind, std::string_view bytes) {
  if (kind != BodyKind::kText) return destination_.Write(bytes);
  // Every line ends in CR LF: a LF alone gets its CR.
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 8 + 2);
  for (const char c : bytes) {
    if (held_cr_) {
      held_cr_ = false;
      if (c == '\n') {
        text += "\r\n";
        line_open_ = false;
        continue;
      }
      text += '\r';
    }
    if (c == '\r') {
      held_cr_ = true;
      line_open_ = true;
    } else if (c == '\n') {
      text += "\r\n";
      line_open_ = false;
    } else {
      text += c;
      line_open_ = true;
    }
  }
  return destination_.Write(text);
}

bool HttpDownload::FinishText(bool complete) {
  std::string tail;
  if (complete) {
    // The last line is ended, and an empty line closes the text as a copy
    // line by line always did.
    if (line_open_) tail += "\r\n";
    tail += "\r\n";
  } else if (held_cr_) {
    tail += '\r';
  }
  return tail.empty() || destination_.Write(tail);
}

bool HttpDownload::TakeKeys() {
  while (console_.KeyPending()) {
    const uint8_t key = console_.TakeKey();
    if (key == kEscape) {
      if (AskToStop()) return true;
    } else if (key == 0) {
      // A function or cursor key: its code byte goes with it.
      if (console_.KeyPending()) console_.TakeKey();
    } else if (!body_started_) {
      if (early_keys_.size() < 8) early_keys_ += static_cast<char>(key);
    } else {
      ActOnKey(key);
    }
  }
  return false;
}

void HttpDownload::ActOnKey(uint8_t key) {
  if (key == kEnter) {
    Report();
  } else if (key == kBlank) {
    ticks_ = !ticks_;
  }
}

bool HttpDownload::AskToStop() {
  voice_.WriteLineSpoken("Deseja parar o download?");
  const uint8_t answer = voice_.ReadKeySpoken();
  // A function or cursor key is no answer; its code byte goes with it.
  if (answer == 0 && console_.KeyPending()) console_.TakeKey();
  console_.ConsoleOutput(std::string(1, static_cast<char>(answer)) + "\r\n");
  if (answer != 'S' && answer != 's') return false;
  voice_.WriteLineSpoken("O download foi interrompido.");
  return true;
}

void HttpDownload::Report() {
  const DownloadProgress progress{has_length_, destination_.Size(), total_};
  for (const std::string& piece : ProgressReport(progress, UserDecimalPoint(), request_.destination)) {
    voice_.SpeakText(piece);
  }
}

}  // namespace

bool Download(ConsoleLink& console, DownloadVoice& voice, const Config& config, NetworkSettings& settings,
              const DownloadRequest& request) {
  return Download(console, voice, request,
                  [&](const UrlParts& parts, uint16_t port, std::string* reason) {
                    return Connect(console, config, settings, parts.host, port, parts.tls, reason);
                  });
}

bool Download(ConsoleLink& console, DownloadVoice& voice, const DownloadRequest& request,
              const DownloadConnector& connect) {
  return HttpDownload(console, voice, request, connect).Run();
}

std::optional<UrlParts> SplitUrl(std::string_view url) {
  if (std::any_of(url.begin(), url.end(), IsControl)) return std::nullopt;
  UrlParts parts;
  parts.tls = StartsWithUpper(url, "HTTPS");
  const size_t scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return std::nullopt;
  std::string_view rest = url.substr(scheme_end + 3, 999);
  const size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  parts.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
  // Only the host part names a port: a colon in the path is the path's.
  const size_t colon = authority.find(':');
  parts.port_text = colon == std::string_view::npos ? (parts.tls ? "443" : "80")
                                                    : std::string(authority.substr(colon + 1));
  parts.host = std::string(authority.substr(0, colon));
  if (parts.host.empty()) return std::nullopt;
  return parts;
}

std::string ResolveLocation(std::string_view current_url, std::string_view location) {
  location = TrimView(location);
  const size_t scheme_end = location.find("://");
  if (scheme_end != std::string_view::npos &&
      std::all_of(location.begin(), location.begin() + scheme_end,
                  [](char c) { return IsAsciiLetter(static_cast<unsigned char>(c)); }) &&
      scheme_end > 0) {
    return std::string(location);
  }
  const size_t current_scheme_end = current_url.find("://");
  const std::string_view scheme = current_url.substr(0, current_scheme_end);
  if (location.starts_with("//")) return std::string(scheme) + ":" + std::string(location);
  const size_t path_start = current_url.find('/', current_scheme_end + 3);
  const std::string_view origin = current_url.substr(0, path_start);
  if (location.starts_with("/")) return std::string(origin) + std::string(location);
  std::string_view path = path_start == std::string_view::npos ? "/" : current_url.substr(path_start);
  path = path.substr(0, path.find_first_of("?#"));
  if (location.starts_with("?")) return std::string(origin) + std::string(path) + std::string(location);
  return std::string(origin) + std::string(path.substr(0, path.rfind('/') + 1)) + std::string(location);
}

std::vector<std::string> ProgressReport(const DownloadProgress& progress, std::string_view decimal_point,
                                        std::string_view destination) {
  std::vector<std::string> pieces;
  if (!progress.has_length) {
    pieces.push_back(DecimalText(progress.size) + " bytes escritos em disco.");
  } else {
    const double percent =
        progress.total > 0 ? static_cast<double>(progress.size) / static_cast<double>(progress.total) * 100 : 100;
    pieces.push_back("Recebidos: " + PercentFigure(percent, decimal_point) + "% de " + TotalText(progress.total));
  }
  pieces.push_back(WrittenText(progress.size, decimal_point));
  pieces.push_back("Arquivo: " + std::string(destination));
  return pieces;
}

}  // namespace morventa
