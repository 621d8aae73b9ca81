#include "platform/speech/speech_server.h"

#include <libspeechd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/shared_library.h"

namespace morventa {
namespace {

#define SPEECHD_FUNCTIONS(X)                                                                       \
  X(spd_open2) X(spd_close) X(spd_set_notification_on) X(spd_list_synthesis_voices)                \
  X(free_spd_voices) X(spd_set_synthesis_voice) X(spd_set_voice_rate) X(spd_say) X(spd_cancel)

// libspeechd (and GLib with it) is loaded when a script first chooses the
// speech server, not by every script. Null without the library.
MORVENTA_LIBRARY_TABLE(Speechd, SpeechdFunctions, SPEECHD_FUNCTIONS, MORVENTA_SPEECHD_SONAME)

}  // namespace

struct SpeechServer::State {
  SPDConnection* connection = nullptr;
  // Message numbers grow through the server's life and its notices of ours
  // arrive in order: the last text is being said while it is above the last
  // one that ended or was cancelled.
  std::atomic<long long> last_said{0};
  std::atomic<long long> last_done{0};
};

namespace {

// libspeechd's callbacks carry no pointer of ours; there is one connection
// at a time, and this is where its notices go.
std::mutex live_mutex;
SpeechServer::State* live_state = nullptr;

void NoteDone(size_t msg_id, size_t /*client_id*/, SPDNotificationType /*type*/) {
  const std::lock_guard<std::mutex> lock(live_mutex);
  if (live_state == nullptr) return;
  const long long id = static_cast<long long>(msg_id);
  long long seen = live_state->last_done.load();
  while (seen < id && !live_state->last_done.compare_exchange_weak(seen, id)) {
  }
}

}  // namespace

std::unique_ptr<SpeechServer> SpeechServer::Connect(std::string* err) {
  const Speechd* speechd = SpeechdFunctions();
  if (speechd == nullptr) {
    *err = "speech-dispatcher: cannot load " MORVENTA_SPEECHD_SONAME;
    return nullptr;
  }
  char* error = nullptr;
  // No address: libspeechd's own rules find the server (and start it on the
  // user's socket when it is not running), as every client on the desktop does.
  SPDConnection* connection =
      speechd->spd_open2("morventa-light", "main", nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
  if (connection == nullptr) {
    *err = std::string("speech-dispatcher: ") + (error ? error : "no server");
    std::free(error);
    return nullptr;
  }
  std::free(error);
  auto state = std::make_unique<State>();
  state->connection = connection;
  {
    const std::lock_guard<std::mutex> lock(live_mutex);
    live_state = state.get();
  }
  connection->callback_end = NoteDone;
  connection->callback_cancel = NoteDone;
  if (speechd->spd_set_notification_on(connection, SPD_END) != 0 ||
      speechd->spd_set_notification_on(connection, SPD_CANCEL) != 0) {
    *err = "speech-dispatcher: no notifications";
    SpeechServer failed(std::move(state));
    return nullptr;
  }
  return std::unique_ptr<SpeechServer>(new SpeechServer(std::move(state)));
}

SpeechServer::SpeechServer(std::unique_ptr<State> state) : state_(std::move(state)) {}

SpeechServer::~SpeechServer() {
  {
    const std::lock_guard<std::mutex> lock(live_mutex);
    if (live_state == state_.get()) live_state = nullptr;
  }
  SpeechdFunctions()->spd_close(state_->connection);
}

std::vector<std::string> SpeechServer::Voices() {
  std::vector<std::string> names;
  SPDVoice** voices = SpeechdFunctions()->spd_list_synthesis_voices(state_->connection);
  for (SPDVoice** v = voices; v != nullptr && *v != nullptr; ++v) {
    names.emplace_back((*v)->name ? (*v)->name : "");
  }
  if (voices != nullptr) SpeechdFunctions()->free_spd_voices(voices);
  return names;
}

bool SpeechServer::SelectVoice(const std::string& name) {
  return SpeechdFunctions()->spd_set_synthesis_voice(state_->connection, name.c_str()) == 0;
}

bool SpeechServer::SetRate(int rate) {
  return SpeechdFunctions()->spd_set_voice_rate(state_->connection, rate) == 0;
}

bool SpeechServer::Say(std::string_view utf8_text) {
  const std::string text(utf8_text);
  const int id = SpeechdFunctions()->spd_say(state_->connection, SPD_TEXT, text.c_str());
  if (id <= 0) return false;
  long long said = state_->last_said.load();
  if (id > said) state_->last_said.store(id);
  return true;
}

bool SpeechServer::Speaking() const { return state_->last_said.load() > state_->last_done.load(); }

void SpeechServer::Cancel() {
  SpeechdFunctions()->spd_cancel(state_->connection);
  // Its cancel notice may come later; what we asked for is silence now.
  long long said = state_->last_said.load();
  long long seen = state_->last_done.load();
  while (seen < said && !state_->last_done.compare_exchange_weak(seen, said)) {
  }
}

}  // namespace morventa
