#pragma once
// AES in ECB mode over FFmpeg's block cipher.

#include <cstdint>

struct AVAES;

// Encrypts (encrypt true) or decrypts the length / 16 whole blocks of buffer in place, each block
// on its own (no initialisation vector). A trailing part shorter than a block stays as it is.
void AesEcbCrypt(AVAES* context, std::uint8_t* buffer, int length, bool encrypt);
