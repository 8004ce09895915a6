/*
 * Encodes interleaved float samples to one MP3 stream in memory: it sets LAME up, feeds it chunks,
 * flushes it, then overwrites the stream's first frame with the finished header. The order is
 * fixed, since the settings must be in place before lame_init_params and the header is complete
 * only after the flush. On failure out may hold part of a stream, so it counts only when encode
 * returns true.
 */
#include "Mp3Encoder.h"

#include <lame/lame.h>

#include <algorithm>
#include <memory>

namespace assetc {

namespace {

// LAME's VBR scale, 0 best .. 9 smallest; 6 keeps our mono music near 64-80 kbps.
constexpr float kVbrQuality = 6.0f;
constexpr int kChunk = 8192;

// Lets unique_ptr close the encoder on every return path.
struct LameClose {
    void operator()(lame_global_flags* g) const { lame_close(g); }
};

}  // namespace

bool Mp3Encoder::encode(const std::vector<float>& pcm, int rate, int channels,
                        std::vector<unsigned char>& out, std::string& error) {
    std::unique_ptr<lame_global_flags, LameClose> lame(lame_init());
    if (!lame) {
        error = "the MP3 encoder could not start";
        return false;
    }
    lame_global_flags* g = lame.get();
    lame_set_num_channels(g, channels);
    lame_set_in_samplerate(g, rate);
    // Set to the input rate so that LAME does not choose a lower one and resample.
    lame_set_out_samplerate(g, rate);
    lame_set_mode(g, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_VBR(g, vbr_default);
    lame_set_VBR_quality(g, kVbrQuality);
    lame_set_bWriteVbrTag(g, 1);
    // An ID3 tag at the front would move the reserved frame away from the start of out, where the
    // header is copied at the end.
    lame_set_write_id3tag_automatic(g, 0);
    if (lame_init_params(g) < 0) {
        error = "the MP3 encoder refused its settings";
        return false;
    }

    out.clear();
    std::vector<float> leftBuf(kChunk), rightBuf(kChunk);
    // Room for LAME's worst case on one chunk: 1.25 bytes a sample plus 7200, here 17440.
    std::vector<unsigned char> buf(kChunk * 5 / 4 + 7200);
    // channels must not be 0; leftover samples that do not make a whole frame are dropped.
    const size_t frames = pcm.size() / channels;
    for (size_t at = 0; at < frames; at += kChunk) {
        int n = static_cast<int>(std::min<size_t>(kChunk, frames - at));
        for (int i = 0; i < n; ++i) {
            leftBuf[i] = pcm[(at + i) * channels];
            // For mono, channels - 1 is 0 and both buffers get the same sample; for stereo it
            // picks the second.
            rightBuf[i] = pcm[(at + i) * channels + (channels - 1)];
        }
        int written = lame_encode_buffer_ieee_float(g, leftBuf.data(), rightBuf.data(), n,
                                                    buf.data(), static_cast<int>(buf.size()));
        if (written < 0) {
            error = "the MP3 encoder failed (" + std::to_string(written) + ")";
            return false;
        }
        out.insert(out.end(), buf.begin(), buf.begin() + written);
    }
    int written = lame_encode_flush(g, buf.data(), static_cast<int>(buf.size()));
    if (written < 0) {
        error = "the MP3 encoder failed to flush (" + std::to_string(written) + ")";
        return false;
    }
    out.insert(out.end(), buf.begin(), buf.begin() + written);

    // The stream opens with a blank frame reserved for this header; fill it in now that the
    // frame count, delay and padding are known.
    size_t tag = lame_get_lametag_frame(g, buf.data(), buf.size());
    if (tag == 0 || tag > out.size()) {
        error = "the MP3 encoder gave no LAME header";
        return false;
    }
    std::copy(buf.begin(), buf.begin() + static_cast<long>(tag), out.begin());
    return true;
}

}  // namespace assetc
