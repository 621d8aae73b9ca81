// JANELA, DIGITA, ACIONA, CLICA, CAPTURA and HANDLE in the real quintera on a
// virtual X server with a window manager (openbox) and real programs: Tk
// windows with a text field and a button that tell what reached them.
// gtest first: Xlib's macros (None, Bool) would change its declarations.
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/doubles/desktop_programs.h"
#include "tests/doubles/virtual_desktop.h"
#include "tests/support/run_program.h"

namespace morventa::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kWaitMs = 10000;

class WindowCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!desktop_.available()) GTEST_SKIP() << "Xvfb could not start";
    x_ = XOpenDisplay(desktop_.display_name().c_str());
    ASSERT_NE(x_, nullptr);
    wm_ = std::make_unique<WindowManager>(desktop_.display_name());
    ASSERT_TRUE(wm_->running()) << "openbox did not start";
    home_ = MakeTempDir();
  }

  void TearDown() override {
    windows_.clear();
    wm_.reset();
    if (x_) XCloseDisplay(x_);
    if (!home_.empty()) fs::remove_all(home_);
  }

  // The server's keyboard layout; set before the programs start, as a
  // user's desktop has it.
  void UseLayout(const std::string& layout) {
    const auto r = RunProgram({"/usr/bin/setxkbmap", "-display", desktop_.display_name(), layout}, "", {}, "/");
    ASSERT_EQ(r.status, 0) << r.err;
  }

  // A Tk window, shown and known by its client window.
  TextWindow& Open(const std::string& title, const std::string& field = {}) {
    windows_.push_back(std::make_unique<TextWindow>(desktop_.display_name(), title, field));
    TextWindow& w = *windows_.back();
    EXPECT_TRUE(w.WaitReady(kWaitMs)) << title;
    clients_[&w] = ClientTitled(title);
    EXPECT_NE(clients_[&w], 0u) << title;
    return w;
  }
  Window Client(TextWindow& w) { return clients_[&w]; }

  // Runs a script (UTF-8) in the plain console; what it wrote.
  ProgramResult Run(const std::string& script, std::map<std::string, std::string> env = {}) {
    WriteFile(home_ + "/teste.q", script);
    return RunProgram({QUINTERA_BINARY, home_ + "/teste.q"}, "",
                      PlainScriptEnvironment(desktop_.display_name(), home_, std::move(env)), home_);
  }

  // Waits, as long as the properties of the root or the window keep
  // changing, until the test holds.
  bool WaitUntil(Window w, const std::function<bool()>& test) {
    XSelectInput(x_, DefaultRootWindow(x_), PropertyChangeMask);
    if (w) XSelectInput(x_, w, PropertyChangeMask | StructureNotifyMask);
    return WaitWithDeadline(kWaitMs, test, [&](int left) {
      XSync(x_, False);
      while (XPending(x_)) {
        XEvent e;
        XNextEvent(x_, &e);
      }
      if (test()) return true;
      pollfd p{ConnectionNumber(x_), POLLIN, 0};
      poll(&p, 1, left);
      return true;
    });
  }

  std::vector<long> Longs(Window w, const char* name, Atom type) {
    Atom actual;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    std::vector<long> out;
    if (XGetWindowProperty(x_, w, XInternAtom(x_, name, False), 0, 1024, False, type, &actual, &format, &count,
                           &after, &data) == Success && data && format == 32) {
      const long* items = reinterpret_cast<const long*>(data);
      out.assign(items, items + count);
    }
    if (data) XFree(data);
    return out;
  }

  // The managed window with the title (Tk names no process on its windows).
  Window ClientTitled(const std::string& title) {
    Window found = 0;
    const Atom utf8 = XInternAtom(x_, "UTF8_STRING", False);
    WaitUntil(0, [&] {
      for (long w : Longs(DefaultRootWindow(x_), "_NET_CLIENT_LIST", XA_WINDOW)) {
        Atom actual;
        int format;
        unsigned long count = 0, after;
        unsigned char* data = nullptr;
        XGetWindowProperty(x_, static_cast<Window>(w), XInternAtom(x_, "_NET_WM_NAME", False), 0, 1024, False,
                           utf8, &actual, &format, &count, &after, &data);
        if (data && std::string(reinterpret_cast<char*>(data), count) == title) found = static_cast<Window>(w);
        if (data) XFree(data);
      }
      return found != 0;
    });
    return found;
  }

  Window ClientOf(pid_t pid) {
    Window found = 0;
    WaitUntil(0, [&] {
      for (long w : Longs(DefaultRootWindow(x_), "_NET_CLIENT_LIST", XA_WINDOW)) {
        const auto p = Longs(static_cast<Window>(w), "_NET_WM_PID", XA_CARDINAL);
        if (!p.empty() && p[0] == pid) found = static_cast<Window>(w);
      }
      return found != 0;
    });
    return found;
  }

  bool Minimised(Window w) {
    const Atom wm_state = XInternAtom(x_, "WM_STATE", False);
    const auto s = Longs(w, "WM_STATE", wm_state);
    return !s.empty() && s[0] == 3;
  }
  bool HasState(Window w, const char* state) {
    const auto s = Longs(w, "_NET_WM_STATE", XA_ATOM);
    return std::find(s.begin(), s.end(), static_cast<long>(XInternAtom(x_, state, False))) != s.end();
  }
  Window Active() {
    const auto a = Longs(DefaultRootWindow(x_), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    return a.empty() ? 0 : static_cast<Window>(a[0]);
  }

  VirtualDesktop desktop_;
  Display* x_ = nullptr;
  std::unique_ptr<WindowManager> wm_;
  std::string home_;
  std::vector<std::unique_ptr<TextWindow>> windows_;
  std::map<TextWindow*, Window> clients_;
};

struct PatternCase {
  const char* pattern;
  int minimised;  // 0 "Bloco de notas", 1 "Notas da reunião", -1 none
};

class JanelaPattern : public WindowCommands, public ::testing::WithParamInterface<PatternCase> {};

TEST_P(JanelaPattern, MinimisesTheFirstWindowWhoseTitleMatchesOrSetsTheStatus) {
  const auto& c = GetParam();
  TextWindow* windows[] = {&Open("Bloco de notas"), &Open("Notas da reunião")};
  const auto r = Run(std::string("janela minimiza \"") + c.pattern + "\"\ncheca s\nescreve s\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, c.minimised < 0 ? "1\n" : "0\n");
  if (c.minimised >= 0) {
    EXPECT_TRUE(WaitUntil(Client(*windows[c.minimised]), [&] { return Minimised(Client(*windows[c.minimised])); }));
  }
  for (int i = 0; i < 2; ++i) {
    if (i != c.minimised) {
      EXPECT_FALSE(Minimised(Client(*windows[i]))) << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, JanelaPattern,
                         ::testing::Values(PatternCase{"*notas", 1}, PatternCase{"notas*", 0},
                                           PatternCase{"*BLOCO DE NOTAS*", 0}, PatternCase{"REUNIÃO", 1},
                                           PatternCase{"planilha", -1}));

TEST_F(WindowCommands, NormalBringsAMinimisedWindowBackToTheFrontAndCapturaReadsItsTitle) {
  TextWindow& bloco = Open("Bloco de notas");
  Open("Outra janela");
  const auto r = Run(
      "janela minimiza \"bloco\"\n"
      "janela normal \"bloco\"\n"
      "captura titulo t\nescreve t\n"
      "captura foco f\nconcatena f \"]\"\nescreve f\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // Our console is a pipe here: the window in front is not ours.
  EXPECT_EQ(r.out, "Bloco de notas\n]\n");
  EXPECT_FALSE(Minimised(Client(bloco)));
  EXPECT_EQ(Active(), Client(bloco));
}

TEST_F(WindowCommands, MaximizaAndNormal) {
  TextWindow& bloco = Open("Bloco de notas");
  const Window w = Client(bloco);
  ASSERT_EQ(Run("janela maximiza \"bloco\"\n").status, 0);
  EXPECT_TRUE(WaitUntil(w, [&] { return HasState(w, "_NET_WM_STATE_MAXIMIZED_VERT") &&
                                        HasState(w, "_NET_WM_STATE_MAXIMIZED_HORZ"); }));
  ASSERT_EQ(Run("janela normal \"bloco\"\n").status, 0);
  EXPECT_TRUE(WaitUntil(w, [&] { return !HasState(w, "_NET_WM_STATE_MAXIMIZED_VERT"); }));
}

TEST_F(WindowCommands, FechaAsksTheProgramToCloseAndNeverKillsOne) {
  TextWindow& bloco = Open("Bloco de notas");
  // A window whose program takes no close requests: asked, it would be killed.
  const unsigned long plain = desktop_.OpenWindow("Janela crua", 10, 10);
  ASSERT_NE(ClientTitled("Janela crua"), 0u) << "not managed";
  const auto r = Run("janela fecha \"bloco\"\njanela fecha \"crua\"\ncheca s\nescreve s\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "0\n");
  EXPECT_EQ(bloco.WaitForLine("fechada", kWaitMs), "fechada");
  EXPECT_TRUE(bloco.Ended(kWaitMs));
  EXPECT_TRUE(desktop_.WindowExists(plain));
}

TEST_F(WindowCommands, HiddenWindowsAreNotFound) {
  TextWindow& bloco = Open("Bloco de notas");
  XWithdrawWindow(x_, Client(bloco), DefaultScreen(x_));
  XSync(x_, False);
  const Window w = Client(bloco);
  ASSERT_TRUE(WaitUntil(0, [&] {
    const auto list = Longs(DefaultRootWindow(x_), "_NET_CLIENT_LIST", XA_WINDOW);
    return std::find(list.begin(), list.end(), static_cast<long>(w)) == list.end();
  }));
  const auto r = Run("janela normal \"bloco\"\ncheca s\nescreve s\n");
  EXPECT_EQ(r.out, "1\n");
}

// The same text typed in three layouts: one with no key for á (a spare key
// is bound to it), the Brazilian one (its dead acute, then a) and one with
// a key of its own for á.
class Digita : public WindowCommands, public ::testing::WithParamInterface<const char*> {};

TEST_P(Digita, TypesAccentedTextInTheLayoutOfTheServerThenEnter) {
  UseLayout(GetParam());
  TextWindow& bloco = Open("Bloco de notas");
  const auto r = Run("janela normal \"bloco\"\ndigita \"olá, mundo\"\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(bloco.WaitForLine([](const std::string& l) { return l.starts_with("enter: "); }, kWaitMs),
            "enter: olá, mundo");
}

INSTANTIATE_TEST_SUITE_P(Layouts, Digita, ::testing::Values("us", "br", "cz"));

TEST_F(WindowCommands, DigitaWithAmpersandLeavesOutEnter) {
  UseLayout("br");
  TextWindow& bloco = Open("Bloco de notas");
  const auto r = Run("janela normal \"bloco\"\ndigita \"Ação\" &\ndigita \" já\"\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(bloco.WaitForLine([](const std::string& l) { return l.starts_with("enter: "); }, kWaitMs),
            "enter: Ação já");
}

TEST_F(WindowCommands, DigitaKeepsTheTextsCaseWithCapsLockOnAndLeavesItOn) {
  TextWindow& bloco = Open("Bloco de notas");
  XkbLockModifiers(x_, XkbUseCoreKbd, LockMask, LockMask);
  XSync(x_, False);
  const auto r = Run("janela normal \"bloco\"\ndigita \"Bom dia\"\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(bloco.WaitForLine([](const std::string& l) { return l.starts_with("enter: "); }, kWaitMs),
            "enter: Bom dia");
  XkbStateRec state{};
  XkbGetState(x_, XkbUseCoreKbd, &state);
  EXPECT_TRUE(state.locked_mods & LockMask);
}

TEST_F(WindowCommands, DigitaTypesControlCharactersAsCtrlCombinations) {
  TextWindow& bloco = Open("Bloco de notas");
  const auto r = Run("janela normal \"bloco\"\nseja t chr \"#9\"\ndigita t &\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(bloco.WaitForLine("tecla: i ctrl", kWaitMs), "tecla: i ctrl") << ::testing::PrintToString(bloco.lines());
  EXPECT_EQ(std::count(bloco.lines().begin(), bloco.lines().end(), "tecla: Tab"), 0);
}

TEST_F(WindowCommands, AcionaPressesNamedKeysCodesAndCombinations) {
  TextWindow& bloco = Open("Bloco de notas");
  const auto r = Run(
      "janela normal \"bloco\"\n"
      "aciona \"F5\"\naciona \"#36\"\naciona \"ctrl+shift+s\"\naciona \"?\"\naciona \"shift+end\"\n");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* line : {"tecla: F5", "tecla: Home", "tecla: S ctrl shift", "tecla: question shift",
                           "tecla: End shift"}) {
    EXPECT_EQ(bloco.WaitForLine(line, kWaitMs), line);
  }
}

TEST_F(WindowCommands, ClicaClicksOnTheScreenOrFromTheWindowInFront) {
  TextWindow& bloco = Open("Bloco de notas");
  const int x = bloco.button_x(), y = bloco.button_y();
  // Window coordinates start inside the frame's left edge, 4 pixels below
  // the frame's top.
  const auto extents = Longs(Client(bloco), "_NET_FRAME_EXTENTS", XA_CARDINAL);
  ASSERT_EQ(extents.size(), 4u);
  const auto placed = desktop_.WindowPlacement(Client(bloco));
  const int rel_x = x - placed.x;
  const int rel_y = y - placed.y + static_cast<int>(extents[2]) - 4;
  // Window coordinates: the pointer goes to the button, and only goes.
  auto r = Run("janela normal \"bloco\"\nclica nulo " + std::to_string(rel_x) + " " + std::to_string(rel_y) + "\n");
  ASSERT_EQ(r.status, 0) << r.err;
  Window root, child;
  int px = 0, py = 0, wx, wy;
  unsigned int mask;
  XQueryPointer(x_, DefaultRootWindow(x_), &root, &child, &px, &py, &wx, &wy, &mask);
  EXPECT_EQ(px, x);
  EXPECT_EQ(py, y);
  r = Run("clica tela " + std::to_string(x) + ", " + std::to_string(y) + "\n");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(bloco.WaitForLine("clique", kWaitMs), "clique");
  // The program reads its events in order: a click of the move would have
  // come first.
  EXPECT_EQ(std::count(bloco.lines().begin(), bloco.lines().end(), "clique"), 1);
  r = Run("clica duplo tela " + std::to_string(x) + "," + std::to_string(y) + "\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(bloco.WaitForLine("duplo", kWaitMs), "duplo");
}

TEST_F(WindowCommands, CapturaCampoCopiesTheFieldsText) {
  TextWindow& bloco = Open("Bloco de notas", "conteúdo do campo");
  const auto r = Run("janela normal \"bloco\"\ncaptura campo c\nescreve c\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "conteúdo do campo\n");
  (void)bloco;
}

TEST_F(WindowCommands, HandleIsTheTerminalsWindowInAPlainConsole) {
  EXPECT_EQ(Run("handle h\nescreve h\n", {{"WINDOWID", "4242"}}).out, "4242\n");
}

TEST_F(WindowCommands, HandleIsTheConsolesOwnWindow) {
  WriteFile(home_ + "/teste.q", "handle h\ntitulo h\nle tecla k\n");
  const PreparedProgram program(
      {QUINTERA_BINARY, home_ + "/teste.q"},
      {{"DISPLAY", desktop_.display_name()}, {"MORVENTA_CONSOLE", "window"}, {"MORVENTA_AUDIO", "null"},
       {"HOME", home_}, {"XDG_CONFIG_HOME", home_ + "/config"}},
      home_);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    program.Exec();
  }
  const Window console = ClientOf(pid);
  std::string seen;
  EXPECT_TRUE(desktop_.WaitForTitle(console, [&](const std::string& t) { return t == std::to_string(console); },
                                    kWaitMs, &seen))
      << seen;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

}  // namespace
}  // namespace morventa::testing
