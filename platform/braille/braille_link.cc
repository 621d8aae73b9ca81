#include "platform/braille/braille_link.h"

#include <brlapi.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/shared_library.h"

namespace morventa {
namespace {

#define BRLAPI_FUNCTIONS(X)                                                                        \
  X(brlapi_getHandleSize) X(brlapi__openConnection) X(brlapi__closeConnection)                     \
  X(brlapi__setClientData) X(brlapi__getClientData) X(brlapi__setExceptionHandler)                 \
  X(brlapi__getDisplaySize) X(brlapi__setParameter) X(brlapi__ignoreKeys)                       \
  X(brlapi__acceptKeyRanges) X(brlapi__writeDots) X(brlapi__readKeyWithTimeout)                    \
  X(brlapi__enterTtyModeWithPath) X(brlapi__enterTtyMode) X(brlapi_error_location)

// BrlAPI is loaded when a display is first looked for, not by every script.
// Without the library there is no display, as without BRLTTY.
MORVENTA_LIBRARY_TABLE(Brlapi, BrlapiFunctions, BRLAPI_FUNCTIONS, MORVENTA_BRLAPI_SONAME)

// The server reports errors of ours (a refused request, a parameter it does
// not know) as exceptions; the library's own handler would print them and
// abort the program. Ours only notes that the link can no longer be trusted.
void BRLAPI_STDCALL QuietException(brlapi_handle_t* handle, int, brlapi_packetType_t, const void*,
                                   size_t) {
  if (auto* broken = static_cast<bool*>(BrlapiFunctions()->brlapi__getClientData(handle)))
    *broken = true;
}

brlapi_keyCode_t Command(brlapi_keyCode_t command) { return BRLAPI_KEY_TYPE_CMD | command; }

// Key codes carry flags (modifiers, how the key moved) in their top half;
// a range of one command takes it with any flags.
brlapi_range_t AnyFlags(brlapi_keyCode_t first, brlapi_keyCode_t last) {
  return {first, last | BRLAPI_KEY_FLAGS_MASK};
}

std::optional<BrailleKeyPress> FromSymbol(brlapi_keyCode_t code) {
  BrailleKeyPress key;
  const brlapi_keyCode_t sym = code & BRLAPI_KEY_CODE_MASK;
  if ((sym & 0x1F000000) == BRLAPI_KEY_SYM_UNICODE) {
    key.kind = BrailleKeyPress::Kind::kCharacter;
    key.code_point = static_cast<char32_t>(sym & 0x00FFFFFF);
    return key;
  }
  if (sym >= BRLAPI_KEY_SYM_FUNCTION && sym < BRLAPI_KEY_SYM_FUNCTION + 12) {
    key.kind = BrailleKeyPress::Kind::kSpecial;
    key.special = static_cast<SpecialKey>(static_cast<int>(SpecialKey::kF1) +
                                          static_cast<int>(sym - BRLAPI_KEY_SYM_FUNCTION));
    return key;
  }
  struct Named {
    brlapi_keyCode_t sym;
    uint8_t control;
    SpecialKey special;
  };
  static constexpr Named kNamed[] = {
      {BRLAPI_KEY_SYM_BACKSPACE, 8, SpecialKey::kF1},
      {BRLAPI_KEY_SYM_TAB, 9, SpecialKey::kF1},
      {BRLAPI_KEY_SYM_LINEFEED, 13, SpecialKey::kF1},
      {BRLAPI_KEY_SYM_ESCAPE, 27, SpecialKey::kF1},
      {BRLAPI_KEY_SYM_HOME, 0, SpecialKey::kHome},
      {BRLAPI_KEY_SYM_LEFT, 0, SpecialKey::kLeft},
      {BRLAPI_KEY_SYM_UP, 0, SpecialKey::kUp},
      {BRLAPI_KEY_SYM_RIGHT, 0, SpecialKey::kRight},
      {BRLAPI_KEY_SYM_DOWN, 0, SpecialKey::kDown},
      {BRLAPI_KEY_SYM_PAGE_UP, 0, SpecialKey::kPageUp},
      {BRLAPI_KEY_SYM_PAGE_DOWN, 0, SpecialKey::kPageDown},
      {BRLAPI_KEY_SYM_END, 0, SpecialKey::kEnd},
      {BRLAPI_KEY_SYM_INSERT, 0, SpecialKey::kInsert},
      {BRLAPI_KEY_SYM_DELETE, 0, SpecialKey::kDelete},
  };
  for (const Named& named : kNamed) {
    if (named.sym != sym) continue;
    if (named.control != 0) {
      key.kind = BrailleKeyPress::Kind::kControl;
      key.control = named.control;
    } else {
      key.kind = BrailleKeyPress::Kind::kSpecial;
      key.special = named.special;
    }
    return key;
  }
  // Plain Latin-1 characters come as their own code.
  if (sym >= 0x20 && sym < 0x100) {
    key.kind = BrailleKeyPress::Kind::kCharacter;
    key.code_point = static_cast<char32_t>(sym);
    return key;
  }
  return std::nullopt;
}

std::optional<BrailleKeyPress> FromCommand(brlapi_keyCode_t code) {
  BrailleKeyPress key;
  const brlapi_keyCode_t command = code & BRLAPI_KEY_CODE_MASK & ~BRLAPI_KEY_TYPE_MASK;
  const brlapi_keyCode_t block = command & BRLAPI_KEY_CMD_BLK_MASK;
  if (block == BRLAPI_KEY_CMD_PASSDOTS) {
    const auto argument = static_cast<int>(command & BRLAPI_KEY_CMD_ARG_MASK);
    key.kind = BrailleKeyPress::Kind::kDots;
    key.dots = argument & 0xFF;
    key.space = (argument & BRLAPI_DOTC) != 0;
    return key;
  }
  switch (command) {
    case BRLAPI_KEY_CMD_LNUP:
      key.kind = BrailleKeyPress::Kind::kLineUp;
      return key;
    case BRLAPI_KEY_CMD_LNDN:
      key.kind = BrailleKeyPress::Kind::kLineDown;
      return key;
    case BRLAPI_KEY_CMD_FWINLT:
      key.kind = BrailleKeyPress::Kind::kPanLeft;
      return key;
    case BRLAPI_KEY_CMD_FWINRT:
      key.kind = BrailleKeyPress::Kind::kPanRight;
      return key;
    case BRLAPI_KEY_CMD_LNBEG:
      key.kind = BrailleKeyPress::Kind::kLineStart;
      return key;
    case BRLAPI_KEY_CMD_LNEND:
      key.kind = BrailleKeyPress::Kind::kLineEnd;
      return key;
    default:
      return std::nullopt;
  }
}

class BrlapiLink : public BrailleLink {
 public:
  explicit BrlapiLink(const Brlapi& api)
      : api_(api),
        handle_(static_cast<brlapi_handle_t*>(std::calloc(1, api.brlapi_getHandleSize()))) {}
  ~BrlapiLink() override {
    if (fd_ >= 0) api_.brlapi__closeConnection(handle_);
    std::free(handle_);
  }
  BrlapiLink(const BrlapiLink&) = delete;
  BrlapiLink& operator=(const BrlapiLink&) = delete;

  bool Open(const BrailleSeat& seat) {
    if (!handle_) return false;
    fd_ = api_.brlapi__openConnection(handle_, nullptr, nullptr);
    if (fd_ < 0) return false;
    // The library's descriptor must not reach the programs we start.
    fcntl(fd_, F_SETFD, FD_CLOEXEC);
    api_.brlapi__setClientData(handle_, &broken_);
    api_.brlapi__setExceptionHandler(handle_, QuietException);
    unsigned int width = 0;
    unsigned int height = 0;
    if (api_.brlapi__getDisplaySize(handle_, &width, &height) < 0 || width == 0 || height == 0)
      return false;
    cells_ = static_cast<int>(width * height);
    if (!EnterSeat(seat)) return false;
    // Chords of the Braille keys come as dots, for our own table to read:
    // BRLTTY's table would make them characters of another alphabet.
    const brlapi_param_retainDots_t retain = 1;
    api_.brlapi__setParameter(handle_, BRLAPI_PARAM_RETAIN_DOTS, 0, BRLAPI_PARAMF_LOCAL, &retain,
                              sizeof retain);
    // The keys the console understands are ours; BRLTTY keeps the rest (its
    // menus, routing, preferences).
    // (brlapi__ignoreAllKeys, written out as the header's macro has it.)
    if (api_.brlapi__ignoreKeys(handle_, brlapi_rangeType_all, nullptr, 0) < 0) return false;
    const brlapi_range_t ranges[] = {
        AnyFlags(Command(BRLAPI_KEY_CMD_LNUP), Command(BRLAPI_KEY_CMD_LNDN)),
        AnyFlags(Command(BRLAPI_KEY_CMD_FWINLT), Command(BRLAPI_KEY_CMD_FWINRT)),
        AnyFlags(Command(BRLAPI_KEY_CMD_LNBEG), Command(BRLAPI_KEY_CMD_LNEND)),
        AnyFlags(Command(BRLAPI_KEY_CMD_PASSDOTS),
                 Command(BRLAPI_KEY_CMD_PASSDOTS | BRLAPI_KEY_CMD_ARG_MASK)),
        // The display's own keyboard keys, and the characters BRLTTY makes of
        // chords when it cannot keep them as dots.
        AnyFlags(BRLAPI_KEY_TYPE_SYM, BRLAPI_KEY_TYPE_SYM | BRLAPI_KEY_CODE_MASK),
    };
    if (api_.brlapi__acceptKeyRanges(handle_, ranges, sizeof ranges / sizeof ranges[0]) < 0)
      return false;
    return !broken_;
  }

  int cell_count() const override { return cells_; }
  int descriptor() const override { return fd_; }

  bool Write(const std::vector<uint8_t>& cells) override {
    if (broken_) return false;
    std::vector<unsigned char> dots(static_cast<size_t>(cells_), 0);
    std::memcpy(dots.data(), cells.data(), std::min(cells.size(), dots.size()));
    if (api_.brlapi__writeDots(handle_, dots.data()) < 0) broken_ = true;
    return !broken_;
  }

  std::optional<BrailleKeyPress> ReadKey(bool* lost) override {
    *lost = false;
    for (;;) {
      if (broken_) {
        *lost = true;
        return std::nullopt;
      }
      brlapi_keyCode_t code = 0;
      const int got = api_.brlapi__readKeyWithTimeout(handle_, 0, &code);
      if (got < 0) {
        // Interrupted by a signal: the console looks again at its next pump.
        const brlapi_error_t& error = *api_.brlapi_error_location();
        if (error.brlerrno == BRLAPI_ERROR_LIBCERR && error.libcerrno == EINTR) return std::nullopt;
        broken_ = true;
        continue;
      }
      if (got == 0) return std::nullopt;
      const std::optional<BrailleKeyPress> key =
          (code & BRLAPI_KEY_TYPE_MASK) == BRLAPI_KEY_TYPE_CMD ? FromCommand(code)
                                                               : FromSymbol(code);
      if (key) return key;
    }
  }

 private:
  bool EnterSeat(const BrailleSeat& seat) {
    if (seat.kind == BrailleSeat::Kind::kWindow && seat.window_id != 0) {
      const int window = static_cast<int>(seat.window_id);
      return api_.brlapi__enterTtyModeWithPath(handle_, &window, 1, nullptr) >= 0;
    }
    if (seat.kind == BrailleSeat::Kind::kTerminal &&
        api_.brlapi__enterTtyMode(handle_, BRLAPI_TTY_DEFAULT, nullptr) >= 0) {
      return true;
    }
    // A pseudo-terminal has no virtual console of its own ("can't determine
    // tty number"): the root of BRLTTY's tree is shown when nothing under it
    // has the focus.
    return api_.brlapi__enterTtyModeWithPath(handle_, nullptr, 0, nullptr) >= 0;
  }

  const Brlapi& api_;
  brlapi_handle_t* handle_;
  int fd_ = -1;
  int cells_ = 0;
  bool broken_ = false;
};

}  // namespace

std::unique_ptr<BrailleLink> ConnectBrailleDisplay(const BrailleSeat& seat) {
  if (seat.kind == BrailleSeat::Kind::kNone) return nullptr;
  const Brlapi* api = BrlapiFunctions();
  if (api == nullptr) return nullptr;
  auto link = std::make_unique<BrlapiLink>(*api);
  if (!link->Open(seat)) return nullptr;
  return link;
}

}  // namespace morventa
