// The channel operations of the script commands: ESCREVE, LE, FECHA and
// OBSERVA reach a channel through these whatever it holds, a text file or a
// connection.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "system/channels.h"

namespace morventa {

class Runtime;

// The channel operations. Each shows "Erro no processamento de arquivo" and
// fails for a channel it cannot use; file and connection errors themselves
// only set OperationStatus.

// ESCREVE #n.
bool WriteChannel(Runtime& rt, int channel, std::string_view text, bool line_end);
// One line from the channel; a channel that is not open, or a file opened for
// writing, cannot be read.
bool ReadChannel(Runtime& rt, int channel, std::string& line);
// LE #n v: the line read goes to the variable in slot (as TakeVariable gives
// it); at the end of a file the variable is emptied and the status is 1.
bool ReadChannelLine(Runtime& rt, int channel, int slot);
// The channel becomes an open socket channel holding the connection; a file
// still open there is closed first, its buffered lines written.
void AttachConnection(Runtime& rt, int channel, std::unique_ptr<ChannelConnection> connection);
// Whether an open socket channel has data waiting (OBSERVA #n); files and
// closed channels have none.
bool ChannelHasData(Runtime& rt, int channel);
// Whether LE #n would answer at once on an open socket channel (OBSERVA
// LINHA #n): a whole line waits, or the peer has closed.
bool ChannelHasLine(Runtime& rt, int channel);

}  // namespace morventa
