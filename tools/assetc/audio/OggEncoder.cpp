/*
 * Encodes interleaved float samples to an Ogg Vorbis stream in memory. Samples go into libvorbis
 * in chunks and come out as packets, which libogg gathers into pages that are appended to out. The
 * three header packets must come first, then the audio, then an end mark that lets the last blocks
 * out. VorbisState holds the library state these steps share.
 */
#include "OggEncoder.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace assetc {

namespace {

constexpr float kQuality = 0.3f;
constexpr int kSerial = 0x51424c54;
constexpr int kChunk = 4096;

// Copies the page at once, because its pointers lead into the stream state and hold only until the
// next call on it.
void appendPage(const ogg_page& page, std::vector<unsigned char>& out) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// Owns the libvorbis state so that every way out of encode() frees it.
struct VorbisState {
    vorbis_info info{};
    vorbis_comment comment{};
    vorbis_dsp_state dsp{};
    vorbis_block block{};
    ogg_stream_state stream{};
    // True once dsp and block are set up; until then the destructor must not clear them.
    bool dspReady = false;

    VorbisState() {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
        ogg_stream_init(&stream, kSerial);
    }
    ~VorbisState() {
        // Torn down in reverse of the set-up, with info last because dsp refers to it.
        ogg_stream_clear(&stream);
        if (dspReady) {
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
    // The libvorbis structs point at one another, so a copy would refer to the original's members
    // and free the same memory again.
    VorbisState(const VorbisState&) = delete;
    VorbisState& operator=(const VorbisState&) = delete;

    // Moves each block that is ready through analysis and into pages. Packets that do not yet fill
    // a page wait in stream for a later call.
    void drain(std::vector<unsigned char>& out) {
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                ogg_page page;
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    appendPage(page, out);
                }
            }
        }
    }
};

}  // namespace

bool OggEncoder::encode(const std::vector<float>& pcm, int rate, int channels,
                        std::vector<unsigned char>& out, std::string& error) {
    VorbisState v;
    if (vorbis_encode_init_vbr(&v.info, channels, rate, kQuality) != 0) {
        error = "the Ogg Vorbis encoder refused its settings";
        return false;
    }
    vorbis_analysis_init(&v.dsp, &v.info);
    vorbis_block_init(&v.dsp, &v.block);
    v.dspReady = true;

    out.clear();
    ogg_packet head, comm, code;
    vorbis_analysis_headerout(&v.dsp, &v.comment, &head, &comm, &code);
    ogg_stream_packetin(&v.stream, &head);
    ogg_stream_packetin(&v.stream, &comm);
    ogg_stream_packetin(&v.stream, &code);
    ogg_page page;
    // Flushing instead of waiting for full pages closes the header pages here, so that audio
    // starts on a fresh one.
    while (ogg_stream_flush(&v.stream, &page) != 0) {
        appendPage(page, out);
    }

    const size_t frames = pcm.size() / channels;
    for (size_t at = 0; at < frames; at += kChunk) {
        int n = static_cast<int>(std::min<size_t>(kChunk, frames - at));
        float** buffer = vorbis_analysis_buffer(&v.dsp, n);
        for (int i = 0; i < n; ++i) {
            for (int c = 0; c < channels; ++c) {
                // libvorbis wants one array per channel: in stereo, frame 3 of the first chunk
                // comes from pcm[6] and pcm[7].
                buffer[c][i] = pcm[(at + i) * channels + c];
            }
        }
        vorbis_analysis_wrote(&v.dsp, n);
        v.drain(out);
    }
    // A count of 0 marks the end of the input; without it the last samples would stay inside the
    // encoder.
    vorbis_analysis_wrote(&v.dsp, 0);
    v.drain(out);
    while (ogg_stream_flush(&v.stream, &page) != 0) {
        appendPage(page, out);
    }
    return true;
}

}  // namespace assetc
