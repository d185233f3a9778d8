#pragma once
// Files that change at once: a reader, and the disk after a power cut, sees the old file or the
// complete new one, never a part of it.

#include <filesystem>
#include <string_view>

namespace platform::os {

// Writes `bytes` into a temporary file made exclusively in the folder of `target` (no name or
// link planted there is followed), syncs it, renames it over `target` (a link there is replaced,
// a read-only file too) and syncs the folder. The new file gets `mode`.
// Throws std::system_error naming the file and the reason; the old target is then untouched and
// no temporary file stays.
void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         std::filesystem::perms mode = std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::owner_write);

// Moves the file `from` over `to`. On one file system a rename (the file is synced first); when
// the rename crosses file systems, a copy with the same mode into a temporary file in the folder
// of `to`, synced and renamed there, then `from` is removed. The folder of `to` is synced.
// Throws std::system_error naming the files and the reason; when the move itself failed, `from`
// and the old `to` are as they were and no temporary file stays.
void MoveFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace platform::os
