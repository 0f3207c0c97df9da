// A libFuzzer target over one entry of entries.h, chosen when the target is built.
#include "entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::SHAPE_FUZZ_ENTRY(fuzzing::Bytes(data, size));
    return 0;
}
