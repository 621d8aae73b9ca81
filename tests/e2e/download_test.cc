// TRAZDAREDE against web servers of ours on 127.0.0.1, plain and TLS: what
// it asks for, what it makes of every kind of answer, what it keeps of a
// file when an answer goes wrong, and what the user hears and can do while
// the data comes.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/doubles/test_servers.h"
#include "tests/support/plain_session.h"
#include "tests/support/run_program.h"

namespace morventa::testing {
namespace {

// Every byte value, in an order that repeats only after a long while.
std::string Bytes(size_t n, uint32_t seed = 7) {
  std::string bytes(n, '\0');
  for (auto& b : bytes) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<char>(seed >> 16);
  }
  return bytes;
}

std::string Reply(const std::string& status, const std::vector<std::string>& headers,
                  const std::string& body = "") {
  std::string reply = "HTTP/1.1 " + status + "\r\n";
  for (const auto& h : headers) reply += h + "\r\n";
  return reply + "\r\n" + body;
}

std::string Length(size_t n) { return "Content-Length: " + std::to_string(n); }

// Holds a server's answer back until the test lets it go (or a minute has
// passed, so that a failed test cannot hang the server's end).
class Gate {
 public:
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  void Wait() {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(60), [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

// A web server of the test's: the answer for each path is the test's, every
// request's head is kept; a path it does not know is not found.
class WebServer {
 public:
  using Answer = std::function<void(ServerPeer&)>;

  explicit WebServer(std::map<std::string, Answer> answers, const Credentials* tls = nullptr)
      : answers_(std::move(answers)) {
    const auto handler = [this](ServerPeer& peer) {
      const std::vector<std::string> head = peer.ReadHead();
      std::string path;
      if (!head.empty()) path = head[0].substr(4, head[0].rfind(' ') - 4);
      {
        std::lock_guard lock(mutex_);
        requests_.push_back(head);
      }
      const auto found = answers_.find(path);
      if (found != answers_.end()) {
        found->second(peer);
      } else {
        peer.Send(Reply("404 Not Found", {Length(9)}, "not found"));
      }
    };
    server_ = tls ? std::make_unique<TestServer>(handler, *tls) : std::make_unique<TestServer>(handler);
    scheme_ = tls ? "https" : "http";
  }

  std::string Url(const std::string& path) const {
    return scheme_ + "://127.0.0.1:" + std::to_string(server_->port()) + path;
  }
  int port() const { return server_->port(); }
  std::vector<std::vector<std::string>> requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  std::map<std::string, Answer> answers_;
  std::string scheme_;
  std::mutex mutex_;
  std::vector<std::vector<std::string>> requests_;
  std::unique_ptr<TestServer> server_;
};

WebServer::Answer Sends(const std::string& bytes) {
  return [bytes](ServerPeer& peer) { peer.Send(bytes); };
}

class Download : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = MakeTempDir();
    authority_.WriteCertificate(home_ + "/ca.pem");
    WriteFile(home_ + "/config/Orbela/Orbela.ini", "");
  }
  void TearDown() override { std::filesystem::remove_all(home_); }

  std::map<std::string, std::string> Environment() const {
    return {{"MORVENTA_CONSOLE", "plain"},
            {"MORVENTA_AUDIO", "null"},
            {"MORVENTA_TRANSCRIPT", home_ + "/fala.txt"},
            {"HOME", home_},
            {"XDG_CONFIG_HOME", home_ + "/config"},
            {"SSL_CERT_FILE", home_ + "/ca.pem"},
            {"SSL_CERT_DIR", home_}};
  }

  // Runs the script with quintera, the keys in its input from the start.
  ProgramResult Run(const std::string& script, const std::string& keys = "") {
    WriteFile(home_ + "/baixa.q", script);
    return RunProgram({QUINTERA_BINARY, home_ + "/baixa.q"}, keys, Environment(), home_);
  }

  // A TRAZDAREDE line that writes its result.
  static std::string Fetch(const std::string& url, const std::string& file = "saida.bin",
                           const std::string& ticks = "0", const std::string& cookie = "") {
    return "trazdarede \"" + url + "\" \"" + file + "\" \"" + ticks + "\" \"morventa-teste\" \"" + cookie +
           "\" r\nescreve \"resultado \" r\n";
  }

  std::string Saved(const std::string& name = "saida.bin") const { return ReadFile(home_ + "/" + name); }
  bool Exists(const std::string& name = "saida.bin") const {
    return std::filesystem::exists(home_ + "/" + name);
  }
  std::string Transcript() const { return ReadFile(home_ + "/fala.txt"); }
  // The texts said, without the sounds that said them.
  std::string Said() const {
    std::string said;
    const std::string transcript = Transcript();
    for (size_t at = 0, end; at < transcript.size(); at = end + 1) {
      end = std::min(transcript.find('\n', at), transcript.size());
      if (transcript.compare(at, 6, "fala: ") == 0) said += transcript.substr(at, end - at) + "\n";
    }
    return said;
  }

  TestAuthority authority_;
  std::string home_;
};

TEST_F(Download, ABinaryFileArrivesByteForByteOverHttpAndHttps) {
  const std::string body = Bytes(300 * 1000);
  const Credentials credentials = authority_.Issue({"127.0.0.1"});
  for (const bool tls : {false, true}) {
    WebServer server({{"/dados.bin", Sends(Reply("200 OK", {Length(body.size()),
                                                            "Content-Type: application/octet-stream"},
                                                 body))}},
                     tls ? &credentials : nullptr);
    // The cookie goes with the plain request only: an empty one sends no line.
    const auto r = Run(Fetch(server.Url("/dados.bin"), "saida.bin", "0", tls ? "" : "sessao=42"));
    EXPECT_EQ(r.out, "resultado 0\n") << (tls ? "TLS " : "") << r.err;
    EXPECT_TRUE(Saved() == body) << (tls ? "TLS" : "plain");
    std::vector<std::string> head = {"GET /dados.bin HTTP/1.1", "User-Agent: morventa-teste", "Accept: */*",
                                     "Accept-Encoding: identity", "Host: 127.0.0.1", "Connection: Close"};
    if (!tls) head.push_back("Cookie: sessao=42");
    EXPECT_EQ(server.requests(), std::vector<std::vector<std::string>>{head});
    std::filesystem::remove(home_ + "/saida.bin");
  }
}

TEST_F(Download, AFileThatIsThereIsResumedFromItsEnd) {
  const std::string whole = Bytes(20000);
  for (const size_t there : {size_t{1000}, size_t{0}}) {
    WriteFile(home_ + "/saida.bin", whole.substr(0, there));
    const std::string rest = whole.substr(there);
    WebServer server({{"/f", Sends(Reply("206 Partial Content",
                                         {Length(rest.size()), "Content-Range: bytes " + std::to_string(there) +
                                                                   "-19999/20000"},
                                         rest))}});
    const auto r = Run(Fetch(server.Url("/f")));
    EXPECT_EQ(r.out, "Retomando download\nresultado 0\n") << there << r.err;
    EXPECT_TRUE(Saved() == whole) << there;
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].at(6), "Range: bytes=" + std::to_string(there) + "-");
  }
}

// A server that cannot resume sends the whole file: it replaces what was
// there, but only once its bytes come, so that nothing is lost to an answer
// that breaks off first.
TEST_F(Download, AWholeAnswerToAResumeReplacesThePartOnlyWhenItsBytesCome) {
  const std::string whole = Bytes(10000);
  const std::string part = "parte antiga";
  struct Case {
    const char* what;
    std::string answer;
    std::string result;
    std::string saved;
  } cases[] = {
      {"the whole file", Reply("200 OK", {Length(whole.size())}, whole), "0", whole},
      {"the head, then nothing", Reply("200 OK", {Length(whole.size())}), "1", part},
  };
  for (const auto& c : cases) {
    WriteFile(home_ + "/saida.bin", part);
    WebServer server({{"/f", Sends(c.answer)}});
    const auto r = Run(Fetch(server.Url("/f")));
    EXPECT_EQ(r.out, "resultado " + c.result + "\n") << c.what << r.err;
    EXPECT_TRUE(Saved() == c.saved) << c.what;
  }
}

TEST_F(Download, RedirectsAreFollowedWhereverTheyPoint) {
  const std::string body = Bytes(5000);
  WebServer* self = nullptr;
  WebServer server({
      {"/a", [&](ServerPeer& peer) { peer.Send(Reply("301 Moved", {"Location: " + self->Url("/dir/b")})); }},
      // A name in any case, no blank after the colon, a path on the same server.
      {"/dir/b", Sends(Reply("302 Found", {"location:/dir/c?x=1:2"}))},
      // A path beside the current one.
      {"/dir/c?x=1:2", Sends(Reply("307 Temporary Redirect", {"LOCATION:   d"}))},
      {"/dir/d", [&](ServerPeer& peer) {
         peer.Send(Reply("308 Permanent Redirect", {"Location: //127.0.0.1:" + std::to_string(self->port()) + "/e"}));
       }},
      {"/e", Sends(Reply("200 OK", {Length(body.size())}, body))},
  });
  self = &server;
  const auto r = Run(Fetch(server.Url("/a")));
  EXPECT_EQ(r.out, "resultado 0\n") << r.err;
  EXPECT_TRUE(Saved() == body);
  std::vector<std::string> asked;
  for (const auto& head : server.requests()) asked.push_back(head.at(0));
  EXPECT_EQ(asked, (std::vector<std::string>{"GET /a HTTP/1.1", "GET /dir/b HTTP/1.1", "GET /dir/c?x=1:2 HTTP/1.1",
                                             "GET /dir/d HTTP/1.1", "GET /e HTTP/1.1"}));
}

TEST_F(Download, ARedirectLoopEndsAfterTenRedirects) {
  WebServer server({{"/volta", Sends(Reply("302 Found", {"Location: /volta"}))}});
  const auto r = Run(Fetch(server.Url("/volta")));
  EXPECT_EQ(r.out, "Erro http: redirecionamentos demais.\nresultado 1\n") << r.err;
  EXPECT_EQ(server.requests().size(), 11u);
  EXPECT_FALSE(Exists());
}

// An error page is never taken for the file: what was there stays as it was.
TEST_F(Download, AnErrorStatusLeavesThePartialFileUntouched) {
  struct Case {
    const char* status;
    std::vector<std::string> headers;
    const char* said;
    const char* result;
  } cases[] = {
      {"404 Not Found", {}, "Erro http404: Página não encontrada.", "1"},
      {"400 Bad Request", {}, "Erro http400:Requisição http não foi bem formulada.", "1"},
      {"500 Internal Server Error", {}, "Erro http 500", "1"},
      {"403 Forbidden", {}, "Erro http 403", "1"},
      {"503 Service Unavailable", {}, "Erro http 503", "1"},
      {"416 Range Not Satisfiable", {"Content-Range: bytes */4000"}, "Erro http 416", "1"},
      // The file there is the whole file: nothing is left to fetch.
      {"416 Range Not Satisfiable", {"Content-Range: bytes */1000"}, "O arquivo já está completo.", "0"},
  };
  const std::string part = Bytes(1000);
  for (const auto& c : cases) {
    WriteFile(home_ + "/saida.bin", part);
    auto headers = c.headers;
    headers.push_back(Length(20));
    headers.push_back("Content-Type: text/html");
    WebServer server({{"/f", Sends(Reply(c.status, headers, "<html>erro</html>   "))}});
    const auto r = Run(Fetch(server.Url("/f")));
    EXPECT_EQ(r.out, std::string(c.said) + "\nresultado " + c.result + "\n") << c.status << r.err;
    EXPECT_TRUE(Saved() == part) << c.status;
  }
}

TEST_F(Download, ABodyCutShortFailsAndKeepsWhatCame) {
  const std::string body = Bytes(10000);
  struct Case {
    size_t sent;
    const char* result;
  } cases[] = {
      {6000, "1"},
      // One byte short still counts as the whole file.
      {9999, "0"},
      {0, "1"},
  };
  for (const auto& c : cases) {
    WebServer server({{"/f", Sends(Reply("200 OK", {Length(body.size())}, body.substr(0, c.sent)))}});
    const auto r = Run(Fetch(server.Url("/f")));
    EXPECT_EQ(r.out, "resultado " + std::string(c.result) + "\n") << c.sent << r.err;
    EXPECT_EQ(Saved(), body.substr(0, c.sent)) << c.sent;
    std::filesystem::remove(home_ + "/saida.bin");
  }
}

TEST_F(Download, AnswersThatAreNotHttpFailCleanly) {
  const std::string part = "parte";
  const std::string answers[] = {
      Reply("200 OK", {"Content-Length: muitos"}, "abc"),
      // The rest of another file, or of this one from elsewhere: joined, it
      // would spoil the file.
      Reply("206 Partial Content", {Length(10), "Content-Range: bytes 0-9/10"}, "0123456789"),
      "SSH-2.0-OpenSSH_9.2\r\n",
      "",
  };
  for (const auto& answer : answers) {
    WriteFile(home_ + "/saida.bin", part);
    WebServer server({{"/f", Sends(answer)}});
    const auto r = Run(Fetch(server.Url("/f")));
    EXPECT_EQ(r.out, "Resposta inválida do servidor.\nresultado 1\n") << answer << r.err;
    EXPECT_EQ(Saved(), part);
  }
}

// Without a length a page is fetched again as text, its lines ending in
// CR LF, an empty line after the last.
TEST_F(Download, AnAnswerWithoutALengthIsFetchedAgainAsText) {
  int asked = 0;
  WebServer server({{"/pagina", [&](ServerPeer& peer) {
                       peer.Send(Reply("200 OK", {"Content-Type: text/html; charset=utf-8"},
                                       ++asked == 1 ? "nunca lido" : "um\ndois\r\n\r\ntr\xC3\xAAs\r\r\nfim"));
                     }}});
  const auto r = Run(Fetch(server.Url("/pagina"), "pagina.txt", "0", "c=1"));
  EXPECT_EQ(r.out, "resultado 0\n") << r.err;
  EXPECT_EQ(Saved("pagina.txt"), "um\r\ndois\r\n\r\ntr\xC3\xAAs\r\r\nfim\r\n\r\n");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1], (std::vector<std::string>{"GET /pagina HTTP/1.1", "Host: 127.0.0.1",
                                                   "User-Agent: morventa-teste", "Connection: close",
                                                   "Accept-Language: pt-br", "UA-CPU: x86", "Cookie: c=1"}));
}

TEST_F(Download, SoundWithoutALengthIsSavedUntilTheServerCloses) {
  const std::string sound = Bytes(50000);
  WebServer server({{"/radio", Sends(Reply("200 OK", {"Content-Type: Audio/MPEG"}, sound))}});
  const auto r = Run(Fetch(server.Url("/radio"), "radio.mp3"));
  EXPECT_EQ(r.out, "resultado 0\n") << r.err;
  EXPECT_TRUE(Saved("radio.mp3") == sound);
  EXPECT_EQ(server.requests().size(), 1u);
}

// A length of 0 is an empty file, not a missing length.
TEST_F(Download, AnEmptyFileIsSavedEmpty) {
  WebServer server({{"/vazio", Sends(Reply("200 OK", {Length(0), "Content-Type: text/plain"}))}});
  const auto r = Run(Fetch(server.Url("/vazio"), "vazio.txt"));
  EXPECT_EQ(r.out, "resultado 0\n") << r.err;
  EXPECT_TRUE(Exists("vazio.txt"));
  EXPECT_EQ(Saved("vazio.txt"), "");
  EXPECT_EQ(server.requests().size(), 1u);
}

std::string Chunked(const std::string& body, const std::vector<size_t>& sizes, bool last_chunk) {
  std::string framed;
  size_t at = 0;
  for (size_t i = 0; at < body.size(); ++i) {
    const size_t n = std::min(sizes[i % sizes.size()], body.size() - at);
    char size[32];
    std::snprintf(size, sizeof size, i % 2 ? "%zX" : "%zx;nome=valor", n);
    framed += std::string(size) + "\r\n" + body.substr(at, n) + "\r\n";
    at += n;
  }
  if (last_chunk) framed += "0\r\nX-Resumo: fim\r\n\r\n";
  return framed;
}

TEST_F(Download, ChunkedAnswersAreJoinedByteForByte) {
  const std::string body = Bytes(30000);
  struct Case {
    bool last_chunk;
    const char* result;
  } cases[] = {{true, "0"}, {false, "1"}};
  for (const auto& c : cases) {
    WebServer server({{"/f", Sends(Reply("200 OK", {"Transfer-Encoding: chunked", "Connection: close"},
                                         Chunked(body, {1, 5000, 4096, 10000, 300}, c.last_chunk)))}});
    const auto r = Run(Fetch(server.Url("/f")));
    EXPECT_EQ(r.out, "resultado " + std::string(c.result) + "\n") << r.err;
    // Cut short, all the data that came is kept.
    EXPECT_TRUE(Saved() == body) << c.last_chunk;
  }
}

TEST_F(Download, WhatCannotBeReachedIsSaid) {
  WebServer server({});
  const Credentials stranger = TestAuthority("Desconhecida").Issue({"127.0.0.1"});
  WebServer untrusted({{"/f", Sends(Reply("200 OK", {Length(2)}, "ok"))}}, &stranger);
  const std::string closed = std::to_string(UnusedPort());
  struct Case {
    std::string url;
    std::string said;
  } cases[] = {
      {"http://127.0.0.1:" + closed + "/f", "Erro de conexao\n"},
      {"http://127.0.0.1:porta/f", "Erro na porta TCP/IP\n"},
      {"127.0.0.1/f", "Endereço inválido: 127.0.0.1/f\n"},
      {untrusted.Url("/f"), "Erro de conexao\nO certificado do servidor não é de confiança\n"},
  };
  for (const auto& c : cases) {
    const auto r = Run(Fetch(c.url));
    EXPECT_EQ(r.out, c.said + "resultado 1\n") << c.url << r.err;
  }
  // The user can choose to accept a server's own certificate.
  WriteFile(home_ + "/config/Orbela/Orbela.ini", "[ORBELA]\nVERIFICA_CERTIFICADO=0\n");
  EXPECT_EQ(Run(Fetch(untrusted.Url("/f"))).out, "resultado 0\n");
  EXPECT_EQ(Saved(), "ok");
}

// A name the configuration sends elsewhere is still the name the server's
// certificate must carry.
TEST_F(Download, ConectaEmSendsADownloadElsewhere) {
  const Credentials named = authority_.Issue({"arquivos.teste"});
  WebServer server({{"/f", Sends(Reply("200 OK", {Length(5)}, "dados"))}}, &named);
  WriteFile(home_ + "/config/Orbela/Orbela.ini",
            "[ORBELA]\nCONECTA_EM=arquivos.teste:443:127.0.0.1:" + std::to_string(server.port()) + "\n");
  const auto r = Run(Fetch("https://arquivos.teste/f"));
  EXPECT_EQ(r.out, "resultado 0\n") << r.err;
  EXPECT_EQ(Saved(), "dados");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].at(4), "Host: arquivos.teste");
}

// A click for every piece of 4096 bytes while the ticks are on; the blank
// turns them off and on.
TEST_F(Download, TicksClickForEachPieceUntilTheBlankTurnsThemOff) {
  const std::string body = Bytes(40960);
  WebServer server({{"/f", Sends(Reply("200 OK", {Length(body.size())}, body))}});
  struct Case {
    const char* ticks;
    const char* keys;
    size_t clicks;
  } cases[] = {{"1", "", 10}, {"0", "", 0}, {"1", " ", 1}, {"0", " ", 9}};
  for (const auto& c : cases) {
    std::filesystem::remove(home_ + "/fala.txt");
    std::filesystem::remove(home_ + "/saida.bin");
    // The key is waiting when the download starts.
    const auto r = Run(std::string(*c.keys ? "@E\nobserva teclado k\nse k = 0 desvia @E\n" : "") +
                           Fetch(server.Url("/f"), "saida.bin", c.ticks),
                       c.keys);
    EXPECT_EQ(r.out, "resultado 0\n") << r.err;
    const std::string transcript = Transcript();
    size_t clicks = 0;
    for (size_t at = transcript.find("clique\n"); at != std::string::npos; at = transcript.find("clique\n", at + 1)) {
      ++clicks;
    }
    EXPECT_EQ(clicks, c.clicks) << c.ticks << " [" << c.keys << "]";
  }
}

// Enter asks for the report; pressed before the data comes, it is given
// once the first piece is in the file.
TEST_F(Download, EnterSaysHowFarTheDownloadHasCome) {
  struct Case {
    const char* what;
    size_t there;  // bytes in the file before
    size_t body;
    const char* type;
    bool length;
    std::string said;
  } cases[] = {
      {"bytes", 0, 500, "application/octet-stream", true,
       "fala: Recebidos: 100% de 500Bytes.\nfala: 500 Bytes gravados.\nfala: Arquivo: saida.bin\n"},
      {"kilobytes", 0, 300 * 1024, "application/octet-stream", true,
       "fala: Recebidos: 1.33% de 300KB.\nfala: 4 KBytes gravados.\nfala: Arquivo: saida.bin\n"},
      {"megabytes, resumed", 1536 * 1024, 512 * 1024, "application/octet-stream", true,
       "fala: Recebidos: 75.2% de 2MB.\nfala: 1.5 MegaBytes gravados.\nfala: Arquivo: saida.bin\n"},
      {"a stream", 0, 100000, "audio/mpeg", false,
       "fala: 4096 bytes escritos em disco.\nfala: 4 KBytes gravados.\nfala: Arquivo: saida.bin\n"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(home_ + "/fala.txt");
    std::filesystem::remove(home_ + "/saida.bin");
    const std::string whole = Bytes(c.there + c.body);
    if (c.there) WriteFile(home_ + "/saida.bin", whole.substr(0, c.there));
    std::vector<std::string> headers = {"Content-Type: " + std::string(c.type)};
    if (c.length) headers.push_back(Length(c.body));
    WebServer server({{"/f", Sends(Reply(c.there ? "206 Partial Content" : "200 OK", headers,
                                         whole.substr(c.there)))}});
    const auto r = Run("@E\nobserva teclado k\nse k = 0 desvia @E\n" + Fetch(server.Url("/f")), "\r");
    EXPECT_NE(r.out.find("resultado 0\n"), std::string::npos) << c.what << r.out << r.err;
    EXPECT_NE(Said().find(c.said), std::string::npos) << c.what << "\n" << Said();
    EXPECT_TRUE(Saved() == whole) << c.what;
  }
}

// The server sends a first piece and stays silent until the test lets it
// go on: Escape works during that wait.
TEST_F(Download, EscapeAsksWhetherToStop) {
  struct Case {
    const char* type;
    const char* answer;
    const char* result;
    bool whole;
  } cases[] = {
      {"application/zip", "n", "0", true},
      {"application/zip", "s", "1", false},
      {"application/zip", "S", "1", false},
      // A sound stream has no end of its own: stopping it is its end.
      {"audio/mpeg", "s", "0", false},
  };
  const std::string body = Bytes(20000);
  constexpr size_t kPiece = 4096;
  for (const auto& c : cases) {
    std::filesystem::remove(home_ + "/saida.bin");
    const bool stream = std::string(c.type).starts_with("audio");
    Gate rest;
    WebServer server({{"/f", [&](ServerPeer& peer) {
                         std::vector<std::string> headers = {"Content-Type: " + std::string(c.type)};
                         if (!stream) headers.push_back(Length(body.size()));
                         peer.Send(Reply("200 OK", headers, body.substr(0, kPiece)));
                         rest.Wait();
                         peer.Send(body.substr(kPiece));
                       }}});
    WriteFile(home_ + "/baixa.q", Fetch(server.Url("/f")));
    PlainSession s({QUINTERA_BINARY, home_ + "/baixa.q"}, Environment(), home_);
    ASSERT_TRUE(s.WaitUntil([&] { return Saved().size() == kPiece; })) << s.output();
    s.Send(KeyBytes("<Esc>"));
    ASSERT_TRUE(s.WaitForOutput("Deseja parar o download?\n")) << s.output();
    s.Send(c.answer);
    ASSERT_TRUE(s.WaitForOutput(std::string(c.answer) + "\n")) << s.output();
    rest.Open();
    EXPECT_EQ(s.WaitExit(), 0);
    const std::string stopped = c.whole ? "" : "O download foi interrompido.\n";
    EXPECT_EQ(s.output(), "Deseja parar o download?\n" + std::string(c.answer) + "\n" + stopped + "resultado " +
                              c.result + "\n")
        << c.type << " " << c.answer;
    // What came before the stop is kept, for a later resume.
    EXPECT_TRUE(Saved() == body.substr(0, c.whole ? body.size() : kPiece)) << c.answer;
  }
}

// The one slow test: a server that stops sending without closing is given
// up after 30 seconds of silence.
TEST_F(Download, ASilentServerIsGivenUpAndThePartKept) {
  const std::string body = Bytes(8000);
  Gate never;
  WebServer server({{"/f", [&](ServerPeer& peer) {
                       peer.Send(Reply("200 OK", {Length(body.size())}, body.substr(0, 3000)));
                       never.Wait();
                     }}});
  const auto r = Run(Fetch(server.Url("/f")));
  never.Open();
  EXPECT_EQ(r.out, "O servidor não respondeu em 30 segundos.\nresultado 1\n") << r.err;
  EXPECT_EQ(Saved(), body.substr(0, 3000));
}

}  // namespace
}  // namespace morventa::testing
