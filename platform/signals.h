// The program's signals, set once at its start for every front end alike.
//
// SIGINT, SIGTERM, SIGHUP and SIGQUIT ask the program to end: the handler
// only notes it, and the console ends the run at its next look (between
// script lines and in every wait) by the one path every other close takes,
// so buffered lines reach the disk and the exit status is 3. SIGPIPE is
// ignored: a peer or a tool that goes away makes a write fail instead of
// ending the program. Children started through Process get the default
// dispositions back.
#pragma once

namespace morventa {

// Ignores SIGPIPE and notes the ending signals from now on.
void InstallProgramSignals();
// SIGPIPE alone, for code that writes to sockets without the program's start
// (the tests of the network).
void IgnoreBrokenPipes();

// True once an ending signal came; cheap enough to ask on every script line.
bool EndingSignalled();
// Readable once an ending signal came, for waits in poll(); -1 before
// InstallProgramSignals.
int EndingSignalFd();

}  // namespace morventa
