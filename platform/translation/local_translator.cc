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

LocalPairCheck LocalTranslator::CheckRoute(const Route& route,
                                           std::vector<std::vector<std::vector<std::string>>>* stages) {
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
  std::vector<std::vector<std::vector<std::string>>> stages;
  LocalPairCheck check = CheckRoute(route, &stages);
  if (check.status == LocalPairStatus::kReady && !RunRoute(route, stages)) {
    // Found but not startable (not executable, say): as good as missing.
    check.status = LocalPairStatus::kNotInstalled;
    AddPackage(check.packages, kEnginePackage);
  }
  return check;
}

bool LocalTranslator::RunRoute(const Route& route, const std::vector<std::vector<std::vector<std::string>>>& stages) {
  // Only the pairs in use keep running: each holds its dictionaries.
  for (auto it = running_.begin(); it != running_.end();) {
    const bool used = std::any_of(route.modes.begin(), route.modes.end(),
                                  [&](const Mode* m) { return m->name == it->first; });
    it = used ? std::next(it) : running_.erase(it);
  }
  for (size_t i = 0; i < route.modes.size(); ++i) {
    Pipeline& pipeline = running_[std::string(route.modes[i]->name)];
    if (!pipeline.running() && pipeline.Start(stages[i]) != 0) {
      running_.erase(std::string(route.modes[i]->name));
      return false;
    }
  }
  return true;
}

void LocalTranslator::Begin(std::string_view from, std::string_view to, std::string text) {
  Cancel();
  const Route route = FindRoute(from, to);
  if (!route.known) {
    state_ = State::kEnded;
    return;
  }
  const bool running = std::all_of(route.modes.begin(), route.modes.end(), [&](const Mode* m) {
    const auto it = running_.find(m->name);
    return it != running_.end() && it->second.running();
  });
  if (!running && Prepare(from, to).status != LocalPairStatus::kReady) {
    state_ = State::kEnded;
    return;
  }
  steps_.clear();
  for (const Mode* mode : route.modes) {
    steps_.push_back({deformatter_, nullptr});
    steps_.push_back({"", mode});
    steps_.push_back({reformatter_, nullptr});
  }
  step_ = 0;
  step_started_ = false;
  input_ = std::move(text);
  state_ = steps_.empty() ? State::kDone : State::kWorking;
  last_progress_ = Clock::now();
}

void LocalTranslator::StartStep() {
  const Step& step = steps_[step_];
  written_ = 0;
  output_.clear();
  step_started_ = true;
  last_progress_ = Clock::now();
  if (!step.filter.empty()) {
    filter_ = Process();
    if (filter_.Start({step.filter}, {ChildStream::kPipe, ChildStream::kPipe, ChildStream::kNull}) != 0) {
      Fail(State::kEnded);
    }
    return;
  }
  const auto it = running_.find(step.mode->name);
  if (it == running_.end() || !it->second.running()) {
    Fail(State::kEnded);
    return;
  }
  // The NUL that makes every program of the pair give all it has.
  input_.push_back('\0');
}

bool LocalTranslator::Advance() {
  const Step& step = steps_[step_];
  Pipeline* pipeline = step.mode ? &running_[std::string(step.mode->name)] : nullptr;
  bool moved = false;
  if (written_ < input_.size()) {
    const std::string_view rest = std::string_view(input_).substr(written_);
    const ssize_t n = pipeline ? pipeline->WriteInput(rest) : filter_.WriteInput(rest);
    if (n > 0) {
      written_ += static_cast<size_t>(n);
      moved = true;
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      Fail(State::kEnded);
      return true;
    }
  }
  // A filter translates nothing until its input ends.
  if (!pipeline && written_ == input_.size() && filter_.input_descriptor() >= 0) {
    filter_.CloseInput();
    moved = true;
  }
  char buffer[16384];
  for (;;) {
    const ssize_t n = pipeline ? pipeline->ReadOutput(buffer, sizeof buffer) : filter_.ReadOutput(buffer, sizeof buffer);
    if (n < 0) break;  // nothing more yet
    moved = true;
    bool finished = false;
    if (n == 0) {
      // The pair's programs never end their output by themselves; a filter
      // does, once it has said all.
      if (pipeline || !filter_.Wait(Clock::now() + kShortWait) || filter_.status() != 0) {
        Fail(State::kEnded);
        return true;
      }
      finished = true;
    } else {
      const std::string_view got(buffer, static_cast<size_t>(n));
      const size_t nul = pipeline ? got.find('\0') : std::string_view::npos;
      output_.append(got.substr(0, nul));
      finished = nul != std::string_view::npos;
      // A program that ends flushes what it holds, NUL and all, as if the
      // text were over: an answer is only whole while every one still runs.
      if (finished && pipeline->StageEnded()) {
        Fail(State::kEnded);
        return true;
      }
    }
    if (finished) {
      input_ = std::move(output_);
      output_.clear();
      step_started_ = false;
      if (++step_ == steps_.size()) state_ = State::kDone;
      break;
    }
  }
  if (moved) last_progress_ = Clock::now();
  return moved;
}

LocalTranslator::State LocalTranslator::Poll() {
  while (state_ == State::kWorking) {
    if (!step_started_) {
      StartStep();
      continue;
    }
    if (!Advance()) break;
  }
  if (state_ == State::kWorking && Clock::now() - last_progress_ >= settings_.silence_limit) Fail(State::kSilent);
  return state_;
}

int LocalTranslator::descriptor() const {
  if (state_ != State::kWorking || !step_started_) return -1;
  const Step& step = steps_[step_];
  if (!step.mode) return filter_.output_descriptor();
  const auto it = running_.find(step.mode->name);
  return it == running_.end() ? -1 : it->second.output_descriptor();
}

std::string LocalTranslator::TakeResult() {
  if (state_ != State::kDone) return {};
  state_ = State::kIdle;
  return std::exchange(input_, {});
}

void LocalTranslator::Cancel() {
  if (state_ == State::kWorking && step_started_) {
    const Step& step = steps_[step_];
    if (step.mode) running_.erase(std::string(step.mode->name));
  }
  filter_ = Process();
  steps_.clear();
  input_.clear();
  output_.clear();
  state_ = State::kIdle;
}

void LocalTranslator::Fail(State why) {
  Cancel();
  state_ = why;
}

std::vector<pid_t> LocalTranslator::pids() const {
  std::vector<pid_t> pids;
  for (const auto& [name, pipeline] : running_) {
    for (pid_t pid : pipeline.pids()) pids.push_back(pid);
  }
  return pids;
}

}  // namespace morventa
