#pragma once
// A local FIFO as the player's input. The library's file protocol opens one with a blocking open
// that waits for a writer, and no time-out can end that wait; the player opens it itself without
// waiting and reads it in short waits that ask the interrupt callback, so the time-out ends an
// open or a read with no writer.

#include "client/player/inputs/OwnInputs.h"

#include <string>

// The local path of an address that names a FIFO the file protocol would open (a plain path or
// "file:", the whitelist allowing "file"); empty for any other address.
std::string LocalFifoPath(const std::string& address, const TProtocolList& whitelist);

// Opens the FIFO at path (read only, not seekable) as a custom I/O context: 0 and *pb set, or a
// negative error. CloseOwnInput closes it.
int OpenLocalFifo(const std::string& path, const AVIOInterruptCB& interrupt, AVIOContext** pb);
