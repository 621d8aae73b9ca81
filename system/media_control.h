// Our interpreter of the media-control command strings scripts send (MCI,
// TOCA): open, play, pause, resume, stop, seek, close, status and set, each
// file known by its alias. Replies are those scripts have always parsed:
// modes "playing", "stopped" and "paused", times in milliseconds; a command
// that fails answers an empty text, and a script learns of trouble only
// through the replies of status. Texts are Windows-1252.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_output.h"
#include "platform/media/media_stream.h"

namespace morventa {

class MediaControl {
 public:
  using OutputFactory = std::function<std::unique_ptr<AudioOutput>()>;
  // One step of waiting for a "play ... wait" to end: pauses a little and
  // says whether to go on waiting (false when the user pressed a key).
  using WaitStep = std::function<bool()>;

  // The files play through the output the factory makes, made at the first
  // open; through the desktop's sound server when it is empty. File names
  // beginning with "~/" are in home_dir.
  MediaControl(OutputFactory make_output, std::string home_dir);
  ~MediaControl();
  MediaControl(const MediaControl&) = delete;
  MediaControl& operator=(const MediaControl&) = delete;

  std::string Send(std::string_view command, const WaitStep& wait_step);

  struct Device {
    std::unique_ptr<MediaStream> stream;
    // Opened by a play of a file name: closed when it has played.
    bool opened_by_play = false;
  };
  using Words = std::vector<std::string>;

 private:
  MediaStream* OpenFile(const std::string& name, const std::string& alias, bool by_play);
  Device* Find(const std::string& alias);
  void CloseFinished();

  std::string Open(Words& words, const WaitStep& wait_step);
  std::string Play(Words& words, const WaitStep& wait_step);
  std::string Pause(Words& words, const WaitStep& wait_step);
  std::string Resume(Words& words, const WaitStep& wait_step);
  std::string Stop(Words& words, const WaitStep& wait_step);
  std::string Seek(Words& words, const WaitStep& wait_step);
  std::string Close(Words& words, const WaitStep& wait_step);
  std::string Status(Words& words, const WaitStep& wait_step);
  std::string Set(Words& words, const WaitStep& wait_step);

  struct Verb {
    const char* name;
    std::string (MediaControl::*run)(Words&, const WaitStep&);
  };
  static const Verb kVerbs[];

  OutputFactory make_output_;
  std::string home_dir_;
  std::unique_ptr<MediaSound> sound_;
  // By alias, upper-cased: aliases ignore case.
  std::map<std::string, Device> devices_;
};

}  // namespace morventa
