#pragma once
// A PNG as the pack's generator writes it: its shape chunk spliced in after the header (or just
// before the end), with its CRC spoilt on request.

#include <zlib.h>

#include <string>
#include <vector>

#include "engine/core/texture.h"

namespace core_test {

inline std::vector<uint8_t> shapeChunk(const core::ImageShape& shape) {
    const auto data = core::shapeChunkData(shape);
    return {data.begin(), data.end()};
}

inline std::string withShapeChunk(std::string png, const std::vector<uint8_t>& data, bool atEnd = false,
                                  bool badCrc = false) {
    std::string chunk(4, '\0');
    const uint32_t length = uint32_t(data.size());
    for (int i = 0; i < 4; ++i) chunk[size_t(i)] = char(length >> (24 - 8 * i));
    chunk += core::kShapeChunk;
    chunk.append(data.begin(), data.end());
    uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(chunk.data() + 4), uInt(chunk.size() - 4)));
    if (badCrc) crc ^= 1;
    for (int i = 0; i < 4; ++i) chunk += char(crc >> (24 - 8 * i));
    return png.insert(atEnd ? png.size() - 12 : 8 + 25, chunk);  // before IEND, or after IHDR
}

}  // namespace core_test
