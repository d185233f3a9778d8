#pragma once
// The "buffer" protocol: "buffer:<address>" reads the inner address in whole requests: every
// read fills the caller's buffer unless the input ends or fails first.

void RegisterBufferProtocol();
