#include "platform/window/window_libraries.h"

#include "platform/shared_library.h"

namespace morventa {
namespace {

struct WindowLibraries {
  SdlVideo sdl;
  SdlTtf ttf;
  Fontconfig fc;
};

WindowLibraries& Tables() {
  static WindowLibraries libraries;
  return libraries;
}

}  // namespace

bool OpenWindowLibraries() {
  static const bool opened = [] {
    WindowLibraries& libraries = Tables();
    {
      SdlVideo& table = libraries.sdl;
      if (!OpenSharedLibrary(MORVENTA_SDL2_SONAME,
                             {SDL_VIDEO_FUNCTIONS(MORVENTA_LIBRARY_SYMBOL)})) {
        return false;
      }
    }
    {
      SdlTtf& table = libraries.ttf;
      if (!OpenSharedLibrary(MORVENTA_SDL2_TTF_SONAME, {TTF_FUNCTIONS(MORVENTA_LIBRARY_SYMBOL)})) {
        return false;
      }
    }
    Fontconfig& table = libraries.fc;
    return OpenSharedLibrary(MORVENTA_FONTCONFIG_SONAME,
                             {FONTCONFIG_FUNCTIONS(MORVENTA_LIBRARY_SYMBOL)});
  }();
  return opened;
}

const SdlVideo& Sdl() { return Tables().sdl; }
const SdlTtf& Ttf() { return Tables().ttf; }
const Fontconfig& Fc() { return Tables().fc; }

}  // namespace morventa
