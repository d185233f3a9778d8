#pragma once
// Hands the pages the memory allocator keeps free back to the system. Threads allocate from
// arenas of their own, and the allocator keeps what they free there for reuse: a player's
// threads free their pictures so, and over an evening of opening and closing movies that is tens
// of megabytes the process holds and nothing uses.

namespace platform::os {

// Returns every whole free page of every arena; takes a few milliseconds at most.
void ReturnFreedMemory();

}  // namespace platform::os
