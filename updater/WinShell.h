#pragma once
// Where the updater itself lives.

#include <string>

// The folder of the running program (from /proc/self/exe) with a trailing "/"; empty when the
// link cannot be read.
std::string ProgramDirectory();
// Everything of `path` up to and including its last "/" (empty when there is none).
std::string FolderOf(const std::string& path);
