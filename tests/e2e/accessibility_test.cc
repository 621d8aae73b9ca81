// MSAA in the real quintera, following a real GTK program on a virtual X
// server with a window manager and a desktop session's accessibility bus
// of its own: the focus moving in the program is heard while the script
// waits, and the objects read back as the program shows them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "tests/doubles/desktop_programs.h"
#include "tests/doubles/virtual_desktop.h"
#include "tests/support/plain_session.h"
#include "tests/support/run_program.h"

namespace morventa::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kWaitMs = 15000;

// The object read, as the script writes it: name|code|role|state|value|area.
constexpr const char* kShowObject = R"(
@mostra
msaa nome $nome
msaa codigo $cod
msaa tipo $tipo
msaa estado $est
msaa valor $val
msaa area a b w h
escreve $prefixo $nome "|" $cod "|" $tipo "|" $est "|" $val "|" a "," b "," w "," h
retorna
@evento
seja c 0
seja n 0
enquanto c = 0
  msaa checa c
  se c = 0
    espera ms 20
    soma n 1
    se n > 500
      seja c 2
    fim se
  fim se
fim enquanto
se c = 2
  escreve "nenhum evento"
fim se
se c = 1
  seja $prefixo "evento: "
  chama @mostra
fim se
retorna
)";

class Accessibility : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!desktop_.available()) GTEST_SKIP() << "Xvfb could not start";
    wm_ = std::make_unique<WindowManager>(desktop_.display_name());
    ASSERT_TRUE(wm_->running()) << "openbox did not start";
    session_ = std::make_unique<AccessibilitySession>(desktop_.display_name());
    if (!session_->trouble().empty()) GTEST_SKIP() << "no accessibility bus: " << session_->trouble();
    app_ = std::make_unique<AccessibleWindow>(desktop_.display_name(), *session_);
    ASSERT_TRUE(app_->WaitReady(kWaitMs)) << "the GTK window did not come up";
    home_ = MakeTempDir();
  }

  void TearDown() override {
    script_.reset();
    app_.reset();
    session_.reset();
    wm_.reset();
    if (!home_.empty()) fs::remove_all(home_);
  }

  std::map<std::string, std::string> Environment() {
    return PlainScriptEnvironment(desktop_.display_name(), home_, session_->environment());
  }

  void Start(const std::string& script) {
    WriteFile(home_ + "/teste.q", script + kShowObject);
    script_ = std::make_unique<PlainSession>(std::vector<std::string>{QUINTERA_BINARY, home_ + "/teste.q"},
                                             Environment(), home_);
  }

  // The next whole line of the script's output that starts with the text.
  std::string Line(const std::string& start) {
    size_t at = std::string::npos, end = std::string::npos;
    script_->WaitUntil(
        [&] {
          at = script_->output().find(start, next_);
          end = at == std::string::npos ? at : script_->output().find('\n', at);
          return end != std::string::npos;
        },
        kWaitMs);
    if (end == std::string::npos) return "(nothing)";
    next_ = end;
    std::string line = script_->output().substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }

  // The session's accessibility (org.a11y.Status IsEnabled): turned off or
  // on as a desktop's settings do, and whether it is on.
  void TurnAccessibility(bool on) {
    const ProgramResult r = RunProgram({"/usr/bin/gdbus", "call", "--session", "--dest", "org.a11y.Bus",
                                        "--object-path", "/org/a11y/bus", "--method",
                                        "org.freedesktop.DBus.Properties.Set", "org.a11y.Status", "IsEnabled",
                                        on ? "<true>" : "<false>"},
                                       "", session_->environment(), "/");
    ASSERT_EQ(r.status, 0) << r.err;
  }
  std::string AccessibilityOn() {
    const ProgramResult r = RunProgram({"/usr/bin/gdbus", "call", "--session", "--dest", "org.a11y.Bus",
                                        "--object-path", "/org/a11y/bus", "--method",
                                        "org.freedesktop.DBus.Properties.Get", "org.a11y.Status", "IsEnabled"},
                                       "", session_->environment(), "/");
    return r.out;
  }

  // The registry told the program that someone listens to focus changes,
  // or no longer does.
  bool ProgramHears(bool listening) {
    const std::string start = listening ? "ouvinte " : "sem ouvinte ";
    return !app_->WaitForLine([&](const std::string& l) {
      return l.starts_with(start) && l.find("ocused") != std::string::npos;
    }, kWaitMs).empty();
  }

  // The object's area contains the widget's centre.
  void ExpectAreaAround(const std::string& line, const AccessibleWindow::Point& centre) {
    const size_t bar = line.rfind('|');
    int left = 0, top = 0, width = 0, height = 0;
    ASSERT_EQ(std::sscanf(line.c_str() + bar + 1, "%d,%d,%d,%d", &left, &top, &width, &height), 4) << line;
    EXPECT_GT(width, 0) << line;
    EXPECT_GT(height, 0) << line;
    EXPECT_TRUE(centre.x >= left && centre.x < left + width && centre.y >= top && centre.y < top + height)
        << line << " centre " << centre.x << "," << centre.y;
  }

  VirtualDesktop desktop_;
  std::unique_ptr<WindowManager> wm_;
  std::unique_ptr<AccessibilitySession> session_;
  std::unique_ptr<AccessibleWindow> app_;
  std::unique_ptr<PlainSession> script_;
  std::string home_;
  size_t next_ = 0;
};

TEST_F(Accessibility, FollowsTheFocusReadsObjectsAndStops) {
  TurnAccessibility(false);
  ASSERT_EQ(AccessibilityOn(), "(<false>,)\n");
  Start(R"(msaa checa c
escreve "antes: " c
msaa monitora
escreve "monitorando"
le $passo
chama @evento
le $passo
chama @evento
le x
le y
msaa captura x y
seja $prefixo "captura: "
chama @mostra
le x
le y
msaa captura x y
chama @mostra
msaa fim
escreve "parado"
le $passo
msaa checa c
escreve "depois do fim: " c
msaa monitora
escreve "de novo"
le $passo
chama @evento
termina
)");
  EXPECT_EQ(Line("antes: "), "antes: 0");
  ASSERT_EQ(Line("monitorando"), "monitorando");
  // Following turns the desktop's accessibility on, for the programs that
  // tell only then.
  EXPECT_EQ(AccessibilityOn(), "(<true>,)\n");
  ASSERT_TRUE(ProgramHears(true));

  // The script waits for a key while the focus moves.
  ASSERT_TRUE(app_->Focus("caixa", kWaitMs));
  script_->Send(KeyBytes("<Enter>"));
  std::string line = Line("evento: ");
  EXPECT_TRUE(line.starts_with("evento: Marcar tudo|44|check box|marcado||")) << line;
  ExpectAreaAround(line, app_->Centre("caixa", kWaitMs));

  ASSERT_TRUE(app_->Focus("campo", kWaitMs));
  script_->Send(KeyBytes("<Enter>"));
  line = Line("evento: ");
  EXPECT_TRUE(line.starts_with("evento: Campo|42|text||texto inicial|")) << line;
  ExpectAreaAround(line, app_->Centre("campo", kWaitMs));

  // The greyed-out button, under a point of the screen.
  const AccessibleWindow::Point button = app_->Centre("botao", kWaitMs);
  script_->Send(KeyBytes(std::to_string(button.x) + "<Enter>" + std::to_string(button.y) + "<Enter>"));
  line = Line("captura: ");
  EXPECT_TRUE(line.starts_with("captura: Enviar|43|push button|indisponível||")) << line;
  ExpectAreaAround(line, button);

  // An object with no role tells nothing else either; the area stays the
  // button's.
  const AccessibleWindow::Point nameless = app_->Centre("sem_papel", kWaitMs);
  script_->Send(KeyBytes(std::to_string(nameless.x) + "<Enter>" + std::to_string(nameless.y) + "<Enter>"));
  EXPECT_EQ(Line("captura: "), "captura: |0||||" + line.substr(line.rfind('|') + 1));

  // Stopped, the focus moving is not heard: following again, the first
  // event is the focus that moves after.
  ASSERT_EQ(Line("parado"), "parado");
  ASSERT_TRUE(ProgramHears(false));
  ASSERT_TRUE(app_->Focus("aviso", kWaitMs));
  script_->Send(KeyBytes("<Enter>"));
  EXPECT_EQ(Line("depois do fim: "), "depois do fim: 0");
  ASSERT_EQ(Line("de novo"), "de novo");
  ASSERT_TRUE(ProgramHears(true));
  ASSERT_TRUE(app_->Focus("campo", kWaitMs));
  script_->Send(KeyBytes("<Enter>"));
  line = Line("evento: ");
  EXPECT_TRUE(line.starts_with("evento: Campo|42|")) << line;
  EXPECT_EQ(script_->WaitExit(), 0) << script_->output();
}

// Without a desktop session's bus the script runs on: nothing is heard and
// nothing is found, and nothing is said about it.
TEST(AccessibilityWithoutBus, MonitoringHearsNothingAndTheScriptGoesOn) {
  const std::string home = MakeTempDir();
  WriteFile(home + "/teste.q", R"(msaa monitora
msaa checa c
msaa captura 10 10
msaa codigo k
msaa nome $n
escreve "checa " c " codigo " k " nome [" $n "]"
msaa fim
)");
  const ProgramResult r = RunProgram({QUINTERA_BINARY, home + "/teste.q"}, "",
                                     {{"MORVENTA_CONSOLE", "plain"}, {"MORVENTA_AUDIO", "null"},
                                      {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home + "/sem-barramento"},
                                      {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"HOME", home},
                                      {"XDG_CONFIG_HOME", home + "/config"}},
                                     home);
  fs::remove_all(home);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("checa 0 codigo 0 nome []"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace morventa::testing
