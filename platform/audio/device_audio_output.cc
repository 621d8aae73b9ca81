// The sound device through SDL2 audio, which picks PulseAudio, PipeWire or
// ALSA underneath. Blocks are pushed into SDL's queue; a block has finished
// once the device has pulled all its bytes out of that queue, which polling
// the queued amount tells.
//
// The sound libraries underneath must never print: in a terminal their text
// lands over the grid, in a pipe it buries what the program says, and a
// blind user learns nothing from it. What a missing device means is told by
// the program itself, once, in Portuguese.
#include <SDL.h>
#include <dlfcn.h>

#include <deque>
#include <utility>

#include "platform/audio/audio_output.h"
#include "platform/shared_library.h"

namespace morventa {
namespace {

#define SDL_AUDIO_FUNCTIONS(X)                                                              \
  X(SDL_InitSubSystem) X(SDL_QuitSubSystem) X(SDL_OpenAudioDevice) X(SDL_CloseAudioDevice)  \
  X(SDL_PauseAudioDevice) X(SDL_QueueAudio) X(SDL_GetQueuedAudioSize)                       \
  X(SDL_ClearQueuedAudio) X(SDL_GetAudioDeviceStatus) X(SDL_Delay)

// SDL2 is loaded by the first sound played on the device, not by scripts
// that run silent or into a capture. Without it there is no sound system,
// as when SDL finds none.
MORVENTA_LIBRARY_TABLE(SdlAudio, SdlAudioFunctions, SDL_AUDIO_FUNCTIONS, MORVENTA_SDL2_SONAME)

// Frames per device buffer: small, so that a block counted as finished is
// heard within a few milliseconds.
constexpr Uint16 kDeviceBufferFrames = 512;

// alsa-lib's error handler, as <alsa/error.h> declares it.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err,
                                  const char* fmt, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler handler);

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// alsa-lib prints every failure on standard error by default: with no sound
// card, eight lines ("cannot find card '0'" and its consequences) for every
// sound the program tries to play. Its handler is one for the whole process,
// so it is set in the very library SDL uses: the same soname opened here is
// the one SDL linked or will open, and the handle is kept so that the library
// (and with it the handler) stays loaded for the rest of the run. Without
// alsa-lib there is nothing to silence.
void SilenceAlsa() {
  static const bool silenced = [] {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return false;
    auto set_handler = reinterpret_cast<AlsaSetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    return set_handler && set_handler(IgnoreAlsaError) == 0;
  }();
  (void)silenced;
}

class DeviceAudioOutput : public AudioOutput {
 public:
  DeviceAudioOutput() = default;
  DeviceAudioOutput(const DeviceAudioOutput&) = delete;
  DeviceAudioOutput& operator=(const DeviceAudioOutput&) = delete;
  ~DeviceAudioOutput() override {
    Close();
    if (sdl_started_) sdl_->SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  int Open(const AudioFormat& format) override {
    Close();
    if (!PlayableFormat(format)) return kAudioBadFormat;
    if (!StartSdl()) return kAudioNoDriver;
    SDL_AudioSpec want{};
    want.freq = format.rate;
    want.format = format.bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = static_cast<Uint8>(format.channels);
    want.samples = kDeviceBufferFrames;
    want.callback = nullptr;  // queued: SDL_QueueAudio
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to what the hardware takes, and its
    // queue keeps counting bytes of our own format.
    device_ = sdl_->SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) return kAudioNoDriver;
    drain_ms_ = static_cast<Uint32>(have.samples) * 1000 / static_cast<Uint32>(have.freq) + 5;
    written_ = 0;
    sdl_->SDL_PauseAudioDevice(device_, 0);
    return kAudioOk;
  }

  bool IsOpen() const override { return device_ != 0; }

  int Write(uint32_t tag, const uint8_t* bytes, size_t count) override {
    if (device_ == 0) return kAudioInvalidHandle;
    if (sdl_->SDL_QueueAudio(device_, bytes, static_cast<Uint32>(count)) != 0)
      return kAudioNoMemory;
    written_ += count;
    queued_.push_back({tag, written_});
    return kAudioOk;
  }

  std::vector<FinishedBlock> TakeFinished() override {
    if (device_ != 0) {
      if (sdl_->SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) {
        // The device went away (unplugged, server gone). The user hears of it
        // once, with the first block it took along; the output closes, and
        // the next sound opens the default device again.
        bool first = true;
        for (const Queued& q : queued_) {
          finished_.push_back({q.tag, first ? kAudioNoDriver : kAudioOk});
          first = false;
        }
        queued_.clear();
        sdl_->SDL_CloseAudioDevice(device_);
        device_ = 0;
      } else {
        const uint64_t played = written_ - sdl_->SDL_GetQueuedAudioSize(device_);
        while (!queued_.empty() && queued_.front().end <= played) {
          finished_.push_back({queued_.front().tag, kAudioOk});
          queued_.pop_front();
        }
      }
    }
    return std::exchange(finished_, {});
  }

  void Reset() override {
    if (device_ != 0) sdl_->SDL_ClearQueuedAudio(device_);
    FinishAllQueued();
  }

  void Close() override {
    if (device_ == 0) return;
    // What already left the queue sits in the device's buffer: let it be heard.
    if (written_ > 0 && sdl_->SDL_GetQueuedAudioSize(device_) == 0) sdl_->SDL_Delay(drain_ms_);
    sdl_->SDL_CloseAudioDevice(device_);
    device_ = 0;
    FinishAllQueued();
  }

 private:
  struct Queued {
    uint32_t tag;
    uint64_t end;  // written_ once this block was queued
  };

  bool StartSdl() {
    if (sdl_started_) return true;
    // Without any sound system there is nothing to retry during the run.
    if (sdl_failed_) return false;
    sdl_ = SdlAudioFunctions();
    if (sdl_ == nullptr) {
      sdl_failed_ = true;
      return false;
    }
    SilenceAlsa();
    if (sdl_->SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      sdl_failed_ = true;
      return false;
    }
    sdl_started_ = true;
    return true;
  }

  void FinishAllQueued() {
    for (const Queued& q : queued_) finished_.push_back({q.tag, kAudioOk});
    queued_.clear();
  }

  const SdlAudio* sdl_ = nullptr;  // once StartSdl found the library
  bool sdl_started_ = false;
  bool sdl_failed_ = false;
  SDL_AudioDeviceID device_ = 0;
  Uint32 drain_ms_ = 0;
  uint64_t written_ = 0;
  std::deque<Queued> queued_;
  std::vector<FinishedBlock> finished_;
};

}  // namespace

std::unique_ptr<AudioOutput> MakeDeviceAudioOutput() {
  return std::make_unique<DeviceAudioOutput>();
}

}  // namespace morventa
