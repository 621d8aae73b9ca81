// SDL2's video, SDL2_ttf and fontconfig, opened when a window is first asked
// for: a script run in the terminal or in plain lines never loads them and
// the sixty libraries they bring.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include "platform/shared_library.h"

namespace morventa {

// SDL_BlitSurface is a macro over SDL_UpperBlit.
#define SDL_VIDEO_FUNCTIONS(X)                                                                   \
  X(SDL_UpperBlit) X(SDL_CreateRGBSurfaceWithFormat) X(SDL_CreateWindow) X(SDL_DestroyWindow)    \
  X(SDL_FillRect) X(SDL_FreeSurface) X(SDL_GetClipboardText) X(SDL_GetDisplayBounds)             \
  X(SDL_GetDisplayUsableBounds) X(SDL_GetError) X(SDL_GetGlobalMouseState) X(SDL_GetModState)    \
  X(SDL_GetNumVideoDisplays) X(SDL_GetTicks64) X(SDL_GetWindowBordersSize)                       \
  X(SDL_GetWindowDisplayIndex) X(SDL_GetWindowSurface) X(SDL_GetWindowWMInfo)                    \
  X(SDL_HasClipboardText) X(SDL_HasIntersection) X(SDL_HideWindow) X(SDL_InitSubSystem)          \
  X(SDL_IntersectRect) X(SDL_LockSurface) X(SDL_MapRGB) X(SDL_PollEvent) X(SDL_PushEvent)        \
  X(SDL_QuitSubSystem) X(SDL_RaiseWindow) X(SDL_RestoreWindow) X(SDL_SetClipRect)                \
  X(SDL_SetClipboardText) X(SDL_SetHint) X(SDL_SetSurfaceColorMod) X(SDL_SetWindowMaximumSize)   \
  X(SDL_SetWindowMinimumSize) X(SDL_SetWindowPosition) X(SDL_SetWindowSize)                      \
  X(SDL_SetWindowTitle) X(SDL_ShowWindow) X(SDL_UnionRect) X(SDL_UnlockSurface)                  \
  X(SDL_UpdateWindowSurfaceRects) X(SDL_WaitEventTimeout) X(SDL_free) X(SDL_ConvertSurfaceFormat) \
  X(SDL_SetSurfaceBlendMode) X(SDL_SoftStretchLinear)

#define TTF_FUNCTIONS(X)                                                                     \
  X(TTF_CloseFont) X(TTF_FontAscent) X(TTF_FontHeight) X(TTF_FontLineSkip)                   \
  X(TTF_GlyphIsProvided32) X(TTF_GlyphMetrics32) X(TTF_Init) X(TTF_OpenFontIndex)            \
  X(TTF_RenderGlyph32_Blended) X(TTF_SetFontHinting) X(TTF_SetFontSize) X(TTF_SetFontStyle)  \
  X(TTF_WasInit)

#define FONTCONFIG_FUNCTIONS(X)                                                                 \
  X(FcConfigSubstitute) X(FcDefaultSubstitute) X(FcFontMatch) X(FcInit) X(FcPatternAddBool)    \
  X(FcPatternAddInteger) X(FcPatternAddString) X(FcPatternCreate) X(FcPatternDestroy)          \
  X(FcPatternGetInteger) X(FcPatternGetString) X(FcWeightFromOpenType) X(FcWeightToOpenType)

struct SdlVideo {
  SDL_VIDEO_FUNCTIONS(MORVENTA_LIBRARY_POINTER)
};
struct SdlTtf {
  TTF_FUNCTIONS(MORVENTA_LIBRARY_POINTER)
};
struct Fontconfig {
  FONTCONFIG_FUNCTIONS(MORVENTA_LIBRARY_POINTER)
};

// Opens the three on the first call; false, then and ever after, when any
// one is missing.
bool OpenWindowLibraries();

// Only after OpenWindowLibraries succeeded.
const SdlVideo& Sdl();
const SdlTtf& Ttf();
const Fontconfig& Fc();

}  // namespace morventa
