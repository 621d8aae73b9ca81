// One media file (WAV, Ogg/Vorbis, MP3, FLAC) opened for playing, over
// GStreamer: play, pause, stop, seek, and the mode, position and length the
// media-control commands report. Times are milliseconds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/audio/audio_output.h"

namespace morventa {

// Where the streams' sound goes: the desktop's sound server, or one of our
// own sound outputs, shared by every stream (a capture file has one writer).
// The streams write from their own threads.
class MediaSound {
 public:
  // No output: the sound server.
  explicit MediaSound(std::unique_ptr<AudioOutput> output = nullptr);
  ~MediaSound();
  MediaSound(const MediaSound&) = delete;
  MediaSound& operator=(const MediaSound&) = delete;

  bool ours() const { return output_ != nullptr; }
  // Samples of 16 bits, in the given rate and channels.
  void Write(int rate, int channels, const uint8_t* bytes, size_t count);

 private:
  std::mutex mutex_;
  std::unique_ptr<AudioOutput> output_;
  AudioFormat format_;
  uint32_t next_tag_ = 0;
};

class MediaStream {
 public:
  enum class Mode { kStopped, kPlaying, kPaused };

  // The file ready to play from its start, or nothing when it cannot be
  // played (missing, not media, no sound server). path is a Linux path.
  static std::unique_ptr<MediaStream> Open(const std::string& path, MediaSound& sound);
  ~MediaStream();
  MediaStream(const MediaStream&) = delete;
  MediaStream& operator=(const MediaStream&) = delete;

  // Plays from `from` (else from where it stands; from the start when at the
  // end) up to `to` (else to the end).
  bool Play(std::optional<int64_t> from, std::optional<int64_t> to);
  bool Pause();
  bool Resume();
  bool Stop();
  // Stops and moves to the position (clamped to the media).
  bool Seek(int64_t position);
  Mode mode();
  int64_t position();
  int64_t length();

  struct Pipeline;

 private:
  explicit MediaStream(std::unique_ptr<Pipeline> pipeline);
  void TakeMessages();
  bool MoveTo(int64_t position, std::optional<int64_t> to);

  std::unique_ptr<Pipeline> pipeline_;
  Mode mode_ = Mode::kStopped;
  bool at_end_ = false;
};

}  // namespace morventa
