#include "platform/translation/local_translator.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace morventa {

// A direction Apertium has in Debian: our languages' codes, its mode, and
// the package that holds its data.
struct LocalTranslator::Mode {
  std::string_view from;
  std::string_view to;
  std::string_view name;
  std::string_view package;
};

namespace {

using Clock = std::chrono::steady_clock;

// Brazilian Portuguese where the pair offers it: our users are Brazilian.
constexpr LocalTranslator::Mode kModes[] = {
    {"pt", "es", "pt-es", "apertium-es-pt"},     {"es", "pt", "es-pt_BR", "apertium-es-pt"},
    {"en", "es", "eng-spa", "apertium-eng-spa"}, {"es", "en", "spa-eng", "apertium-eng-spa"},
    {"fr", "es", "fr-es", "apertium-fr-es"},     {"es", "fr", "es-fr", "apertium-fr-es"},
    {"it", "es", "ita-spa", "apertium-spa-ita"}, {"es", "it", "spa-ita", "apertium-spa-ita"},
};
// Every other two of our languages meet in Spanish.
constexpr std::string_view kPivot = "es";
constexpr std::string_view kLanguages[] = {"pt", "es", "en", "fr", "it"};

// The package that brings each program the modes name; the engine's own
// programs (apertium-*) come with the package apertium.
struct ProgramPackage {
  std::string_view program;
  std::string_view package;
};
constexpr ProgramPackage kProgramPackages[] = {
    {"lt-proc", "lttoolbox"},
    {"lrx-proc", "apertium-lex-tools"},
    {"cg-proc", "cg3"},
};
constexpr std::string_view kEnginePackage = "apertium";

// How long the one-shot programs (the mode rewriter, a filter that has
// closed its output) may take to end.
constexpr auto kShortWait = std::chrono::seconds(5);

std::string_view PackageOf(std::string_view program) {
  const size_t slash = program.rfind('/');
  if (slash != std::string_view::npos) program.remove_prefix(slash + 1);
  for (const auto& p : kProgramPackages) {
    if (p.program == program) return p.package;
  }
  return kEnginePackage;
}

void AddPackage(std::vector<std::string>& packages, std::string_view package) {
  if (std::find(packages.begin(), packages.end(), package) != packages.end()) return;
  // The engine first: the pairs' packages need it.
  if (package == kEnginePackage) {
    packages.insert(packages.begin(), std::string(package));
  } else {
    packages.emplace_back(package);
  }
}

bool FileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

bool IsLanguage(std::string_view code) {
  return std::find(std::begin(kLanguages), std::end(kLanguages), code) != std::end(kLanguages);
}

// The programs of a mode's pipeline, split as a shell would split them:
// stages between "|", words between blanks, single-quoted text as it stands,
// a backslash keeping the next character, and the mode's two parameters:
// "$1" the generator's option, -n (unknown words unmarked, as `apertium -u`
// has it), and "$2" the tagger's, none. False for anything more a shell
// would do, which no mode of ours holds.
bool SplitPipeline(std::string_view text, std::vector<std::vector<std::string>>& stages) {
  stages.assign(1, {});
  std::string word;
  bool in_word = false;
  const auto end_word = [&] {
    if (in_word) stages.back().push_back(std::move(word));
    word.clear();
    in_word = false;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n') {
      end_word();
    } else if (c == '|') {
      end_word();
      if (stages.back().empty()) return false;
      stages.emplace_back();
    } else if (c == '\'') {
      const size_t close = text.find('\'', i + 1);
      if (close == std::string_view::npos) return false;
      word.append(text.substr(i + 1, close - i - 1));
      in_word = true;
      i = close;
    } else if (c == '\\') {
      if (i + 1 >= text.size()) return false;
      word += text[++i];
      in_word = true;
    } else if (c == '$') {
      if (i + 1 >= text.size()) return false;
      const char n = text[++i];
      if (n == '1') {
        word += "-n";
        in_word = true;
      } else if (n != '2') {
        return false;
      }
    } else if (std::string_view("\";&<>()`*?[]{}~#").find(c) != std::string_view::npos) {
      return false;
    } else {
      word += c;
      in_word = true;
    }
  }
  end_word();
  return !stages.back().empty();
}

}  // namespace

LocalTranslator::LocalTranslator(LocalTranslatorSettings settings) : settings_(std::move(settings)) {}

// The requests go before the pairs' queues that point at them are gone.
LocalTranslator::~LocalTranslator() { Cancel(); }

LocalTranslator::Route LocalTranslator::FindRoute(std::string_view from, std::string_view to) {
  Route route;
  if (!IsLanguage(from) || !IsLanguage(to)) return route;
  route.known = true;
  if (from == to) return route;
  const auto direct = [](std::string_view a, std::string_view b) -> const Mode* {
    for (const Mode& m : kModes) {
      if (m.from == a && m.to == b) return &m;
    }
    return nullptr;
  };
  if (const Mode* m = direct(from, to)) {
    route.modes.push_back(m);
  } else {
    route.modes.push_back(direct(from, kPivot));
    route.modes.push_back(direct(kPivot, to));
  }
  return route;
}

LocalTranslator::ModeStages LocalTranslator::ReadMode(const Mode& mode) const {
  ModeStages result;
  const std::string file = settings_.data_dir + "/modes/" + std::string(mode.name) + ".mode";
  if (!FileExists(file)) {
    result.missing.emplace_back(mode.package);
    return result;
  }
  // The engine's own rewriter turns the mode into its null-flush form, with
  // the steps that carry formatting past the transfer: exactly the
  // pipeline the apertium command would run.
  const std::string rewriter = FindProgram("apertium-wblank-mode", settings_.search_path);
  if (rewriter.empty()) {
    result.missing.emplace_back(kEnginePackage);
    return result;
  }
  Process process;
  std::string text;
  if (process.Start({rewriter, "-z", file}, {ChildStream::kNull, ChildStream::kPipe, ChildStream::kNull}) != 0 ||
      !process.Communicate({}, &text, nullptr, 1 << 16, Clock::now() + kShortWait) ||
      !process.Wait(Clock::now() + kShortWait) ||
      process.status() != 0 || !SplitPipeline(text, result.stages)) {
    // A mode we cannot read is as good as none: its data is damaged.
    result.stages.clear();
    result.missing.emplace_back(mode.package);
    return result;
  }
  for (auto& stage : result.stages) {
    const std::string found = FindProgram(stage[0], settings_.search_path);
    if (found.empty()) {
      result.missing.emplace_back(PackageOf(stage[0]));
      continue;
    }
    stage[0] = found;
    for (size_t i = 1; i < stage.size(); ++i) {
      if (stage[i].starts_with('/') && !FileExists(stage[i])) result.missing.emplace_back(mode.package);
    }
  }
  return result;
}

LocalPairCheck LocalTranslator::CheckRoute(const Route& route, std::vector<Stages>* stages) {
  LocalPairCheck check;
  if (!route.known) return check;
  check.status = LocalPairStatus::kReady;
  if (route.modes.empty()) return check;
  deformatter_ = FindProgram("apertium-destxt", settings_.search_path);
  reformatter_ = FindProgram("apertium-retxt", settings_.search_path);
  if (deformatter_.empty() || reformatter_.empty()) AddPackage(check.packages, kEnginePackage);
  for (const Mode* mode : route.modes) {
    ModeStages read = ReadMode(*mode);
    for (const auto& package : read.missing) AddPackage(check.packages, package);
    if (stages) stages->push_back(std::move(read.stages));
  }
  if (!check.packages.empty()) check.status = LocalPairStatus::kNotInstalled;
  return check;
}

LocalPairCheck LocalTranslator::Check(std::string_view from, std::string_view to) {
  return CheckRoute(FindRoute(from, to), nullptr);
}

LocalPairCheck LocalTranslator::Prepare(std::string_view from, std::string_view to) {
  const Route route = FindRoute(from, to);
  std::vector<Stages> stages;
  LocalPairCheck check = CheckRoute(route, &stages);
  if (check.status == LocalPairStatus::kReady && !RunRoute(route, stages)) {
    // Found but not startable (not executable, say): as good as missing.
    check.status = LocalPairStatus::kNotInstalled;
    AddPackage(check.packages, kEnginePackage);
  }
  return check;
}

bool LocalTranslator::RunRoute(const Route& route, const std::vector<Stages>& stages) {
  if (route.modes != route_) Cancel();
  route_ = route.modes;
  // Only the pairs in use keep running: each holds its dictionaries.
  for (auto it = running_.begin(); it != running_.end();) {
    const bool used = std::any_of(route.modes.begin(), route.modes.end(),
                                  [&](const Mode* m) { return m->name == it->first; });
    it = used ? std::next(it) : running_.erase(it);
  }
  for (size_t i = 0; i < route.modes.size(); ++i) {
    Running& running = running_[std::string(route.modes[i]->name)];
    if (running.pipeline.running()) continue;
    if (running.pipeline.Start(stages[i]) != 0) {
      running_.erase(std::string(route.modes[i]->name));
      return false;
    }
    readable_.Add(running.pipeline.output_descriptor());
  }
  return true;
}

void LocalTranslator::Begin(std::string_view from, std::string_view to, std::string text) {
  if (failed_) Cancel();
  const Route route = FindRoute(from, to);
  if (!route.known) {
    Fail(State::kEnded);
    return;
  }
  if (route.modes != route_) Cancel();
  // A pair whose programs ended while nothing was under way (killed by the
  // system, say) starts again rather than failing this text.
  for (auto it = running_.begin(); it != running_.end();) {
    const bool broken = it->second.answering.empty() && it->second.pipeline.StageEnded();
    it = broken ? running_.erase(it) : std::next(it);
  }
  const bool running = std::all_of(route.modes.begin(), route.modes.end(), [&](const Mode* m) {
    const auto it = running_.find(m->name);
    return it != running_.end() && it->second.pipeline.running();
  });
  if (!running && Prepare(from, to).status != LocalPairStatus::kReady) {
    Fail(State::kEnded);
    return;
  }
  auto request = std::make_unique<Request>();
  for (const Mode* mode : route.modes) {
    request->steps.push_back({deformatter_, nullptr});
    request->steps.push_back({"", mode});
    request->steps.push_back({reformatter_, nullptr});
  }
  request->input = std::move(text);
  if (requests_.empty()) last_progress_ = Clock::now();
  requests_.push_back(std::move(request));
}

void LocalTranslator::StartStep(Request& request) {
  const Step& step = request.steps[request.step];
  request.written = 0;
  request.output.clear();
  request.started = true;
  if (!step.filter.empty()) {
    if (request.filter.Start({step.filter}, {ChildStream::kPipe, ChildStream::kPipe, ChildStream::kNull}) != 0) {
      Fail(State::kEnded);
      return;
    }
    readable_.Add(request.filter.output_descriptor());
    return;
  }
  const auto it = running_.find(step.mode->name);
  if (it == running_.end() || !it->second.pipeline.running()) {
    Fail(State::kEnded);
    return;
  }
  // A mark of this text's own after it, which the programs pass on as
  // formatting (a superblank) where it stands: an answer is whole only when
  // it ends with it. A program that ends flushes what it holds, NUL and
  // all, as if the text were over; what it held lacks the mark.
  request.mark = "[morventa-" + std::to_string(++marks_) + "]";
  request.input += request.mark;
  // The NUL that makes every program of the pair give all it has.
  request.input.push_back('\0');
  it->second.writing.push_back(&request);
  it->second.answering.push_back(&request);
}

void LocalTranslator::FinishStep(Request& request) {
  request.input = std::move(request.output);
  request.output.clear();
  request.started = false;
  ++request.step;
}

template <typename Writer>
bool LocalTranslator::WriteRest(Request& request, Writer& writer, bool* gone) {
  if (request.written == request.input.size()) return false;
  const ssize_t n = writer.WriteInput(std::string_view(request.input).substr(request.written));
  if (n > 0) {
    request.written += static_cast<size_t>(n);
    return true;
  }
  *gone = n < 0 && errno != EAGAIN && errno != EINTR;
  return false;
}

bool LocalTranslator::AdvanceFilter(Request& request) {
  bool gone = false;
  bool moved = WriteRest(request, request.filter, &gone);
  if (gone) {
    Fail(State::kEnded);
    return true;
  }
  // A filter gives nothing until its input ends.
  if (request.written == request.input.size() && request.filter.input_descriptor() >= 0) {
    request.filter.CloseInput();
    moved = true;
  }
  char buffer[16384];
  for (;;) {
    const ssize_t n = request.filter.ReadOutput(buffer, sizeof buffer);
    if (n < 0) return moved;  // nothing more yet
    if (n == 0) break;
    request.output.append(buffer, static_cast<size_t>(n));
    moved = true;
  }
  // Its output ended: it has said all, and ends.
  if (!request.filter.Wait(Clock::now() + kShortWait) || request.filter.status() != 0) {
    Fail(State::kEnded);
    return true;
  }
  request.filter = Process();
  FinishStep(request);
  return true;
}

bool LocalTranslator::AdvancePair(Running& running) {
  bool moved = false;
  while (!running.writing.empty()) {
    Request& request = *running.writing.front();
    bool gone = false;
    moved |= WriteRest(request, running.pipeline, &gone);
    if (gone) {
      Fail(State::kEnded);
      return true;
    }
    if (request.written < request.input.size()) break;
    running.writing.pop_front();
  }
  char buffer[16384];
  for (;;) {
    const ssize_t n = running.pipeline.ReadOutput(buffer, sizeof buffer);
    if (n < 0) break;  // nothing more yet
    // The pair's programs never end their output by themselves.
    if (n == 0 || running.answering.empty()) {
      Fail(State::kEnded);
      return true;
    }
    moved = true;
    std::string_view got(buffer, static_cast<size_t>(n));
    while (!got.empty()) {
      if (running.answering.empty()) {
        Fail(State::kEnded);
        return true;
      }
      Request& request = *running.answering.front();
      const size_t nul = got.find('\0');
      request.output.append(got.substr(0, nul));
      if (nul == std::string_view::npos) break;
      got.remove_prefix(nul + 1);
      if (!request.output.ends_with(request.mark)) {
        Fail(State::kEnded);
        return true;
      }
      request.output.resize(request.output.size() - request.mark.size());
      running.answering.pop_front();
      FinishStep(request);
    }
  }
  return moved;
}

LocalTranslator::State LocalTranslator::Poll() {
  bool moved = true;
  while (moved && !failed_) {
    moved = false;
    for (auto& request : requests_) {
      if (request->step == request->steps.size()) continue;
      if (!request->started) {
        StartStep(*request);
        if (failed_) break;
        moved = true;
      }
      if (request->steps[request->step].mode == nullptr) moved |= AdvanceFilter(*request);
      if (failed_) break;
    }
    for (auto& [name, running] : running_) {
      if (failed_) break;
      moved |= AdvancePair(running);
      // A failure ended the pairs' programs: the loop's place is gone.
      if (failed_) break;
    }
    if (moved) last_progress_ = Clock::now();
  }
  if (!failed_ && state() == State::kWorking && Clock::now() - last_progress_ >= settings_.silence_limit) {
    Fail(State::kSilent);
  }
  return state();
}

LocalTranslator::State LocalTranslator::state() const {
  if (failed_) return failure_;
  if (requests_.empty()) return State::kIdle;
  const Request& oldest = *requests_.front();
  return oldest.step == oldest.steps.size() ? State::kDone : State::kWorking;
}

int LocalTranslator::descriptor() const {
  return state() == State::kWorking || (!failed_ && !requests_.empty()) ? readable_.descriptor() : -1;
}

std::string LocalTranslator::TakeResult() {
  if (state() != State::kDone) return {};
  std::string result = std::move(requests_.front()->input);
  requests_.pop_front();
  if (!requests_.empty()) last_progress_ = Clock::now();
  return result;
}

void LocalTranslator::Cancel() {
  for (auto it = running_.begin(); it != running_.end();) {
    // Programs holding part of a text are ended with it.
    it = it->second.answering.empty() ? std::next(it) : running_.erase(it);
  }
  requests_.clear();
  failed_ = false;
  failure_ = State::kIdle;
}

void LocalTranslator::Fail(State why) {
  // Every text under way ends, and whatever failed starts afresh at the
  // next text, the rest with it.
  running_.clear();
  requests_.clear();
  route_.clear();
  failed_ = true;
  failure_ = why;
}

std::vector<pid_t> LocalTranslator::pids() const {
  std::vector<pid_t> pids;
  for (const auto& [name, running] : running_) {
    for (pid_t pid : running.pipeline.pids()) pids.push_back(pid);
  }
  return pids;
}

}  // namespace morventa
