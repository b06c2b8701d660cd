// A fuzz target that never returns from an input starting with "hang": the suite's check that
// its short fuzz runs report a hanging input as a finding (fuzz/CMakeLists.txt).
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size >= 4 && std::memcmp(data, "hang", 4) == 0)
        for (volatile unsigned spin = 0;; spin = spin + 1) {
        }
    return 0;
}
