// The whole vocabulary of the language: the only place that knows every
// group of commands.
#pragma once

#include "interpreter/dispatch.h"

namespace morventa {

const CommandTable& LanguageCommands();

}  // namespace morventa
