/*
 * Computes simple signals as interleaved 16-bit samples and serialises them as AUD1 or SAMP images
 * or as RIFF/WAVE files. soundwrite_MakeSignal fills a SoundSource, and soundwrite_Write checks it
 * and hands it to image or wave, which build the whole file in a byte vector. Images hold the
 * first channel alone, while PCM wave files keep all channels. Sizes that depend on later bytes
 * are written first as placeholders and patched at the end. The two public string results are
 * empty on success.
 */
#include "mksound/sound_write.h"

#include <cmath>
#include <cstring>

#include "sound/ima_adpcm.h"
#include "tool_support.h"

namespace {

constexpr uint32_t kHeaderBytes = 16;
// Counted in samples, so the guard takes 8 bytes in a 16-bit image and 4 in an 8-bit one.
constexpr uint32_t kGuardSamples = 4;
// Odd, so appendChunk also writes a pad byte after the 2049 zeros.
constexpr uint32_t kLargeChunkBytes = 2049;
// Added to the data chunk's stated size alone; no such bytes are written.
constexpr uint32_t kOversizeBytes = 4096;
constexpr uint32_t kMaxSignalFrames = 1u << 26;  // 50 minutes at 22050 Hz

// Takes exactly four characters, which is why the id "fmt " needs its trailing space.
void appendId(std::vector<uint8_t>* out, const char* id) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(id[i]));
}

void appendHalf(std::vector<uint8_t>* out, uint32_t v) {
    out->push_back(static_cast<uint8_t>(v));
    out->push_back(static_cast<uint8_t>(v >> 8));
}

// Overwrites four existing bytes, lowest first; it does not grow the vector.
void patchWord(std::vector<uint8_t>* out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*out)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A chunk's id, size and bytes, and the pad byte after an odd size.
void appendChunk(std::vector<uint8_t>* out, const char* id, const std::vector<uint8_t>& data) {
    appendId(out, id);
    // The stated size leaves out the pad byte: 5 bytes of data give a size of 5 and 14 bytes in
    // all.
    tool_AppendWord(out, static_cast<uint32_t>(data.size()));
    out->insert(out->end(), data.begin(), data.end());
    if (data.size() & 1) out->push_back(0);
}

// Keeps the high byte and moves the middle to 128: -32768 becomes 0, 0 becomes 128 and 32767
// becomes 255.
uint8_t unsigned8(int16_t s) { return static_cast<uint8_t>((s >> 8) + 128); }

// Steps by the channel count, which must not be 0 or the loop would not advance; soundwrite_Write
// checks that first.
std::vector<int16_t> firstChannel(const SoundSource& source) {
    std::vector<int16_t> mono;
    for (size_t i = 0; i < source.samples.size(); i += source.channels) mono.push_back(source.samples[i]);
    return mono;
}

void appendImageHeader(std::vector<uint8_t>* out, const char* magic, uint32_t length, uint32_t rate,
                       uint8_t gainShift, bool is16) {
    appendId(out, magic);
    tool_AppendWord(out, length);
    tool_AppendWord(out, soundwrite_RateFactor(rate));
    out->push_back(gainShift);
    out->push_back(0);
    out->push_back(0);
    out->push_back(is16 ? 1 : 0);
}

// Writes the header, the first channel and, for AUD1 with the guard on, four more samples. These
// wrap around the sound: samples a, b, c are followed by a, b, c, a. An empty sound gets four
// zeros.
std::vector<uint8_t> image(const SoundSource& source, const SoundWriteOptions& options) {
    const std::vector<int16_t> mono = firstChannel(source);
    const bool samp = options.format == SoundFileFormat::Samp;
    const bool is16 = options.format == SoundFileFormat::Aud1Pcm16;
    std::vector<uint8_t> out;
    // The length is in samples rather than bytes and does not include the guard.
    appendImageHeader(&out, samp ? "SAMP" : "AUD1", static_cast<uint32_t>(mono.size()), source.rate,
                      options.gainShift, is16);
    // SAMP stores unsigned bytes centred on 128, whereas 8-bit AUD1 stores the signed high byte.
    auto put = [&](int16_t s) {
        if (samp)
            out.push_back(unsigned8(s));
        else if (is16)
            appendHalf(&out, static_cast<uint16_t>(s));
        else
            out.push_back(static_cast<uint8_t>(s >> 8));
    };
    for (int16_t s : mono) put(s);
    // A sample shorter than the guard repeats itself into it, as a loop does.
    if (!samp && options.guard)
        for (uint32_t i = 0; i < kGuardSamples; ++i) put(mono.empty() ? int16_t{0} : mono[i % mono.size()]);
    return out;
}

std::vector<uint8_t> formatChunk(const SoundSource& source, bool adpcm, uint32_t bits) {
    std::vector<uint8_t> fmt;
    // Bytes of one frame for PCM, so two channels of 16 bits give 4; for ADPCM it is the size of a
    // whole block.
    const uint32_t blockAlign = adpcm ? kAdpcmBlockBytes : source.channels * bits / 8;
    appendHalf(&fmt, adpcm ? 0x11 : 1);
    appendHalf(&fmt, source.channels);
    tool_AppendWord(&fmt, source.rate);
    // Computed in 64 bits, as the product can pass 32 bits. For ADPCM the multiplication comes
    // before the division, so little is lost to rounding.
    const uint64_t perSecond = adpcm ? uint64_t{source.rate} * kAdpcmBlockBytes / kAdpcmBlockSamples
                                     : uint64_t{source.rate} * blockAlign;
    tool_AppendWord(&fmt, static_cast<uint32_t>(perSecond));
    appendHalf(&fmt, blockAlign);
    appendHalf(&fmt, bits);
    if (adpcm) {
        // The size of the extra format bytes, namely the two that hold the samples per block.
        appendHalf(&fmt, 2);
        appendHalf(&fmt, kAdpcmBlockSamples);
    }
    return fmt;
}

void appendExtra(std::vector<uint8_t>* out, SoundExtraChunk extra) {
    switch (extra) {
        case SoundExtraChunk::List: {
            std::vector<uint8_t> info;
            appendId(&info, "INFO");
            appendChunk(&info, "INAM", {'T', 'o', 'n', 'e'});
            appendChunk(&info, "ISFT", {'m', 'k', 's', 'o', 'u', 'n', 'd', 0});
            appendChunk(out, "LIST", info);
            break;
        }
        // Writes only the 12-byte header of an inner RIFF. Its size is later set to reach the end
        // of the file, so it encloses whatever chunks follow.
        case SoundExtraChunk::NestedRiff:
            appendId(out, "RIFF");
            tool_AppendWord(out, 0);  // patched once the file's length is known
            appendId(out, "WAVE");
            break;
        case SoundExtraChunk::OddPadded:
        case SoundExtraChunk::OddUnpadded: {
            // Assembled by hand because appendChunk would pad the inner chunk. The body is 4 + 4 +
            // 4 + 5 = 17 bytes, and without the pad byte the next chunk starts at an odd offset.
            std::vector<uint8_t> info;
            appendId(&info, "INFO");
            appendId(&info, "INAM");
            tool_AppendWord(&info, 5);
            for (char c : {'T', 'o', 'n', 'e', '\0'}) info.push_back(static_cast<uint8_t>(c));
            appendId(out, "LIST");
            tool_AppendWord(out, static_cast<uint32_t>(info.size()));
            out->insert(out->end(), info.begin(), info.end());
            if (extra == SoundExtraChunk::OddPadded) out->push_back(0);
            break;
        }
        case SoundExtraChunk::Large:
            appendChunk(out, "junk", std::vector<uint8_t>(kLargeChunkBytes, 0));
            break;
        case SoundExtraChunk::Oversized:
        case SoundExtraChunk::Misplaced:
            break;  // they change the data chunk
    }
}

bool has(const SoundWriteOptions& options, SoundExtraChunk extra) {
    for (SoundExtraChunk e : options.extras)
        if (e == extra) return true;
    return false;
}

std::vector<uint8_t> dataBytes(const SoundSource& source, SoundFileFormat format) {
    std::vector<uint8_t> data;
    // The encoder takes a single channel, which soundwrite_Write ensures before it gets here.
    if (format == SoundFileFormat::WaveAdpcm) return soundwrite_EncodeAdpcm(source.samples, nullptr);
    for (int16_t s : source.samples) {
        if (format == SoundFileFormat::WavePcm8)
            data.push_back(unsigned8(s));
        else
            appendHalf(&data, static_cast<uint16_t>(s));
    }
    return data;
}

std::vector<uint8_t> wave(const SoundSource& source, const SoundWriteOptions& options) {
    const bool adpcm = options.format == SoundFileFormat::WaveAdpcm;
    const uint32_t bits = adpcm ? 4 : (options.format == SoundFileFormat::WavePcm8 ? 8 : 16);
    const std::vector<uint8_t> data = dataBytes(source, options.format);
    std::vector<uint8_t> out;
    appendId(&out, "RIFF");
    tool_AppendWord(&out, 0);
    appendId(&out, "WAVE");
    std::vector<size_t> nested;
    for (SoundExtraChunk e : options.extras) {
        // Remembers an offset taken before the header is appended; a pointer would not survive the
        // vector's growth.
        if (e == SoundExtraChunk::NestedRiff) nested.push_back(out.size());
        appendExtra(&out, e);
    }
    auto appendData = [&] {
        appendChunk(&out, "data", data);
        // Steps back from the end over the data, its pad byte and the size field. With 5 data
        // bytes the chunk is 14 long, and 14 - 5 - 1 - 4 = 4 is the size's offset in it.
        if (has(options, SoundExtraChunk::Oversized))
            patchWord(&out, out.size() - data.size() - (data.size() & 1) - 4,
                      static_cast<uint32_t>(data.size() + kOversizeBytes));
    };
    // Puts the data chunk ahead of the format chunk; otherwise it comes last, after the optional
    // fact chunk.
    const bool misplaced = has(options, SoundExtraChunk::Misplaced);
    if (misplaced) appendData();
    appendChunk(&out, "fmt ", formatChunk(source, adpcm, bits));
    // ADPCM gets a fact chunk in any case, with the sample count unless one was given; PCM gets
    // one on request.
    if (adpcm || options.factGiven) {
        std::vector<uint8_t> fact;
        tool_AppendWord(&fact,
                        options.factGiven ? options.factCount : static_cast<uint32_t>(source.samples.size()));
        appendChunk(&out, "fact", fact);
    }
    if (!misplaced) appendData();
    // Has to follow the last append. The size leaves out the id and the size field, hence the 8.
    patchWord(&out, 4, static_cast<uint32_t>(out.size() - 8));
    for (size_t at : nested) patchWord(&out, at + 4, static_cast<uint32_t>(out.size() - at - 8));
    return out;
}

}  // namespace

// The ratio of the rate to 44100 with 29 fraction bits, rounded to nearest by adding half the
// divisor. 44100 gives 536870912 and 22050 gives half of that.
uint32_t soundwrite_RateFactor(uint32_t rate) {
    const uint64_t f = ((uint64_t{rate} << 29) + 22050) / 44100;
    // From 352800 Hz, a ratio of 8, the result no longer fits 32 bits and is held at the maximum.
    return f > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(f);
}

std::string soundwrite_MakeSignal(const std::string& name, uint32_t frames, uint32_t channels, uint32_t rate,
                                  double hz, int32_t amplitude, SoundSource* out) {
    if (channels != 1 && channels != 2) return "a channel count of " + std::to_string(channels) + " (1 or 2)";
    if (rate == 0) return "a rate of 0";
    if (frames > kMaxSignalFrames)
        return "a frame count of " + std::to_string(frames) + " (at most " + std::to_string(kMaxSignalFrames) + ")";
    if (amplitude < 0 || amplitude > 32767)
        return "an amplitude of " + std::to_string(amplitude) + " (0..32767)";
    const double kTurn = 2.0 * 3.14159265358979323846;
    // A fixed seed, so the noise is the same on each run.
    uint32_t noise = 0x2545F491u;
    std::vector<int16_t> mono(frames);
    for (uint32_t k = 0; k < frames; ++k) {
        // Derived from k each time rather than summed, so rounding errors do not build up over a
        // long signal.
        const double phase = kTurn * hz * k / rate;
        double v;
        if (name == "cosine") {
            v = amplitude * std::cos(phase);
        } else if (name == "sine") {
            v = amplitude * std::sin(phase);
        } else if (name == "square") {
            // The fraction of the current cycle decides the sign: the first half is positive, the
            // second negative.
            v = std::fmod(hz * k / rate, 1.0) < 0.5 ? amplitude : -amplitude;
        } else if (name == "ramp") {
            // Runs from -amplitude to +amplitude inclusive: 5 frames at 100 give -100, -50, 0, 50,
            // 100. Fewer than two frames would divide by zero.
            v = frames < 2 ? 0.0 : -amplitude + 2.0 * amplitude * k / (frames - 1);
        } else if (name == "noise") {
            noise = noise * 1664525u + 1013904223u;
            // Takes the upper 16 bits as a signed value and scales it, so the result stays within
            // the amplitude.
            v = static_cast<double>(static_cast<int32_t>(noise) >> 16) * amplitude / 32768.0;
        } else if (name == "silence") {
            v = 0;
        } else {
            return "no signal '" + name + "' (cosine, sine, square, ramp, noise, silence)";
        }
        // Fits because no signal exceeds the amplitude, which was limited to 32767 above.
        mono[k] = static_cast<int16_t>(std::lround(v));
    }
    out->rate = rate;
    out->channels = channels;
    out->samples.clear();
    for (int16_t s : mono) {
        out->samples.push_back(s);
        // The second channel is the first at half level, so the two can be told apart; the
        // division rounds toward zero.
        if (channels == 2) out->samples.push_back(static_cast<int16_t>(s / 2));
    }
    return "";
}

// Encodes block by block. Each block opens with one exact sample and the current step index,
// followed by 4-bit codes. The step index carries over from block to block. If decoded is given,
// it receives one value per input sample, as a decoder would produce it.
std::vector<uint8_t> soundwrite_EncodeAdpcm(const std::vector<int16_t>& mono, std::vector<int16_t>* decoded) {
    std::vector<uint8_t> out;
    if (decoded) decoded->clear();
    AdpcmState state{0, 0};
    for (size_t start = 0; start < mono.size(); start += kAdpcmBlockSamples) {
        const size_t block = out.size();
        // A short last block still takes its full size, with zeros after its final code.
        out.resize(block + kAdpcmBlockBytes, 0);
        state.sample = mono[start];
        out[block] = static_cast<uint8_t>(state.sample);
        out[block + 1] = static_cast<uint8_t>(static_cast<uint16_t>(state.sample) >> 8);
        out[block + 2] = static_cast<uint8_t>(state.stepIndex);
        out[block + 3] = 0;
        if (decoded) decoded->push_back(mono[start]);
        for (uint32_t i = 1; i < kAdpcmBlockSamples && start + i < mono.size(); ++i) {
            // Measured against the decoder's last output rather than the previous input, so coding
            // errors are corrected by later codes instead of adding up.
            int32_t diff = mono[start + i] - state.sample;
            uint32_t code = 0;
            if (diff < 0) {
                code = 8;
                diff = -diff;
            }
            int32_t step = kAdpcmStepTable[state.stepIndex];
            // Tries the step, its half and its quarter in turn. A difference of 10 at step 7 sets
            // bit 4 and leaves 3, then sets bit 2 at step 3, giving code 6.
            for (uint32_t bit = 4; bit != 0; bit >>= 1, step >>= 1) {
                if (diff >= step) {
                    code |= bit;
                    diff -= step;
                }
            }
            // Advances the sample and step index exactly as playback will, which the next
            // difference relies on.
            const int16_t s = adpcm_DecodeCode(&state, code);
            if (decoded) decoded->push_back(s);
            const size_t at = block + kAdpcmBlockHeaderBytes + (i - 1) / 2;
            // The first code of a pair goes into the low four bits and the second into the high
            // four. Combining them with OR relies on the block having been filled with zeros.
            out[at] = static_cast<uint8_t>(out[at] | ((i - 1) % 2 == 0 ? code : code << 4));
        }
    }
    return out;
}

std::string soundwrite_Write(const SoundSource& source, const SoundWriteOptions& options,
                             std::vector<uint8_t>* out) {
    if (source.channels != 1 && source.channels != 2)
        return "a channel count of " + std::to_string(source.channels) + " (1 or 2)";
    if (source.rate == 0) return "a rate of 0";
    if (source.samples.size() % source.channels != 0) return "samples that do not make whole frames";
    // A frame takes at most 4 bytes, two channels of 16 bits, so this keeps the data's byte count
    // within 32 bits.
    if (source.samples.size() / source.channels > UINT32_MAX / 4) return "more samples than a length holds";
    const bool isImage = options.format == SoundFileFormat::Aud1Pcm8 ||
                         options.format == SoundFileFormat::Aud1Pcm16 ||
                         options.format == SoundFileFormat::Samp;
    // Images have no chunk structure that could hold them. As with the other checks, the output is
    // still unchanged when this returns.
    if (isImage && !options.extras.empty()) return "extra chunks in an AUD1 or SAMP image";
    if (options.format == SoundFileFormat::WaveAdpcm && source.channels != 1)
        return "ADPCM of more than one channel";
    *out = isImage ? image(source, options) : wave(source, options);
    return "";
}
