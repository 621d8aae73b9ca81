#include "platform/audio/audio_output.h"

#include <string>

namespace morventa {

bool PlayableFormat(const AudioFormat& format) {
  return (format.bits == 8 || format.bits == 16) &&
         (format.channels == 1 || format.channels == 2) && format.rate >= 1000 &&
         format.rate <= 384000;
}

namespace {

constexpr std::string_view kFilePrefix = "file:";

bool SelectsFile(std::string_view selection) {
  return selection.starts_with(kFilePrefix) && selection.size() > kFilePrefix.size();
}

}  // namespace

bool SelectsSoundDevice(std::string_view selection) {
  // Anything but the two others, "device" included, is the sound device: a
  // mistyped value should still let the user hear the program.
  return selection != "null" && !SelectsFile(selection);
}

std::unique_ptr<AudioOutput> MakeAudioOutput(std::string_view selection) {
  if (selection == "null") return MakeNullAudioOutput();
  if (SelectsFile(selection)) return MakeFileAudioOutput(std::string(selection.substr(kFilePrefix.size())));
  return MakeDeviceAudioOutput();
}

std::unique_ptr<AudioOutput> MakeAudioOutput(std::string_view wanted, std::string_view stream) {
  std::string selection(wanted);
  if (!stream.empty() && selection.starts_with("file:")) {
    // Two writers of one WAV file would spoil it.
    const size_t slash = selection.rfind('/');
    const size_t dot = selection.rfind('.');
    const size_t at = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                          ? dot
                          : selection.size();
    selection.insert(at, "." + std::string(stream));
  }
  return MakeAudioOutput(selection);
}

}  // namespace morventa
