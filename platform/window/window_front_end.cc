// The window front end. The grid is drawn into a text image of our own; each
// pump brings the rows that changed up to date in that image (a scroll moves
// its pixels), composes the changed part with the picture, the magnifier
// strip and the caret onto the window and sends only that part to the
// display. While a script writes faster than a screen shows, that happens
// once a frame, and before every wait. Ending signals are looked for between
// events.
#include "platform/window/window_front_end.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "base/text_encoding.h"
#include "platform/clipboard.h"
#include "platform/signals.h"
#include "platform/window/console_font.h"
#include "platform/window/window_libraries.h"

namespace morventa {
namespace {

// Xlib's own handler ends the program, with status 1, at any protocol error,
// such as a request that names a window the server has just destroyed while
// the window closes. None of ours is worth ending a script for.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// How often a wait looks up from SDL's event queue for a signal to end.
constexpr int kSignalCheckMs = 200;

// A screen's frame: lines written faster than this are shown together. A
// line costs the interpreter microseconds and the window a whole screen sent
// after every scroll, which is what made a long listing take half a minute.
constexpr std::chrono::milliseconds kFrame{16};

// How often the events are looked at between lines: a key typed during a
// long listing still reaches the queue well within a frame, and the lines
// are spared a look at the display's connection each.
constexpr std::chrono::milliseconds kEventLook{2};

// More separate areas than this are sent as the one that holds them all.
constexpr size_t kMostAreas = 16;

struct KeyRow {
  SDL_Keycode sym;
  SpecialKey key;
};

constexpr KeyRow kSpecialKeys[] = {
    {SDLK_F1, SpecialKey::kF1},         {SDLK_F2, SpecialKey::kF2},
    {SDLK_F3, SpecialKey::kF3},         {SDLK_F4, SpecialKey::kF4},
    {SDLK_F5, SpecialKey::kF5},         {SDLK_F6, SpecialKey::kF6},
    {SDLK_F7, SpecialKey::kF7},         {SDLK_F8, SpecialKey::kF8},
    {SDLK_F9, SpecialKey::kF9},         {SDLK_F10, SpecialKey::kF10},
    {SDLK_F11, SpecialKey::kF11},       {SDLK_F12, SpecialKey::kF12},
    {SDLK_INSERT, SpecialKey::kInsert}, {SDLK_DELETE, SpecialKey::kDelete},
    {SDLK_HOME, SpecialKey::kHome},     {SDLK_END, SpecialKey::kEnd},
    {SDLK_PAGEUP, SpecialKey::kPageUp}, {SDLK_PAGEDOWN, SpecialKey::kPageDown},
    {SDLK_UP, SpecialKey::kUp},         {SDLK_DOWN, SpecialKey::kDown},
    {SDLK_LEFT, SpecialKey::kLeft},     {SDLK_RIGHT, SpecialKey::kRight},
};

// The keypad's keys when Num Lock is off.
constexpr KeyRow kKeypadKeys[] = {
    {SDLK_KP_0, SpecialKey::kInsert}, {SDLK_KP_PERIOD, SpecialKey::kDelete},
    {SDLK_KP_7, SpecialKey::kHome},   {SDLK_KP_1, SpecialKey::kEnd},
    {SDLK_KP_9, SpecialKey::kPageUp}, {SDLK_KP_3, SpecialKey::kPageDown},
    {SDLK_KP_8, SpecialKey::kUp},     {SDLK_KP_2, SpecialKey::kDown},
    {SDLK_KP_4, SpecialKey::kLeft},   {SDLK_KP_6, SpecialKey::kRight},
};

std::optional<SpecialKey> FindKey(const KeyRow* rows, size_t count, SDL_Keycode sym) {
  for (size_t i = 0; i < count; ++i)
    if (rows[i].sym == sym) return rows[i].key;
  return std::nullopt;
}

SDL_Rect Unite(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect r;
  Sdl().SDL_UnionRect(&a, &b, &r);
  return r;
}

std::string ExecutablePath() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string("morventa-light");
}

// A thread of ours with every signal blocked: the program's signals to end
// belong to its own thread, whose sleeps they cut short (ESPERA).
template <typename Body>
std::thread ThreadWithoutSignals(Body body) {
  sigset_t all;
  sigset_t old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  std::thread thread(std::move(body));
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return thread;
}

// Everything that speaks to SDL's video side or reads the window's state
// holds this: the program's thread, and ours that shows lines the program
// left unshown when it went on to other work.
using VideoLock = std::recursive_mutex;
using Hold = std::lock_guard<VideoLock>;

class SdlClipboard : public Clipboard {
 public:
  explicit SdlClipboard(std::shared_ptr<VideoLock> lock) : lock_(std::move(lock)) {}
  bool PutText(std::string_view utf8) override {
    const Hold hold(*lock_);
    return Sdl().SDL_SetClipboardText(std::string(utf8).c_str()) == 0;
  }
  std::optional<std::string> GetText() override {
    const Hold hold(*lock_);
    if (!Sdl().SDL_HasClipboardText()) return std::nullopt;
    char* text = Sdl().SDL_GetClipboardText();
    if (!text) return std::nullopt;
    std::string out = text;
    Sdl().SDL_free(text);
    return out;
  }

 private:
  std::shared_ptr<VideoLock> lock_;
};

// SDL's wait sees SDL's events only. A thread of ours waits on another
// descriptor (the Braille display's) and posts an event when it becomes
// readable; it then looks again only when the console waits again, the
// console having read the descriptor in between.
class DescriptorWatcher {
 public:
  DescriptorWatcher() = default;
  ~DescriptorWatcher() { Stop(); }
  DescriptorWatcher(const DescriptorWatcher&) = delete;
  DescriptorWatcher& operator=(const DescriptorWatcher&) = delete;

  void Watch(int fd) {
    Stop();
    if (fd < 0) return;
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) return;
    fd_ = fd;
    armed_ = true;
    stop_ = false;
    thread_ = ThreadWithoutSignals([this] { Run(); });
  }

  // The console is about to wait: look at the descriptor again.
  void Arm() {
    if (!thread_.joinable()) return;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      armed_ = true;
    }
    changed_.notify_one();
  }

  void Stop() {
    if (!thread_.joinable()) return;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_one();
    const uint64_t one = 1;
    (void)!write(wake_, &one, sizeof one);
    thread_.join();
    close(wake_);
    wake_ = -1;
  }

 private:
  void Run() {
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return armed_ || stop_; });
        if (stop_) return;
      }
      pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents != 0) return;
      if (fds[0].revents == 0) continue;
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        armed_ = false;
      }
      SDL_Event event{};
      event.type = SDL_USEREVENT;
      Sdl().SDL_PushEvent(&event);
    }
  }

  int fd_ = -1;
  int wake_ = -1;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool armed_ = false;
  bool stop_ = false;
};

class WindowFrontEnd : public ConsoleFrontEnd {
 public:
  ~WindowFrontEnd() override {
    if (shower_.joinable()) {
      {
        const Hold hold(*lock_);
        stop_showing_ = true;
      }
      left_.notify_one();
      shower_.join();
    }
    const Hold hold(*lock_);
    Destroy();
    Sdl().SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // Leaving, SDL gives Xlib its first handler back; errors of requests
    // still on their way must not turn a normal end into a failure.
    XSetErrorHandler(IgnoreXError);
  }

  void UseVideo(const VideoSettings& video) override { video_ = video; }

  void Open(const TextGrid& grid, const ColourMap& colours) override {
    const Hold hold(*lock_);
    grid_ = &grid;
    colours_ = &colours;
    const int display = PointerDisplay();
    SDL_Rect work = WorkArea(display);
    // Without sizes in the configuration the letters grow with the desktop,
    // so that 80 x 25 cells fill about the same part of any screen.
    font_request_.face_utf8 = AnsiToUtf8(video_.font_face);
    font_request_.weight = video_.letter_weight;
    font_request_.letter_width = video_.letter_width > 0 ? video_.letter_width : std::max(1, work.w * 13 / 1024);
    font_request_.letter_height = video_.letter_height > 0 ? video_.letter_height : std::max(1, work.h * 28 / 734);
    if (!FitFont(work, Borders{})) {
      std::fprintf(stderr, "morventa: nenhuma fonte pôde ser aberta para a janela do console\n");
      failed_ = true;
      return;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (!video_.normal_size) flags |= SDL_WINDOW_MAXIMIZED;
    const SDL_Point at = Centred(work, Borders{});
    window_ = Sdl().SDL_CreateWindow(ExecutablePath().c_str(), at.x, at.y, kColumns * cell_w_,
                                     kRows * cell_h_, flags);
    if (!window_) {
      std::fprintf(stderr, "morventa: a janela do console não pôde ser criada: %s\n",
                   Sdl().SDL_GetError());
      failed_ = true;
      return;
    }
    // Only the window on the desktop tells which monitor the window manager
    // chose and how wide a frame it put around it: fit again to those.
    Borders borders;
    if (Sdl().SDL_GetWindowBordersSize(window_, &borders.top, &borders.left, &borders.bottom,
                                       &borders.right) != 0) {
      borders = Borders{};
    }
    const int shown_on = Sdl().SDL_GetWindowDisplayIndex(window_);
    const bool moved = shown_on >= 0 && shown_on != display;
    if (moved) work = WorkArea(shown_on);
    if (moved || !(borders == Borders{}) || !Fits(work, borders)) {
      if (!Fits(work, borders) && !FitFont(work, borders)) {
        std::fprintf(stderr, "morventa: nenhuma fonte pôde ser aberta para a janela do console\n");
        failed_ = true;
        return;
      }
      // A maximised window is placed by the window manager, and the grid
      // bounds it below.
      if (video_.normal_size) {
        Sdl().SDL_SetWindowSize(window_, kColumns * cell_w_, kRows * cell_h_);
        const SDL_Point centre = Centred(work, borders);
        Sdl().SDL_SetWindowPosition(window_, centre.x, centre.y);
      }
    }
    const int width = kColumns * cell_w_;
    const int height = kRows * cell_h_;
    // The window never grows beyond the grid; a maximised window is the grid.
    Sdl().SDL_SetWindowMaximumSize(window_, width, height);
    Sdl().SDL_SetWindowMinimumSize(window_, 16 * cell_w_, 4 * cell_h_);
    SDL_Surface* surface = Sdl().SDL_GetWindowSurface(window_);
    text_ = Sdl().SDL_CreateRGBSurfaceWithFormat(
        0, width, height, 32, surface ? surface->format->format : Uint32{SDL_PIXELFORMAT_RGB888});
    RepaintAll();
    Present();
    shower_ = ThreadWithoutSignals([this] { ShowWhatWasLeft(); });
  }

  // Cells are drawn into the text image when they are shown, not when they
  // are written: of a thousand lines written within one frame only the last
  // 25 are ever seen.
  void DrawSpan(int row, int first_column, int end_column) override {
    const Hold hold(*lock_);
    if (!text_) return;
    first_column = std::max(first_column, 0);
    end_column = std::min(end_column, kColumns);
    const int at = row * kColumns + first_column;
    std::memcpy(shown_.chars + at, grid_->chars + at, std::max(end_column - first_column, 0));
    std::memcpy(shown_.attrs + at, grid_->attrs + at, std::max(end_column - first_column, 0));
    Stale& stale = stale_[row];
    stale.first = std::min(stale.first, first_column);
    stale.end = std::max(stale.end, end_column);
    Mark({first_column * cell_w_, row * cell_h_, (end_column - first_column) * cell_w_, cell_h_});
  }

  // The rows move up in the text image, as many at once as the scrolls since
  // it was last shown (the magnifier strip, the picture and the caret lie
  // over the image, never in it, so they do not move with the text). With
  // LENTO or without, the pixels are moved: the screen looks the same
  // either way and moving costs far less than drawing 2,000 cells.
  void Scrolled() override {
    const Hold hold(*lock_);
    if (!text_) return;
    const int last = kColumns * (kRows - 1);
    std::memmove(shown_.chars, shown_.chars + kColumns, last);
    std::memmove(shown_.attrs, shown_.attrs + kColumns, last);
    std::memcpy(shown_.chars + last, grid_->chars + last, kColumns);
    std::memcpy(shown_.attrs + last, grid_->attrs + last, kColumns);
    scrolls_pending_ = std::min(scrolls_pending_ + 1, kRows);
    std::move(stale_ + 1, stale_ + kRows, stale_);
    stale_[kRows - 1] = Stale{0, kColumns};
    MarkAll();
  }

  void RepaintAll() override {
    const Hold hold(*lock_);
    if (grid_) shown_ = *grid_;
    for (Stale& stale : stale_) stale = Stale{0, kColumns};
    scrolls_pending_ = 0;
    MarkAll();
  }

  void CursorChanged(int column, int row, bool awaiting_key) override {
    const Hold hold(*lock_);
    if (column == caret_column_ && row == caret_row_ && awaiting_key == awaiting_key_) return;
    MarkCaret();
    caret_column_ = column;
    caret_row_ = row;
    awaiting_key_ = awaiting_key;
    MarkCaret();
  }

  void SetTitle(std::string_view ansi_title) override {
    const Hold hold(*lock_);
    if (!window_) return;
    // What was drawn before a title change is on the screen when the new
    // title is: whoever watches the title sees the text it announces.
    Present();
    Sdl().SDL_SetWindowTitle(window_, AnsiToUtf8(ansi_title).c_str());
  }

  void Beep() override {
    const Hold hold(*lock_);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window_ && Sdl().SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
      XBell(info.info.x11.display, 0);
      XFlush(info.info.x11.display);
    }
  }

  void Show(WindowShow how) override {
    const Hold hold(*lock_);
    if (!window_) return;
    if (how == WindowShow::kHidden) {
      Sdl().SDL_HideWindow(window_);
    } else {
      Sdl().SDL_ShowWindow(window_);
      Sdl().SDL_RestoreWindow(window_);
      Sdl().SDL_RaiseWindow(window_);
    }
  }

  void ShowMagnifier(const MagnifierView& view) override {
    const Hold hold(*lock_);
    if (!window_) return;
    if (!magnifier_font_ || magnifier_factor_ != view.factor) {
      FontRequest request = font_request_;
      request.letter_width *= view.factor;
      request.letter_height *= view.factor;
      magnifier_font_ = ConsoleFont::Open(request);
      magnifier_factor_ = view.factor;
      if (!magnifier_font_) return;
    }
    const int w = magnifier_font_->cell_width();
    // A face's line may come out taller than factor rows; the strip never
    // covers more, so that the row it was moved away from stays in sight.
    const int h = std::min(magnifier_font_->cell_height(), view.factor * cell_h_);
    HideMagnifier();
    strip_ = Sdl().SDL_CreateRGBSurfaceWithFormat(0, std::max<int>(1, view.text.size() * w), h, 32,
                                                  text_->format->format);
    if (!strip_) return;
    Sdl().SDL_FillRect(strip_, nullptr, MapColour(strip_, view.background_colour));
    for (size_t i = 0; i < view.text.size(); ++i) {
      const int colour = static_cast<int>(i) == view.highlight ? view.highlight_colour : view.letter_colour;
      DrawGlyph(*magnifier_font_, strip_, static_cast<unsigned char>(view.text[i]), colour,
                static_cast<int>(i) * w, 0, w, h);
    }
    strip_at_ = {0, 0, strip_->w, strip_->h};
    MoveMagnifier(view.at_bottom);
  }

  void MoveMagnifier(bool at_bottom) override {
    const Hold hold(*lock_);
    if (!strip_) return;
    Mark(strip_at_);
    strip_at_.y = at_bottom ? kRows * cell_h_ - strip_at_.h : 0;
    Mark(strip_at_);
  }

  void HideMagnifier() override {
    const Hold hold(*lock_);
    if (!strip_) return;
    Mark(strip_at_);
    Sdl().SDL_FreeSurface(strip_);
    strip_ = nullptr;
  }

  void ShowPicture(const Picture& picture, int x, int y) override {
    const Hold hold(*lock_);
    if (!text_) return;
    ClearPicture();
    picture_ = Sdl().SDL_CreateRGBSurfaceWithFormat(0, picture.width, picture.height, 32,
                                                    SDL_PIXELFORMAT_RGB888);
    if (!picture_) return;
    for (int row = 0; row < picture.height; ++row) {
      std::memcpy(static_cast<uint8_t*>(picture_->pixels) + static_cast<size_t>(row) * picture_->pitch,
                  picture.pixels.data() + static_cast<size_t>(row) * picture.width, picture.width * 4u);
    }
    picture_at_ = {x, y, picture.width, picture.height};
    Mark(picture_at_);
  }

  void ClearPicture() override {
    const Hold hold(*lock_);
    if (!picture_) return;
    Mark(picture_at_);
    Sdl().SDL_FreeSurface(picture_);
    picture_ = nullptr;
  }

  std::unique_ptr<Clipboard> MakeClipboard() override { return std::make_unique<SdlClipboard>(lock_); }

  BrailleSeat BrailleDisplaySeat() const override {
    const Hold hold(*lock_);
    BrailleSeat seat{BrailleSeat::Kind::kWindow, 0};
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window_ && Sdl().SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
      seat.window_id = info.info.x11.window;
    }
    return seat;
  }

  void WatchDescriptor(int fd) override { watcher_.Watch(fd); }

  void PollEventsWhileWriting(ConsoleEvents& sink) override {
    const Hold hold(*lock_);
    watcher_.Arm();
    if (failed_) {
      sink.CloseRequested();
      return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - last_present_ >= kFrame) {
      Present();
    } else if (!deferred_) {
      deferred_ = true;
      left_.notify_one();
    }
    if (now - last_event_look_ < kEventLook) return;
    last_event_look_ = now;
    SDL_Event event;
    while (Sdl().SDL_PollEvent(&event)) Handle(event, sink);
  }

  void ShowPending() override {
    const Hold hold(*lock_);
    Present();
  }

  void WaitEvents(ConsoleEvents& sink, int timeout_ms) override {
    const Hold hold(*lock_);
    watcher_.Arm();
    if (failed_) {
      sink.CloseRequested();
      return;
    }
    Present();
    SDL_Event event;
    bool got = false;
    if (timeout_ms == 0) {
      got = Sdl().SDL_PollEvent(&event);
    } else {
      const Uint64 deadline = Sdl().SDL_GetTicks64() + static_cast<Uint64>(timeout_ms);
      for (;;) {
        if (EndingSignalled()) return;
        int step = kSignalCheckMs;
        if (timeout_ms > 0) {
          const Uint64 now = Sdl().SDL_GetTicks64();
          if (now >= deadline) break;
          step = static_cast<int>(std::min<Uint64>(deadline - now, kSignalCheckMs));
        }
        if ((got = Sdl().SDL_WaitEventTimeout(&event, step))) break;
      }
    }
    // Everything that waited is handled now; the console keeps what fits in
    // its queue.
    while (got) {
      Handle(event, sink);
      got = Sdl().SDL_PollEvent(&event);
    }
    Present();
  }

  Modifiers HeldModifiers() const override {
    const Hold hold(*lock_);
    const SDL_Keymod m = Sdl().SDL_GetModState();
    return {(m & KMOD_SHIFT) != 0, (m & KMOD_CTRL) != 0, (m & KMOD_ALT) != 0};
  }

  bool KeepsLastScreen() const override {
    const Hold hold(*lock_);
    return window_ != nullptr;
  }
  bool ReportsKeyReleases() const override { return true; }

  void Close(bool normal_end) override {
    const Hold hold(*lock_);
    if (!window_) return;
    if (normal_end) {
      // The last screen stays for the user to read; closing the window ends.
      awaiting_key_ = false;
      MarkAll();
      Present();
      SDL_Event event;
      while (!EndingSignalled()) {
        if (!Sdl().SDL_WaitEventTimeout(&event, kSignalCheckMs)) continue;
        if (event.type == SDL_QUIT) break;
        // Told that the program ended, a blind user closes it from the keyboard.
        if (event.type == SDL_KEYDOWN && !event.key.repeat) {
          const SDL_Keycode sym = event.key.keysym.sym;
          if (sym == SDLK_ESCAPE || sym == SDLK_RETURN || sym == SDLK_KP_ENTER) break;
        }
        if (event.type != SDL_WINDOWEVENT) continue;
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) break;
        MarkAll();
        Present();
      }
    }
    Destroy();
  }

 private:
  // The frame the window manager draws around the window.
  struct Borders {
    int top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const Borders&) const = default;
  };

  // The monitor the user is at: the one under the pointer.
  static int PointerDisplay() {
    SDL_Point pointer{0, 0};
    Sdl().SDL_GetGlobalMouseState(&pointer.x, &pointer.y);
    for (int i = 0; i < Sdl().SDL_GetNumVideoDisplays(); ++i) {
      SDL_Rect bounds;
      if (Sdl().SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&pointer, &bounds))
        return i;
    }
    return 0;
  }

  // The part of a monitor that panels and docks leave to windows.
  static SDL_Rect WorkArea(int display) {
    SDL_Rect work{0, 0, 1024, 734};
    if (Sdl().SDL_GetDisplayUsableBounds(display, &work) != 0 || work.w <= 0 || work.h <= 0)
      work = {0, 0, 1024, 734};
    return work;
  }

  bool Fits(const SDL_Rect& work, const Borders& b) const {
    return kColumns * cell_w_ + b.left + b.right <= work.w && kRows * cell_h_ + b.top + b.bottom <= work.h;
  }

  // Opens the console's font with the cell shrunk until the grid and its
  // frame fit the work area: at 1024 x 768 the design's 13-pixel cell makes
  // the grid wider than the screen, and a user who cannot see column 80
  // cannot read the screen at all. The cell never grows here.
  bool FitFont(const SDL_Rect& work, const Borders& b) {
    const int most_w = std::max(1, (work.w - b.left - b.right) / kColumns);
    const int most_h = std::max(1, (work.h - b.top - b.bottom) / kRows);
    font_request_.letter_width = std::min(font_request_.letter_width, most_w);
    for (;;) {
      font_.reset();
      font_ = ConsoleFont::Open(font_request_);
      if (!font_) return false;
      cell_w_ = font_->cell_width();
      cell_h_ = font_->cell_height();
      if (cell_h_ <= most_h || font_request_.letter_height <= 1) return true;
      // A face's line is a little taller than the letters asked of it: ask
      // for less in that proportion, and at least one pixel less each time.
      font_request_.letter_height = std::max(
          1, std::min(font_request_.letter_height - 1, font_request_.letter_height * most_h / cell_h_));
    }
  }

  // Where the window's inside goes for the window and its frame to stand
  // in the middle of the work area; never left of or above it.
  SDL_Point Centred(const SDL_Rect& work, const Borders& b) const {
    const int outer_w = kColumns * cell_w_ + b.left + b.right;
    const int outer_h = kRows * cell_h_ + b.top + b.bottom;
    return {work.x + std::max(0, (work.w - outer_w) / 2) + b.left,
            work.y + std::max(0, (work.h - outer_h) / 2) + b.top};
  }

  void Destroy() {
    watcher_.Stop();
    Sdl().SDL_FreeSurface(strip_);
    Sdl().SDL_FreeSurface(picture_);
    Sdl().SDL_FreeSurface(text_);
    strip_ = picture_ = text_ = nullptr;
    magnifier_font_.reset();
    font_.reset();
    if (window_) Sdl().SDL_DestroyWindow(window_);
    window_ = nullptr;
  }

  Uint32 MapColour(SDL_Surface* surface, int index) const {
    const Rgb c = colours_->Colour(index);
    return Sdl().SDL_MapRGB(surface->format, c.r, c.g, c.b);
  }

  void DrawGlyph(ConsoleFont& font, SDL_Surface* target, unsigned char c, int colour, int x, int y, int w,
                 int h) {
    SDL_Surface* glyph = font.Glyph(c);
    if (!glyph) return;
    const Rgb fg = colours_->Colour(colour);
    Sdl().SDL_SetSurfaceColorMod(glyph, fg.r, fg.g, fg.b);
    SDL_Rect from{0, 0, std::min(glyph->w, w), std::min(glyph->h, h)};
    SDL_Rect to{x, y, from.w, from.h};
    Sdl().SDL_UpperBlit(glyph, &from, target, &to);
  }

  // Cells of one row drawn in runs of one attribute: the background of a run
  // in one fill, then its letters.
  void DrawCells(int row, int first, int end) {
    first = std::max(first, 0);
    end = std::min(end, kColumns);
    int col = first;
    while (col < end) {
      const uint8_t attr = shown_.attrs[row * kColumns + col];
      int run_end = col + 1;
      while (run_end < end && shown_.attrs[row * kColumns + run_end] == attr) ++run_end;
      SDL_Rect run{col * cell_w_, row * cell_h_, (run_end - col) * cell_w_, cell_h_};
      Sdl().SDL_FillRect(text_, &run, MapColour(text_, attr >> 4));
      for (int c = col; c < run_end; ++c) {
        DrawGlyph(*font_, text_, shown_.chars[row * kColumns + c], attr & 15, c * cell_w_, row * cell_h_,
                  cell_w_, cell_h_);
      }
      col = run_end;
    }
  }

  // An area of the window to send at the next showing.
  void Mark(const SDL_Rect& r) {
    if (r.w <= 0 || r.h <= 0 || whole_dirty_) return;
    for (SDL_Rect& area : dirty_) {
      if (Sdl().SDL_HasIntersection(&area, &r)) {
        area = Unite(area, r);
        return;
      }
    }
    if (dirty_.size() < kMostAreas) {
      dirty_.push_back(r);
      return;
    }
    SDL_Rect all = r;
    for (const SDL_Rect& area : dirty_) all = Unite(all, area);
    dirty_.assign(1, all);
  }

  void MarkAll() {
    whole_dirty_ = true;
    dirty_.clear();
  }

  // Brings the text image up to the grid: the pixels moved for the scrolls,
  // then the cells that changed drawn.
  void DrawStaleRows() {
    if (scrolls_pending_ > 0 && scrolls_pending_ < kRows) {
      auto* pixels = static_cast<uint8_t*>(text_->pixels);
      const size_t row_bytes = static_cast<size_t>(text_->pitch) * cell_h_;
      std::memmove(pixels, pixels + row_bytes * scrolls_pending_, row_bytes * (kRows - scrolls_pending_));
    }
    scrolls_pending_ = 0;
    for (int row = 0; row < kRows; ++row) {
      if (stale_[row].first < stale_[row].end) DrawCells(row, stale_[row].first, stale_[row].end);
      stale_[row] = Stale{};
    }
  }

  SDL_Rect CaretRect() const {
    return {caret_column_ * cell_w_, caret_row_ * cell_h_ + font_->ascent(), cell_w_, 2};
  }

  void MarkCaret() {
    if (font_ && awaiting_key_ && focused_) Mark(CaretRect());
  }

  void Present() {
    deferred_ = false;
    if (!window_ || !text_) return;
    DrawStaleRows();
    if (!whole_dirty_ && dirty_.empty()) return;
    SDL_Surface* screen = Sdl().SDL_GetWindowSurface(window_);
    if (!screen) return;
    const SDL_Rect whole{0, 0, screen->w, screen->h};
    SDL_Rect areas[kMostAreas];
    int count = 0;
    if (whole_dirty_) {
      areas[count++] = whole;
    } else {
      for (const SDL_Rect& r : dirty_) {
        if (Sdl().SDL_IntersectRect(&r, &whole, &areas[count])) ++count;
      }
    }
    whole_dirty_ = false;
    dirty_.clear();
    for (int i = 0; i < count; ++i) Compose(screen, areas[i]);
    if (count > 0) Sdl().SDL_UpdateWindowSurfaceRects(window_, areas, count);
    last_present_ = std::chrono::steady_clock::now();
  }

  // Lines the program wrote and left for the next frame, when it went on to
  // work that looks at no events (a long computation), are shown by this
  // thread once two frames have passed without a showing: every listing
  // ends on the screen as it is.
  void ShowWhatWasLeft() {
    std::unique_lock<VideoLock> hold(*lock_);
    while (!stop_showing_) {
      if (!deferred_) {
        left_.wait(hold);
        continue;
      }
      const auto due = last_present_ + 2 * kFrame;
      if (left_.wait_until(hold, due, [this] { return stop_showing_ || !deferred_; })) continue;
      Present();
    }
  }

  // One area of the window as the user sees it: the text, then the overlays
  // in the order they lie over it.
  void Compose(SDL_Surface* screen, const SDL_Rect& area) {
    if (area.x + area.w > text_->w || area.y + area.h > text_->h)
      Sdl().SDL_FillRect(screen, &area, 0);
    SDL_Rect from = area;
    SDL_Rect to = area;
    Sdl().SDL_UpperBlit(text_, &from, screen, &to);
    Sdl().SDL_SetClipRect(screen, &area);
    if (picture_) {
      SDL_Rect at = picture_at_;
      Sdl().SDL_UpperBlit(picture_, nullptr, screen, &at);
    }
    if (strip_) {
      SDL_Rect at = strip_at_;
      Sdl().SDL_UpperBlit(strip_, nullptr, screen, &at);
    }
    Sdl().SDL_SetClipRect(screen, nullptr);
    SDL_Rect caret = CaretRect();
    SDL_Rect shown;
    if (awaiting_key_ && focused_ && caret_column_ < kColumns &&
        Sdl().SDL_IntersectRect(&caret, &area, &shown)) {
      // The caret inverts what lies under it, so it shows on every colour.
      Sdl().SDL_LockSurface(screen);
      for (int y = shown.y; y < shown.y + shown.h; ++y) {
        auto* line = reinterpret_cast<Uint32*>(static_cast<uint8_t*>(screen->pixels) + y * screen->pitch);
        for (int x = shown.x; x < shown.x + shown.w; ++x) line[x] ^= 0x00FFFFFF;
      }
      Sdl().SDL_UnlockSurface(screen);
    }
  }

  void Handle(const SDL_Event& event, ConsoleEvents& sink) {
    switch (event.type) {
      case SDL_QUIT:
        sink.CloseRequested();
        break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            sink.CloseRequested();
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
          case SDL_WINDOWEVENT_FOCUS_LOST:
            MarkCaret();
            focused_ = event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
            MarkCaret();
            sink.FocusChanged(
                focused_,
                focused_ && (Sdl().SDL_GetGlobalMouseState(nullptr, nullptr) &
                             (SDL_BUTTON_LMASK | SDL_BUTTON_MMASK | SDL_BUTTON_RMASK)) != 0);
            break;
          default:
            MarkAll();
            break;
        }
        break;
      case SDL_KEYDOWN:
        if (!event.key.repeat) sink.KeyPressed(KeyPlace(event.key.keysym), KeyModifiers(event.key.keysym));
        KeyDown(event.key.keysym, sink);
        break;
      case SDL_KEYUP:
        sink.KeyReleased(KeyPlace(event.key.keysym), KeyModifiers(event.key.keysym));
        break;
      case SDL_TEXTINPUT:
        TextTyped(event.text.text, sink);
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.which == SDL_TOUCH_MOUSEID) break;
        if (event.button.button == SDL_BUTTON_LEFT) sink.MouseDown(MouseButton::kLeft);
        if (event.button.button == SDL_BUTTON_RIGHT) sink.MouseDown(MouseButton::kRight);
        if (event.button.button == SDL_BUTTON_MIDDLE) sink.MouseDown(MouseButton::kMiddle);
        break;
      case SDL_MOUSEWHEEL: {
        int steps = event.wheel.y;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
        for (int i = 0; i < std::abs(steps); ++i) sink.MouseWheel(steps > 0 ? 1 : -1);
        break;
      }
      default:
        break;
    }
  }

  // A key by its place: the Braille keyboard's dots are where the fingers
  // rest, whatever letters the layout puts there.
  static char KeyPlace(const SDL_Keysym& key) {
    if (key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z) {
      return static_cast<char>('A' + (key.scancode - SDL_SCANCODE_A));
    }
    return key.scancode == SDL_SCANCODE_SPACE ? ' ' : 0;
  }

  static Modifiers KeyModifiers(const SDL_Keysym& key) {
    const Uint16 m = key.mod;
    const bool altgr = (m & (KMOD_RALT | KMOD_MODE)) != 0;
    const bool lone_alt = (m & KMOD_LALT) != 0 && !altgr;
    return {(m & KMOD_SHIFT) != 0, (m & KMOD_CTRL) != 0 || altgr, lone_alt || altgr};
  }

  // Keys as the console knows them. AltGr is Ctrl+Alt, as on the desktops
  // this system comes from, so AltGr+Q gives the Alt code and then its
  // character. Ctrl or a lone Alt keep the key's character to themselves.
  void KeyDown(const SDL_Keysym& key, ConsoleEvents& sink) {
    const Uint16 m = key.mod;
    const bool altgr = (m & (KMOD_RALT | KMOD_MODE)) != 0;
    const bool ctrl = (m & KMOD_CTRL) != 0;
    const bool lone_alt = (m & KMOD_LALT) != 0 && !altgr;
    const Modifiers mods = KeyModifiers(key);
    text_mods_ = mods;
    drop_text_ = ctrl || lone_alt;
    const SDL_Keycode sym = key.sym;
    if (sym == SDLK_CANCEL || (sym == SDLK_PAUSE && ctrl)) {
      sink.KeyDown(SpecialKey::kCancel, mods);
      return;
    }
    std::optional<SpecialKey> special = FindKey(kSpecialKeys, std::size(kSpecialKeys), sym);
    if (!special && !(m & KMOD_NUM)) special = FindKey(kKeypadKeys, std::size(kKeypadKeys), sym);
    if (special) {
      sink.KeyDown(*special, mods);
      return;
    }
    const bool letter = sym >= SDLK_a && sym <= SDLK_z;
    const bool digit = sym >= SDLK_0 && sym <= SDLK_9;
    if (mods.alt && (letter || digit)) {
      sink.AltKeyDown(static_cast<char>(sym), mods);
      return;
    }
    if (lone_alt) return;
    switch (sym) {
      case SDLK_RETURN:
      case SDLK_KP_ENTER: sink.CharTyped(13, mods); return;
      case SDLK_BACKSPACE: sink.CharTyped(8, mods); return;
      case SDLK_ESCAPE: sink.CharTyped(27, mods); return;
      case SDLK_TAB: sink.CharTyped(9, mods); return;
      default: break;
    }
    if (ctrl && letter) sink.CharTyped(static_cast<uint8_t>(sym - SDLK_a + 1), mods);
    if (ctrl && sym == SDLK_LEFTBRACKET) sink.CharTyped(27, mods);
    if (ctrl && sym == SDLK_BACKSLASH) sink.CharTyped(28, mods);
    if (ctrl && sym == SDLK_RIGHTBRACKET) sink.CharTyped(29, mods);
  }

  void TextTyped(const char* utf8, ConsoleEvents& sink) {
    if (drop_text_) {
      drop_text_ = false;
      return;
    }
    for (char c : Utf8ToAnsi(utf8)) sink.CharTyped(static_cast<uint8_t>(c), text_mods_);
  }

  VideoSettings video_;
  const TextGrid* grid_ = nullptr;
  const ColourMap* colours_ = nullptr;
  FontRequest font_request_;
  std::unique_ptr<ConsoleFont> font_;
  std::unique_ptr<ConsoleFont> magnifier_font_;
  int magnifier_factor_ = 0;
  int cell_w_ = 1;
  int cell_h_ = 1;
  SDL_Window* window_ = nullptr;
  DescriptorWatcher watcher_;
  SDL_Surface* text_ = nullptr;
  SDL_Surface* strip_ = nullptr;
  SDL_Rect strip_at_{};
  SDL_Surface* picture_ = nullptr;
  SDL_Rect picture_at_{};
  // Columns [first, end) of a row changed since the row was last drawn into
  // the text image.
  struct Stale {
    int first = kColumns;
    int end = 0;
  };
  Stale stale_[kRows];
  int scrolls_pending_ = 0;
  // What to send at the next showing, and when the last one was.
  std::vector<SDL_Rect> dirty_;
  bool whole_dirty_ = false;
  std::chrono::steady_clock::time_point last_present_;
  std::chrono::steady_clock::time_point last_event_look_;
  // The grid as the console last told it, which the showing thread may read.
  TextGrid shown_{};
  std::shared_ptr<VideoLock> lock_ = std::make_shared<VideoLock>();
  std::thread shower_;
  std::condition_variable_any left_;
  bool deferred_ = false;  // something written waits for the next frame
  bool stop_showing_ = false;
  int caret_column_ = 0;
  int caret_row_ = 0;
  bool awaiting_key_ = false;
  bool focused_ = false;
  Modifiers text_mods_;
  bool drop_text_ = false;
  bool failed_ = false;
};

}  // namespace

bool WindowDisplayReachable(const Displays& displays) {
  if (!displays.x11.empty() && X11DisplayAnswers(displays.x11)) return true;
  return WaylandDisplayAnswers(displays.wayland, displays.runtime_dir);
}

std::unique_ptr<ConsoleFrontEnd> MakeWindowFrontEnd(std::string* error) {
  // Without SDL2, SDL2_ttf or fontconfig there is no window, as without a
  // display: the caller falls back to the terminal.
  if (!OpenWindowLibraries()) {
    *error = "SDL2, SDL2_ttf or fontconfig cannot be loaded";
    return nullptr;
  }
  // Signals to end are the program's to handle (platform/signals), whatever
  // shows the console.
  Sdl().SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  XSetErrorHandler(IgnoreXError);
  Sdl().SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // The grid goes to the display as plain images: the window is never made
  // again for a 3D renderer, and no 3D driver is needed.
  Sdl().SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // SDL's own rule drops any click that comes within 10 ms of its delayed
  // handling of a focus change, activating or not; the console's rule, a
  // button held as the focus comes, is applied instead.
  Sdl().SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (Sdl().SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *error = Sdl().SDL_GetError();
    return nullptr;
  }
  return std::make_unique<WindowFrontEnd>();
}

}  // namespace morventa
