// A terminal's keys taken one by one as they are typed, and the terminal
// given back as it was at every end of the program: a normal end, an
// exception that leaves main, exit, and a fatal signal. One terminal per
// process.
#pragma once

namespace morventa {

// Switches the terminal on fd to key mode: no line editing, no echo, and
// Ctrl+C, Ctrl+S and Ctrl+Z read as keys. output_processing keeps the
// terminal's own handling of what is written (a line feed moving to the
// start of the next line), for a stream of lines; without it every byte
// goes to the screen as written. restore_sequence, when given (a string
// that lives for the whole run), is written to fd as the mode is left.
// False when fd is no terminal.
bool EnterKeyMode(int fd, bool output_processing, const char* restore_sequence = nullptr);
// Gives the terminal its modes back. Async-signal-safe; nothing when the
// mode is not on.
void LeaveKeyMode();
bool InKeyMode();

}  // namespace morventa
