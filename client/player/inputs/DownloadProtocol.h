#pragma once
// The "download" protocol: "download:<address>" reads the inner address and keeps a copy of
// every byte read in the download file, each at its offset in the input, so that a seeking
// demuxer still leaves an exact copy of the parts it read.

#include <string>

// The copy's file name; empty (the default) refuses every "download" open.
void SetDownloadFileName(const std::string& name);
std::string DownloadFileName();

void RegisterDownloadProtocol();
