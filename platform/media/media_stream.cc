#include "platform/media/media_stream.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "platform/shared_library.h"

namespace morventa {
namespace {

// GLib's and GStreamer's own functions are found through gstapp, which
// links them.
#define GSTREAMER_FUNCTIONS(X)                                                                     \
  X(g_clear_error) X(g_free) X(g_object_set) X(g_usleep) X(gst_app_sink_pull_sample)               \
  X(gst_app_sink_set_callbacks) X(gst_bin_get_by_name) X(gst_buffer_map) X(gst_buffer_unmap)       \
  X(gst_bus_pop_filtered) X(gst_bus_set_flushing) X(gst_caps_from_string)                          \
  X(gst_caps_get_structure) X(gst_caps_unref) X(gst_element_factory_make)                          \
  X(gst_element_get_bus) X(gst_element_get_state) X(gst_element_query_duration)                    \
  X(gst_element_query_position) X(gst_element_seek) X(gst_element_set_state)                       \
  X(gst_filename_to_uri) X(gst_init_check) X(gst_message_unref) X(gst_object_ref_sink)             \
  X(gst_object_unref) X(gst_parse_bin_from_description) X(gst_sample_get_buffer)                   \
  X(gst_sample_get_caps) X(gst_sample_unref) X(gst_structure_get_int)

// GStreamer is loaded by the first file a script plays, not by every
// script. Without it no file opens, as when GStreamer cannot start.
MORVENTA_LIBRARY_TABLE(Gstreamer, GstreamerFunctions, GSTREAMER_FUNCTIONS, MORVENTA_GSTREAMER_SONAME)

// Only once GstReady said yes.
const Gstreamer& Gst() { return *GstreamerFunctions(); }

}  // namespace

MediaSound::MediaSound(std::unique_ptr<AudioOutput> output) : output_(std::move(output)) {}

MediaSound::~MediaSound() {
  if (output_ && output_->IsOpen()) output_->Close();
}

void MediaSound::Write(int rate, int channels, const uint8_t* bytes, size_t count) {
  std::lock_guard lock(mutex_);
  if (!output_) return;
  const AudioFormat format{rate, 16, channels};
  if (!output_->IsOpen() || !(format == format_)) {
    if (output_->Open(format) != kAudioOk) return;
    format_ = format;
  }
  output_->Write(next_tag_++, bytes, count);
  // Nobody waits on these blocks: the pipeline's clock paces the stream.
  output_->TakeFinished();
}

namespace {

// Audio only: a video track is neither decoded nor shown.
constexpr guint kPlayAudio = 1 << 1;
// Local files preroll in a moment; the bound only keeps a broken decoder
// from holding the script for ever.
constexpr GstClockTime kPrerollLimit = 10 * GST_SECOND;
// How long an open waits for a length the file does not state: a file of
// sound too short to estimate one is taken as having none.
constexpr int kLengthTries = 25;
constexpr int kLengthStepMs = 20;

bool GstReady() {
  static const bool ready =
      GstreamerFunctions() != nullptr && Gst().gst_init_check(nullptr, nullptr, nullptr);
  return ready;
}

GstFlowReturn NewSample(GstAppSink* sink, gpointer data) {
  GstSample* sample = Gst().gst_app_sink_pull_sample(sink);
  if (!sample) return GST_FLOW_EOS;
  const GstStructure* caps = Gst().gst_caps_get_structure(Gst().gst_sample_get_caps(sample), 0);
  int rate = 0;
  int channels = 0;
  Gst().gst_structure_get_int(caps, "rate", &rate);
  Gst().gst_structure_get_int(caps, "channels", &channels);
  GstBuffer* buffer = Gst().gst_sample_get_buffer(sample);
  GstMapInfo map;
  if (buffer && Gst().gst_buffer_map(buffer, &map, GST_MAP_READ)) {
    static_cast<MediaSound*>(data)->Write(rate, channels, map.data, map.size);
    Gst().gst_buffer_unmap(buffer, &map);
  }
  Gst().gst_sample_unref(sample);
  return GST_FLOW_OK;
}

// The sink that hands the decoded sound to our own output.
GstElement* OurSink(MediaSound& sound) {
  GError* error = nullptr;
  GstElement* bin = Gst().gst_parse_bin_from_description(
      "audioconvert ! audioresample ! appsink name=sink sync=true", TRUE, &error);
  if (!bin) {
    Gst().g_clear_error(&error);
    return nullptr;
  }
  // Plain casts where GST_BIN and GST_APP_SINK would check the types through
  // GObject's functions; the pipeline's text decides what the two are.
  GstElement* sink = Gst().gst_bin_get_by_name(reinterpret_cast<GstBin*>(bin), "sink");
  GstCaps* caps =
      Gst().gst_caps_from_string("audio/x-raw,format=S16LE,layout=interleaved,channels=(int)[1,2]");
  Gst().g_object_set(sink, "caps", caps, nullptr);
  Gst().gst_caps_unref(caps);
  GstAppSinkCallbacks callbacks{};
  callbacks.new_sample = NewSample;
  Gst().gst_app_sink_set_callbacks(reinterpret_cast<GstAppSink*>(sink), &callbacks, &sound,
                                   nullptr);
  Gst().gst_object_unref(sink);
  return bin;
}

}  // namespace

struct MediaStream::Pipeline {
  GstElement* playbin = nullptr;
  GstBus* bus = nullptr;
  int64_t length = 0;
  ~Pipeline() {
    if (playbin) {
      // Joins the streaming threads before the sound they write to can go.
      Gst().gst_element_set_state(playbin, GST_STATE_NULL);
      Gst().gst_object_unref(playbin);
    }
    if (bus) Gst().gst_object_unref(bus);
  }
  // The length in milliseconds once the file tells it. Some files do not
  // at once: an MP3 without a frame index has its length estimated from the
  // first frames' bit rate, a moment after the pipeline has prerolled.
  int64_t Length() {
    if (length > 0) return length;
    gint64 duration = 0;
    if (Gst().gst_element_query_duration(playbin, GST_FORMAT_TIME, &duration) && duration > 0) {
      length = duration / GST_MSECOND;
    }
    return length;
  }
  bool Settle() const {
    return Gst().gst_element_get_state(playbin, nullptr, nullptr, kPrerollLimit) ==
           GST_STATE_CHANGE_SUCCESS;
  }
};

std::unique_ptr<MediaStream> MediaStream::Open(const std::string& path, MediaSound& sound) {
  std::error_code error_code;
  if (!std::filesystem::is_regular_file(path, error_code) || !GstReady()) return nullptr;
  GError* error = nullptr;
  gchar* uri = Gst().gst_filename_to_uri(path.c_str(), &error);
  if (!uri) {
    Gst().g_clear_error(&error);
    return nullptr;
  }
  auto pipeline = std::make_unique<Pipeline>();
  pipeline->playbin = Gst().gst_element_factory_make("playbin", nullptr);
  if (!pipeline->playbin) {
    Gst().g_free(uri);
    return nullptr;
  }
  Gst().gst_object_ref_sink(pipeline->playbin);
  Gst().g_object_set(pipeline->playbin, "uri", uri, "flags", kPlayAudio, nullptr);
  Gst().g_free(uri);
  if (sound.ours()) {
    GstElement* sink = OurSink(sound);
    if (!sink) return nullptr;
    Gst().g_object_set(pipeline->playbin, "audio-sink", sink, nullptr);
  }
  pipeline->bus = Gst().gst_element_get_bus(pipeline->playbin);
  if (Gst().gst_element_set_state(pipeline->playbin, GST_STATE_PAUSED) ==
          GST_STATE_CHANGE_FAILURE ||
      !pipeline->Settle()) {
    return nullptr;
  }
  for (int tries = 0; pipeline->Length() == 0 && tries < kLengthTries; ++tries) {
    Gst().g_usleep(kLengthStepMs * 1000);
  }
  return std::unique_ptr<MediaStream>(new MediaStream(std::move(pipeline)));
}

MediaStream::MediaStream(std::unique_ptr<Pipeline> pipeline) : pipeline_(std::move(pipeline)) {}

MediaStream::~MediaStream() = default;

void MediaStream::TakeMessages() {
  const auto wanted = static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR);
  while (GstMessage* message = Gst().gst_bus_pop_filtered(pipeline_->bus, wanted)) {
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) at_end_ = true;
    if (mode_ == Mode::kPlaying) {
      Gst().gst_element_set_state(pipeline_->playbin, GST_STATE_PAUSED);
      mode_ = Mode::kStopped;
    }
    Gst().gst_message_unref(message);
  }
}

bool MediaStream::MoveTo(int64_t position, std::optional<int64_t> to) {
  position = std::clamp<int64_t>(position, 0, pipeline_->Length());
  const gint64 stop = to ? std::clamp<int64_t>(*to, position, pipeline_->Length()) * GST_MSECOND
                         : static_cast<gint64>(GST_CLOCK_TIME_NONE);
  const auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
  if (!Gst().gst_element_seek(pipeline_->playbin, 1.0, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET,
                              position * GST_MSECOND, GST_SEEK_TYPE_SET, stop)) {
    return false;
  }
  // A flushing seek leaves a stale end-of-stream behind, and prerolls anew.
  const bool settled = pipeline_->Settle();
  Gst().gst_bus_set_flushing(pipeline_->bus, TRUE);
  Gst().gst_bus_set_flushing(pipeline_->bus, FALSE);
  at_end_ = false;
  return settled;
}

bool MediaStream::Play(std::optional<int64_t> from, std::optional<int64_t> to) {
  TakeMessages();
  // Every play sets its own end, so one "to" does not linger into the next.
  const int64_t start = from ? *from : at_end_ ? 0 : position();
  if (!MoveTo(start, to)) return false;
  if (Gst().gst_element_set_state(pipeline_->playbin, GST_STATE_PLAYING) ==
      GST_STATE_CHANGE_FAILURE) {
    return false;
  }
  mode_ = Mode::kPlaying;
  return true;
}

bool MediaStream::Pause() {
  TakeMessages();
  if (mode_ != Mode::kPlaying) return true;
  if (Gst().gst_element_set_state(pipeline_->playbin, GST_STATE_PAUSED) ==
      GST_STATE_CHANGE_FAILURE) {
    return false;
  }
  mode_ = Mode::kPaused;
  return true;
}

bool MediaStream::Resume() {
  TakeMessages();
  if (mode_ != Mode::kPaused) return true;
  if (Gst().gst_element_set_state(pipeline_->playbin, GST_STATE_PLAYING) ==
      GST_STATE_CHANGE_FAILURE) {
    return false;
  }
  mode_ = Mode::kPlaying;
  return true;
}

bool MediaStream::Stop() {
  TakeMessages();
  if (mode_ != Mode::kStopped) Gst().gst_element_set_state(pipeline_->playbin, GST_STATE_PAUSED);
  mode_ = Mode::kStopped;
  return true;
}

bool MediaStream::Seek(int64_t position) {
  Stop();
  if (position >= pipeline_->Length()) {
    // Nothing is left to preroll at the very end; the next play starts over.
    at_end_ = true;
    return pipeline_->Settle();
  }
  return MoveTo(position, std::nullopt);
}

MediaStream::Mode MediaStream::mode() {
  TakeMessages();
  return mode_;
}

int64_t MediaStream::position() {
  TakeMessages();
  if (at_end_) return pipeline_->Length();
  gint64 position = 0;
  if (!Gst().gst_element_query_position(pipeline_->playbin, GST_FORMAT_TIME, &position) ||
      position < 0) {
    return 0;
  }
  return std::min<int64_t>(position / GST_MSECOND, pipeline_->Length());
}

int64_t MediaStream::length() { return pipeline_->Length(); }

}  // namespace morventa
