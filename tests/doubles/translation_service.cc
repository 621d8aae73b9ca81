#include "tests/doubles/translation_service.h"

#include <chrono>
#include <cstdint>
#include <algorithm>
#include <map>
#include <optional>

namespace morventa::testing {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string PercentDecode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
      i += 2;
    } else if (s[i] == '+') {
      out += ' ';
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string HtmlEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string Response(const std::string& status, const std::string& body, bool keep_alive) {
  return "HTTP/1.1 " + status + "\r\nContent-Type: text/html; charset=UTF-8\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\nConnection: " + (keep_alive ? "keep-alive" : "close") +
         "\r\n\r\n" + body;
}

std::optional<std::string> KnownPhrase(const std::string& sl, const std::string& tl, const std::string& text) {
  static const std::map<std::string, std::string> kKnown = {
      {"en|pt|good morning", "bom dia"},
      {"pt|en|bom dia", "good morning"},
  };
  if (const auto it = kKnown.find(sl + "|" + tl + "|" + text); it != kKnown.end()) return it->second;
  return std::nullopt;
}

}  // namespace

TranslationService::TranslationService(Style style) : style_(style) {
  server_ = std::make_unique<TestServer>([this](ServerPeer& peer) { Serve(peer); },
                                         authority_.Issue({kHost}));
}

// The server's handlers use this object: they end before it goes.
TranslationService::~TranslationService() {
  AnswerAll();
  server_.reset();
}

std::string TranslationService::Ini() const {
  return "[ORBELA]\nCONECTA_EM=" + std::string(kHost) + ":443:127.0.0.1:" + std::to_string(port()) + "\n";
}

std::string TranslationService::RefusingIni() {
  return "[ORBELA]\nCONECTA_EM=" + std::string(kHost) + ":443:127.0.0.1:" + std::to_string(UnusedPort()) + "\n";
}

std::string TranslationService::Translate(const std::string& sl, const std::string& tl, const std::string& text) {
  if (const auto known = KnownPhrase(sl, tl, text)) return *known;
  std::string out = text;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string TranslationService::Labelled(const std::string& sl, const std::string& tl,
                                         const std::string& text) {
  std::string out;
  size_t at = 0;
  for (;;) {
    const size_t cr = text.find('\r', at), marker = text.find("%0D", at);
    const size_t end = std::min(cr, marker);
    const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    // The blank that joins a line to the one before stays outside.
    const size_t words = line.find_first_not_of(' ');
    if (words != std::string::npos) {
      const std::string words_text = line.substr(words);
      out += line.substr(0, words) + "[" + tl + "] " + KnownPhrase(sl, tl, words_text).value_or(words_text);
    } else {
      out += line;
    }
    if (end == std::string::npos) return out;
    const size_t length = end == cr ? 1 : 3;
    out += text.substr(end, length);
    at = end + length;
  }
}

std::string TranslationService::Page(const std::string& translation, Breaks breaks) {
  static const char* const kBreak[] = {"\r", "\n", "\r\n", "<br>", "%0D"};
  std::string text;
  for (char c : HtmlEscape(translation)) {
    if (c == '\r') {
      text += kBreak[static_cast<int>(breaks)];
    } else {
      text += c;
    }
  }
  // The page's own lines, with the marked element in the middle of one.
  return "<!DOCTYPE html>\r\n"
         "<html lang=\"pt-BR\"><head><meta charset=\"UTF-8\"><title>Tradutor</title>\r\n"
         "<style>.result-container{font-size:1.2em}</style></head>\r\n"
         "<body><div class=\"frame\"><div class=\"header\">Tradutor</div>\r\n"
         "<div class=\"translate\"><div class=\"result-container\">" +
         text +
         "</div></div>\r\n"
         "<div class=\"footer\">Termos</div></div></body></html>\r\n";
}

void TranslationService::SetFault(Fault fault) {
  std::lock_guard lock(mutex_);
  fault_ = fault;
}

void TranslationService::SetBreaks(Breaks breaks) {
  std::lock_guard lock(mutex_);
  breaks_ = breaks;
}

void TranslationService::AnswerOnly(size_t n) {
  std::lock_guard lock(mutex_);
  answerable_ = n;
  changed_.notify_all();
}

void TranslationService::AnswerAll() { AnswerOnly(SIZE_MAX); }

std::vector<TranslationService::Request> TranslationService::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

bool TranslationService::WaitForRequests(size_t n, int timeout_ms) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return requests_.size() >= n; });
}

void TranslationService::Serve(ServerPeer& peer) {
  std::vector<std::string> head = peer.ReadHead();
  if (head.empty()) return;
  Request r;
  // "GET /m?... HTTP/1.1"
  const std::string& line = head.front();
  const size_t from = line.find(' ') + 1;
  r.target = line.substr(from, line.rfind(' ') - from);
  r.head.assign(head.begin() + 1, head.end());
  if (const size_t query = r.target.find('?'); query != std::string::npos) {
    const std::string params = r.target.substr(query + 1);
    size_t at = 0;
    while (at <= params.size()) {
      size_t end = params.find('&', at);
      if (end == std::string::npos) end = params.size();
      const std::string pair = params.substr(at, end - at);
      const size_t eq = pair.find('=');
      const std::string key = pair.substr(0, eq);
      const std::string value = eq == std::string::npos ? "" : pair.substr(eq + 1);
      if (key == "sl") r.sl = value;
      if (key == "tl") r.tl = value;
      if (key == "q") r.q = value;
      at = end + 1;
    }
  }
  r.text = PercentDecode(r.q);
  Fault fault;
  Breaks breaks;
  {
    std::unique_lock lock(mutex_);
    const size_t index = requests_.size();
    requests_.push_back(r);
    changed_.notify_all();
    changed_.wait(lock, [&] { return index < answerable_; });
    fault = fault_;
    breaks = breaks_;
  }
  switch (fault) {
    case Fault::kNone:
      peer.Send(Response(
          "200 OK",
          Page(style_ == Style::kLabelled ? Labelled(r.sl, r.tl, r.text) : Translate(r.sl, r.tl, r.text), breaks),
          true));
      // Kept alive, as asked: the client closes when it has its line.
      peer.WaitForClose();
      break;
    case Fault::kErrorPage:
      peer.Send(Response("500 Internal Server Error",
                         "<!DOCTYPE html>\r\n<html><body><p>Erro no servidor.</p></body></html>\r\n", false));
      peer.Close();
      break;
    case Fault::kClose:
      peer.Close();
      break;
    case Fault::kSilent:
      peer.WaitForClose();
      break;
    case Fault::kHalfLine: {
      const std::string page = Response("200 OK", Page(Translate(r.sl, r.tl, r.text)), true);
      peer.Send(page.substr(0, page.find("result-container")));
      peer.WaitForClose();
      break;
    }
  }
}

}  // namespace morventa::testing
