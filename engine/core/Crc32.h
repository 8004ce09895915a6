#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qb {

// The CRC-32 of zlib and PNG (polynomial 0xEDB88320, reflected, inverted at both ends): the
// store's check of its values, and a PNG chunk's.
uint32_t crc32(const unsigned char* data, size_t n);
inline uint32_t crc32(std::string_view data) {
    return crc32(reinterpret_cast<const unsigned char*>(data.data()), data.size());
}

}  // namespace qb
