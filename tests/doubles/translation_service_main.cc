// The stand-in of the translation service as a program of its own, so that
// the translator can be tried, and a package checked, without the internet:
// scripts/run demo starts it and points morventa-light at it.
//
//   translation_service AUTHORITY.pem ORBELA.ini
//
// It writes its test authority's certificate (for SSL_CERT_FILE) and the
// Orbela.ini that sends the translator's connections to it, then says
// "pronto PORT" on its standard output. It answers each line of a text with
// the line behind the target language in brackets ("[en] bom dia"), and it
// ends when its standard input ends: when whoever started it is gone.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <fstream>

#include "tests/doubles/translation_service.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "uso: %s AUTORIDADE.pem ORBELA.ini\n", argv[0]);
    return 2;
  }
  try {
    morventa::testing::TranslationService service(morventa::testing::TranslationService::Style::kLabelled);
    service.WriteAuthority(argv[1]);
    std::ofstream ini(argv[2], std::ios::binary);
    ini << service.Ini();
    ini.close();
    if (!ini) {
      std::fprintf(stderr, "%s: não foi possível escrever %s\n", argv[0], argv[2]);
      return 1;
    }
    std::printf("pronto %d\n", service.port());
    std::fflush(stdout);
    char buffer[256];
    while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}
