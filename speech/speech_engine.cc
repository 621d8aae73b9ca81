#include "speech/speech_engine.h"

#include "base/console_link.h"

namespace morventa {

SpeechEngine::SpeechEngine(ConsoleLink& console, WavePlayer& wave)
    : console_(console), wave_(wave) {}

SpeechEngine::~SpeechEngine() { Close(); }

bool SpeechEngine::Open(int kind, int voice, int rate, int pitch) {
  Close();
  std::unique_ptr<EngineBinding> binding;
  messages_.clear();
  if (kind == kMbrolaEngine) {
    binding = MakeMarelBinding(console_, wave_, marel_, messages_);
  } else if (kind == kEspeakEngine) {
    binding = MakeEspeakBinding(console_, wave_);
  } else {
    binding = MakeSpeechServerBinding();
  }
  if (!binding->Open(voice, rate, pitch)) return false;
  binding_ = std::move(binding);
  return true;
}

void SpeechEngine::Close() {
  if (!binding_) return;
  binding_->Close();
  binding_.reset();
}

bool SpeechEngine::Speak(std::string_view ansi_text) {
  return binding_ ? binding_->Speak(ansi_text) : false;
}

bool SpeechEngine::IsSpeaking(bool after_open) {
  console_.WaitEvents(0);
  return binding_ ? binding_->IsSpeaking(after_open) : false;
}

void SpeechEngine::Stop() {
  if (binding_) binding_->Stop();
}

}  // namespace morventa
