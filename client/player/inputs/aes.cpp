#include "client/player/inputs/aes.h"

extern "C" {
#include <libavutil/aes.h>
}

void AesEcbCrypt(AVAES* context, std::uint8_t* buffer, int length, bool encrypt) {
    if (!context || !buffer || length < 16) {
        return;
    }
    // A null vector makes av_aes_crypt work block by block, which is ECB.
    av_aes_crypt(context, buffer, buffer, length / 16, nullptr, encrypt ? 0 : 1);
}
