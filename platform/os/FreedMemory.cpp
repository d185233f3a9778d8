/*
 * Calls glibc's malloc_trim with no padding, keeping no extra free top space.
 */
#include "platform/os/FreedMemory.h"

#include <malloc.h>

namespace platform::os {

void ReturnFreedMemory() {
    malloc_trim(0);
}

}  // namespace platform::os
