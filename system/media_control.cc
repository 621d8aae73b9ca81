#include "system/media_control.h"

#include <charconv>
#include <optional>
#include <utility>

#include "base/text_rules.h"
#include "system/host_paths.h"

namespace morventa {
namespace {

// Blank-separated words; double quotes keep blanks inside one word (a file
// name) and are removed.
MediaControl::Words SplitWords(std::string_view text) {
  MediaControl::Words words;
  size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ' || text[at] == '\t') {
      ++at;
      continue;
    }
    std::string word;
    if (text[at] == '"') {
      const size_t end = text.find('"', at + 1);
      word = text.substr(at + 1, end == std::string_view::npos ? end : end - at - 1);
      at = end == std::string_view::npos ? text.size() : end + 1;
    } else {
      const size_t end = text.find_first_of(" \t", at);
      word = text.substr(at, end == std::string_view::npos ? end : end - at);
      at = end == std::string_view::npos ? text.size() : end;
    }
    words.push_back(std::move(word));
  }
  return words;
}

bool Is(const std::string& word, std::string_view keyword) { return UpperText(word) == keyword; }

std::optional<int64_t> Number(const std::string& word) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size() || value < 0) return std::nullopt;
  return value;
}

// The alias a command is about: the word after the verb.
std::optional<std::string> TakeAlias(MediaControl::Words& words) {
  if (words.empty()) return std::nullopt;
  std::string alias = std::move(words.front());
  words.erase(words.begin());
  return alias;
}

}  // namespace

const MediaControl::Verb MediaControl::kVerbs[] = {
    {"OPEN", &MediaControl::Open},     {"PLAY", &MediaControl::Play},
    {"PAUSE", &MediaControl::Pause},   {"RESUME", &MediaControl::Resume},
    {"STOP", &MediaControl::Stop},     {"SEEK", &MediaControl::Seek},
    {"CLOSE", &MediaControl::Close},   {"STATUS", &MediaControl::Status},
    {"SET", &MediaControl::Set},
};

MediaControl::MediaControl(OutputFactory make_output, std::string home_dir)
    : make_output_(std::move(make_output)), home_dir_(std::move(home_dir)) {}

MediaControl::~MediaControl() {
  // The streams write into the sound until they are gone.
  devices_.clear();
}

std::string MediaControl::Send(std::string_view command, const WaitStep& wait_step) {
  CloseFinished();
  Words words = SplitWords(command);
  if (words.empty()) return {};
  const std::string verb = UpperText(words.front());
  words.erase(words.begin());
  for (const Verb& v : kVerbs) {
    if (verb == v.name) return (this->*v.run)(words, wait_step);
  }
  return {};
}

MediaStream* MediaControl::OpenFile(const std::string& name, const std::string& alias,
                                    bool by_play) {
  const std::string key = UpperText(alias);
  if (devices_.contains(key)) return nullptr;
  if (!sound_) sound_ = std::make_unique<MediaSound>(make_output_ ? make_output_() : nullptr);
  auto stream = MediaStream::Open(FindIgnoringCase(HostPath(name, home_dir_)), *sound_);
  if (!stream) return nullptr;
  MediaStream* opened = stream.get();
  devices_[key] = Device{std::move(stream), by_play};
  return opened;
}

MediaControl::Device* MediaControl::Find(const std::string& alias) {
  const auto it = devices_.find(UpperText(alias));
  return it == devices_.end() ? nullptr : &it->second;
}

void MediaControl::CloseFinished() {
  std::erase_if(devices_, [](auto& entry) {
    return entry.second.opened_by_play && entry.second.stream->mode() == MediaStream::Mode::kStopped;
  });
}

std::string MediaControl::Open(Words& words, const WaitStep&) {
  const auto name = TakeAlias(words);
  if (!name) return {};
  std::string alias = *name;
  for (size_t i = 0; i < words.size(); ++i) {
    if ((Is(words[i], "ALIAS") || Is(words[i], "TYPE")) && i + 1 < words.size()) {
      if (Is(words[i], "ALIAS")) alias = words[i + 1];
      ++i;
    } else if (!Is(words[i], "SHAREABLE") && !Is(words[i], "WAIT") && !Is(words[i], "NOTIFY")) {
      return {};
    }
  }
  OpenFile(*name, alias, false);
  return {};
}

std::string MediaControl::Play(Words& words, const WaitStep& wait_step) {
  const auto alias = TakeAlias(words);
  if (!alias) return {};
  std::optional<int64_t> from, to;
  bool wait = false;
  for (size_t i = 0; i < words.size(); ++i) {
    if ((Is(words[i], "FROM") || Is(words[i], "TO")) && i + 1 < words.size()) {
      const auto value = Number(words[i + 1]);
      if (!value) return {};
      (Is(words[i], "FROM") ? from : to) = value;
      ++i;
    } else if (Is(words[i], "WAIT")) {
      wait = true;
    } else if (!Is(words[i], "NOTIFY")) {
      return {};
    }
  }
  Device* device = Find(*alias);
  if (!device) {
    // A file played by its name alone opens for that one play.
    if (!OpenFile(*alias, *alias, true)) return {};
    device = Find(*alias);
  }
  MediaStream& stream = *device->stream;
  if (!stream.Play(from, to) || !wait) return {};
  while (stream.mode() == MediaStream::Mode::kPlaying) {
    if (!wait_step()) {
      // A key is the user's wish for silence; it stays for the script.
      stream.Stop();
      break;
    }
  }
  return {};
}

std::string MediaControl::Pause(Words& words, const WaitStep&) {
  const auto alias = TakeAlias(words);
  if (Device* device = alias && words.empty() ? Find(*alias) : nullptr) device->stream->Pause();
  return {};
}

std::string MediaControl::Resume(Words& words, const WaitStep&) {
  const auto alias = TakeAlias(words);
  if (Device* device = alias && words.empty() ? Find(*alias) : nullptr) device->stream->Resume();
  return {};
}

std::string MediaControl::Stop(Words& words, const WaitStep&) {
  const auto alias = TakeAlias(words);
  if (Device* device = alias && words.empty() ? Find(*alias) : nullptr) device->stream->Stop();
  return {};
}

std::string MediaControl::Seek(Words& words, const WaitStep&) {
  const auto alias = TakeAlias(words);
  Device* device = alias ? Find(*alias) : nullptr;
  if (!device || words.size() != 2 || !Is(words[0], "TO")) return {};
  MediaStream& stream = *device->stream;
  if (Is(words[1], "START")) {
    stream.Seek(0);
  } else if (Is(words[1], "END")) {
    stream.Seek(stream.length());
  } else if (const auto position = Number(words[1])) {
    stream.Seek(*position);
  }
  return {};
}

std::string MediaControl::Close(Words& words, const WaitStep&) {
  const auto alias = TakeAlias(words);
  if (!alias || !words.empty()) return {};
  if (Is(*alias, "ALL")) {
    devices_.clear();
  } else {
    devices_.erase(UpperText(*alias));
  }
  return {};
}

std::string MediaControl::Status(Words& words, const WaitStep&) {
  const auto alias = TakeAlias(words);
  Device* device = alias ? Find(*alias) : nullptr;
  if (!device || words.empty()) return {};
  MediaStream& stream = *device->stream;
  std::string item;
  for (const std::string& word : words) item += (item.empty() ? "" : " ") + UpperText(word);
  if (item == "MODE") {
    switch (stream.mode()) {
      case MediaStream::Mode::kPlaying: return "playing";
      case MediaStream::Mode::kPaused: return "paused";
      case MediaStream::Mode::kStopped: return "stopped";
    }
  }
  if (item == "POSITION") return std::to_string(stream.position());
  if (item == "LENGTH") return std::to_string(stream.length());
  if (item == "READY") return "true";
  if (item == "TIME FORMAT") return "milliseconds";
  return {};
}

std::string MediaControl::Set(Words&, const WaitStep&) {
  // Milliseconds are the only time format, and the one in force already.
  return {};
}

}  // namespace morventa
