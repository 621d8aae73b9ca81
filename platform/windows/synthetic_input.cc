// DesktopControl: synthetic keys and mouse clicks through XTest, in the
// keyboard layout the server has now.
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
// The typographic marks of Windows-1252 are in the publishing and technical sets.
#define XK_PUBLISHING
#define XK_TECHNICAL
#include <X11/keysym.h>

#include <algorithm>
#include <bit>
#include <iterator>

#include "platform/windows/desktop_control.h"
#include "platform/windows/x_connection.h"

namespace morventa {
namespace {

// Windows virtual-key codes and the keys they name here. Letters and digits
// are their own characters.
struct VirtualKey {
  int code;
  KeySym keysym;
};
constexpr VirtualKey kVirtualKeys[] = {
    {8, XK_BackSpace}, {9, XK_Tab},        {12, XK_Clear},      {13, XK_Return},
    {16, XK_Shift_L},  {17, XK_Control_L}, {18, XK_Alt_L},      {19, XK_Pause},
    {20, XK_Caps_Lock}, {27, XK_Escape},   {32, XK_space},      {33, XK_Prior},
    {34, XK_Next},     {35, XK_End},       {36, XK_Home},       {37, XK_Left},
    {38, XK_Up},       {39, XK_Right},     {40, XK_Down},       {44, XK_Print},
    {45, XK_Insert},   {46, XK_Delete},    {91, XK_Super_L},    {92, XK_Super_R},
    {93, XK_Menu},     {96, XK_KP_0},      {97, XK_KP_1},       {98, XK_KP_2},
    {99, XK_KP_3},     {100, XK_KP_4},     {101, XK_KP_5},      {102, XK_KP_6},
    {103, XK_KP_7},    {104, XK_KP_8},     {105, XK_KP_9},      {106, XK_KP_Multiply},
    {107, XK_KP_Add},  {109, XK_KP_Subtract}, {110, XK_KP_Decimal}, {111, XK_KP_Divide},
    {144, XK_Num_Lock}, {145, XK_Scroll_Lock},
    // The punctuation keys, where a US keyboard has them.
    {186, XK_semicolon}, {187, XK_equal}, {188, XK_comma}, {189, XK_minus},
    {190, XK_period},  {191, XK_slash},    {192, XK_grave},     {219, XK_bracketleft},
    {220, XK_backslash}, {221, XK_bracketright}, {222, XK_apostrophe},
};

KeySym VirtualKeySym(int code) {
  if (code >= 'A' && code <= 'Z') return XK_a + (code - 'A');
  if (code >= '0' && code <= '9') return XK_0 + (code - '0');
  if (code >= 112 && code <= 135) return XK_F1 + (code - 112);  // F1 to F24
  for (const auto& k : kVirtualKeys) {
    if (k.code == code) return k.keysym;
  }
  return NoSymbol;
}

// The keysyms X names the characters of Windows-1252 beyond Latin-1 with,
// besides the Unicode keysym every layout may use instead.
struct NamedKeysym {
  char32_t ch;
  KeySym keysym;
};
constexpr NamedKeysym kNamedKeysyms[] = {
    {U'\u20AC', XK_EuroSign},  {U'\u201A', XK_singlelowquotemark}, {U'\u0192', XK_function},
    {U'\u201E', XK_doublelowquotemark}, {U'\u2026', XK_ellipsis}, {U'\u2020', XK_dagger},
    {U'\u2021', XK_doubledagger}, {U'\u2030', XK_permille}, {U'\u0160', XK_Scaron},
    {U'\u0152', XK_OE},        {U'\u017D', XK_Zcaron},  {U'\u2018', XK_leftsinglequotemark},
    {U'\u2019', XK_rightsinglequotemark}, {U'\u201C', XK_leftdoublequotemark},
    {U'\u201D', XK_rightdoublequotemark}, {U'\u2013', XK_endash}, {U'\u2014', XK_emdash},
    {U'\u2122', XK_trademark}, {U'\u0161', XK_scaron},  {U'\u0153', XK_oe},
    {U'\u017E', XK_zcaron},    {U'\u0178', XK_Ydiaeresis},
};

KeySym UnicodeKeysym(char32_t ch) {
  if ((ch >= 0x20 && ch <= 0x7E) || (ch >= 0xA0 && ch <= 0xFF)) return ch;
  return 0x01000000 | ch;
}

KeySym DeadKeysym(Accent accent) {
  switch (accent) {
    case Accent::kGrave: return XK_dead_grave;
    case Accent::kAcute: return XK_dead_acute;
    case Accent::kCircumflex: return XK_dead_circumflex;
    case Accent::kTilde: return XK_dead_tilde;
    case Accent::kDiaeresis: return XK_dead_diaeresis;
    case Accent::kNone: break;
  }
  return NoSymbol;
}

}  // namespace

std::optional<KeyStroke> DesktopControl::Connection::FindKey(KeySym keysym) {
  XkbDescPtr xkb = XkbGetMap(dpy, XkbAllClientInfoMask, XkbUseCoreKbd);
  if (!xkb) return std::nullopt;
  XkbStateRec state{};
  XkbGetState(dpy, XkbUseCoreKbd, &state);
  std::optional<KeyStroke> best;
  for (int code = xkb->min_key_code; code <= xkb->max_key_code; ++code) {
    const int groups = XkbKeyNumGroups(xkb, code);
    if (groups == 0) continue;
    const int group = state.group < groups ? state.group : 0;
    const XkbKeyTypePtr type = XkbKeyKeyType(xkb, code, group);
    const int width = XkbKeyGroupWidth(xkb, code, group);
    for (int level = 0; level < width; ++level) {
      if (XkbKeySymEntry(xkb, code, level, group) != keysym) continue;
      // The modifiers that choose this level; Caps Lock is never one we press.
      std::optional<unsigned int> mods;
      if (level == 0) mods = 0;
      for (int i = 0; i < type->map_count && level > 0; ++i) {
        const XkbKTMapEntryRec& e = type->map[i];
        if (!e.active || e.level != level || (e.mods.mask & LockMask)) continue;
        if (!mods || std::popcount(e.mods.mask) < std::popcount(*mods)) mods = e.mods.mask;
      }
      if (!mods) continue;
      if (!best || std::popcount(*mods) < std::popcount(best->mods)) {
        best = KeyStroke{static_cast<KeyCode>(code), *mods};
      }
    }
  }
  XkbFreeKeyboard(xkb, 0, True);
  return best;
}

std::optional<KeyStroke> DesktopControl::Connection::BindSpareKey(KeySym keysym) {
  int low = 0, high = 0;
  XDisplayKeycodes(dpy, &low, &high);
  if (bound_keys.size() < 8) {
    int per_code = 0;
    KeySym* map = XGetKeyboardMapping(dpy, static_cast<KeyCode>(low), high - low + 1, &per_code);
    if (!map) return std::nullopt;
    // The highest empty keys, far from any key a keyboard has.
    for (int code = high; code >= low && bound_keys.size() < 8; --code) {
      const KeySym* syms = map + static_cast<size_t>(code - low) * per_code;
      bool empty = true;
      for (int i = 0; i < per_code; ++i) empty = empty && syms[i] == NoSymbol;
      if (empty) {
        bound_keys.push_back(static_cast<KeyCode>(code));
        break;
      }
    }
    XFree(map);
  }
  if (bound_keys.empty()) return std::nullopt;
  // The spare keys take characters in turn: the one given a new keysym is the
  // one used longest ago, which every program has long read.
  const KeyCode code = bound_keys[next_spare % bound_keys.size()];
  ++next_spare;
  KeySym syms[2] = {keysym, keysym};
  XChangeKeyboardMapping(dpy, code, 2, syms, 1);
  XSync(dpy, False);
  return KeyStroke{code, 0};
}

KeyCode DesktopControl::Connection::ModifierKey(unsigned int bit) {
  XModifierKeymap* modmap = XGetModifierMapping(dpy);
  if (!modmap) return 0;
  KeyCode code = 0;
  const int index = std::countr_zero(bit);
  for (int i = 0; i < modmap->max_keypermod && code == 0; ++i) {
    code = modmap->modifiermap[index * modmap->max_keypermod + i];
  }
  XFreeModifiermap(modmap);
  return code;
}

void DesktopControl::Connection::Press(KeyStroke stroke, const std::vector<KeyCode>& held) {
  std::vector<KeyCode> down = held;
  for (unsigned int bit = ShiftMask; bit <= Mod5Mask; bit <<= 1) {
    if (!(stroke.mods & bit)) continue;
    const KeyCode code = ModifierKey(bit);
    if (code && std::find(down.begin(), down.end(), code) == down.end()) down.push_back(code);
  }
  // Caps Lock left on by the user would turn the case of every letter typed:
  // it is let go for the key and locked again after.
  XkbStateRec state{};
  XkbGetState(dpy, XkbUseCoreKbd, &state);
  const bool caps_locked = state.locked_mods & LockMask;
  if (caps_locked) XkbLockModifiers(dpy, XkbUseCoreKbd, LockMask, 0);
  for (KeyCode code : down) XTestFakeKeyEvent(dpy, code, True, CurrentTime);
  XTestFakeKeyEvent(dpy, stroke.code, True, CurrentTime);
  XTestFakeKeyEvent(dpy, stroke.code, False, CurrentTime);
  for (KeyCode code : down) XTestFakeKeyEvent(dpy, code, False, CurrentTime);
  if (caps_locked) XkbLockModifiers(dpy, XkbUseCoreKbd, LockMask, LockMask);
  XSync(dpy, False);
}

namespace {

std::vector<KeyCode> HeldKeys(Display* dpy, KeyModifiers mods) {
  std::vector<KeyCode> held;
  if (mods.shift) held.push_back(XKeysymToKeycode(dpy, XK_Shift_L));
  if (mods.ctrl) held.push_back(XKeysymToKeycode(dpy, XK_Control_L));
  if (mods.alt) held.push_back(XKeysymToKeycode(dpy, XK_Alt_L));
  std::erase(held, 0);
  return held;
}

}  // namespace

void DesktopControl::TypeCharacter(char32_t ch, Accent accent, char32_t base) {
  Connection* c = Connect();
  if (!c) return;
  std::optional<KeyStroke> key = c->FindKey(UnicodeKeysym(ch));
  for (const auto& named : kNamedKeysyms) {
    if (!key && named.ch == ch) key = c->FindKey(named.keysym);
  }
  if (!key && accent != Accent::kNone) {
    const auto dead = c->FindKey(DeadKeysym(accent));
    const auto letter = c->FindKey(UnicodeKeysym(base));
    if (dead && letter) {
      c->Press(*dead, {});
      c->Press(*letter, {});
      return;
    }
  }
  if (!key) key = c->BindSpareKey(UnicodeKeysym(ch));
  if (key) c->Press(*key, {});
}

void DesktopControl::PressKey(int virtual_key, KeyModifiers mods) {
  Connection* c = Connect();
  if (!c) return;
  const KeySym keysym = VirtualKeySym(virtual_key);
  if (keysym == NoSymbol) return;
  std::optional<KeyStroke> key = c->FindKey(keysym);
  if (!key) key = c->BindSpareKey(keysym);
  // The key itself: a virtual key names a key, not the character a level of
  // it gives.
  if (key) c->Press({key->code, 0}, HeldKeys(c->dpy, mods));
}

void DesktopControl::PressCharacterKey(char32_t ch, KeyModifiers mods) {
  Connection* c = Connect();
  if (!c) return;
  std::optional<KeyStroke> key = c->FindKey(UnicodeKeysym(ch));
  if (!key) key = c->BindSpareKey(UnicodeKeysym(ch));
  if (key) c->Press(*key, HeldKeys(c->dpy, mods));
}

void DesktopControl::MovePointer(int x, int y) {
  Connection* c = Connect();
  if (!c) return;
  XTestFakeMotionEvent(c->dpy, DefaultScreen(c->dpy), x, y, CurrentTime);
  XSync(c->dpy, False);
}

void DesktopControl::Click(int count) {
  Connection* c = Connect();
  if (!c) return;
  // Where the pointer is, on whatever window lies under it, as a hand clicks.
  for (int i = 0; i < count; ++i) {
    XTestFakeButtonEvent(c->dpy, Button1, True, CurrentTime);
    XTestFakeButtonEvent(c->dpy, Button1, False, CurrentTime);
  }
  XSync(c->dpy, False);
}

}  // namespace morventa
