/*
 * Hands out a larger compiled-in picture as raw bytes, copied when stored as is and otherwise
 * unpacked and checked for exact size.
 */
#include <cstring>

#include "assets/assets.h"

#ifndef NV_NO_ZLIB
#include <zlib.h>
#endif

bool unpackTextPicture(const PackedTextPicture& packed, unsigned char* out) {
    if (packed.packedSize == packed.size) {
        std::memcpy(out, packed.data, packed.size);
        return true;
    }
#ifdef NV_NO_ZLIB
    return false;
#else
    uLongf size = packed.size;
    return uncompress(out, &size, packed.data, packed.packedSize) == Z_OK && size == packed.size;
#endif
}
