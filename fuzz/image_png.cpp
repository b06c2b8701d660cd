// The PNG decoder on the bytes of one file.
#include "FuzzSupport.h"

#include "platform/d3d/PImageDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzImageDecoder(DecodePng, data, size);
    return 0;
}
