// The one place that picks how the console is shown.
#pragma once

#include <string_view>

#include "platform/displays.h"
#include "platform/front_end.h"

namespace morventa {

// choice "window", "terminal" or "plain" chooses; otherwise a window when an
// X11 or Wayland display answers, else terminal when standard input and
// output are terminals, plain when either is a pipe or a file.
FrontEndFactory ChooseFrontEnd(std::string_view choice, const Displays& displays);

}  // namespace morventa
