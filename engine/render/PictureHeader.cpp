#include "engine/render/PictureHeader.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include "engine/core/Crc32.h"

namespace qb {

namespace {

uint32_t bigEndian32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The image header chunk (checked whole, its checksum included), then the chunk names up to the
// first image data: a transparency chunk makes an opaque colour type see-through.
std::optional<PictureHeader> readPng(std::ifstream& in, std::string& error) {
    unsigned char ihdr[25];  // length, name, 13 bytes of header, checksum
    if (!in.read(reinterpret_cast<char*>(ihdr), sizeof ihdr) || bigEndian32(ihdr) != 13 ||
        std::memcmp(ihdr + 4, "IHDR", 4) != 0 || crc32(ihdr + 4, 17) != bigEndian32(ihdr + 21)) {
        error = "damaged PNG header";
        return std::nullopt;
    }
    PictureHeader h;
    h.width = static_cast<int>(bigEndian32(ihdr + 8));
    h.height = static_cast<int>(bigEndian32(ihdr + 12));
    int colourType = ihdr[17];
    if (h.width <= 0 || h.height <= 0 || h.width > (1 << 15) || h.height > (1 << 15)) {
        error = "PNG of no usable size";
        return std::nullopt;
    }
    h.alpha = colourType == 3 || colourType == 4 || colourType == 6;
    for (int chunks = 0; !h.alpha && chunks < 64; ++chunks) {
        unsigned char head[8];
        if (!in.read(reinterpret_cast<char*>(head), sizeof head)) {
            break;  // the decoder will say what is wrong
        }
        if (std::memcmp(head + 4, "IDAT", 4) == 0) {
            break;
        }
        if (std::memcmp(head + 4, "tRNS", 4) == 0) {
            h.alpha = true;
            break;
        }
        in.seekg(static_cast<std::streamoff>(bigEndian32(head)) + 4, std::ios::cur);
    }
    return h;
}

// The markers up to the first frame header, which gives the size.
std::optional<PictureHeader> readJpeg(std::ifstream& in, std::string& error) {
    for (int markers = 0; markers < 256; ++markers) {
        int c = in.get();
        while (c == 0xFF) {
            c = in.get();  // fill bytes
        }
        if (c == EOF) {
            break;
        }
        // Markers that carry no length.
        if (c == 0x01 || (c >= 0xD0 && c <= 0xD8)) {
            continue;
        }
        if (c == 0xD9 || c == 0xDA) {
            break;  // end of picture or start of scan before any frame
        }
        unsigned char len[2];
        if (!in.read(reinterpret_cast<char*>(len), 2)) {
            break;
        }
        int length = (len[0] << 8) | len[1];
        if (length < 2) {
            break;
        }
        bool frame = c >= 0xC0 && c <= 0xCF && c != 0xC4 && c != 0xC8 && c != 0xCC;
        if (frame) {
            unsigned char f[5];
            if (length < 7 || !in.read(reinterpret_cast<char*>(f), sizeof f)) {
                break;
            }
            PictureHeader h;
            h.height = (f[1] << 8) | f[2];
            h.width = (f[3] << 8) | f[4];
            h.alpha = false;
            if (h.width <= 0 || h.height <= 0) {
                break;
            }
            return h;
        }
        in.seekg(length - 2, std::ios::cur);
        // The next marker must follow at once.
        if (in.peek() != 0xFF) {
            break;
        }
    }
    error = "damaged JPEG header";
    return std::nullopt;
}

}  // namespace

std::optional<PictureHeader> PictureHeader::read(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open the file";
        return std::nullopt;
    }
    unsigned char start[8] = {};
    in.read(reinterpret_cast<char*>(start), 2);
    if (in && start[0] == 0xFF && start[1] == 0xD8) {
        return readJpeg(in, error);
    }
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (in && in.read(reinterpret_cast<char*>(start + 2), 6) && std::memcmp(start, kPng, 8) == 0) {
        return readPng(in, error);
    }
    error = "neither a PNG nor a JPEG file";
    return std::nullopt;
}

}  // namespace qb
