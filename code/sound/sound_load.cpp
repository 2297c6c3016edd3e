// Sound files made into samples the mixer plays.
//
// "AUD1" images are samples already; "SAMP" images hold unsigned 8-bit
// samples under the same header. RIFF/WAVE files ("RIFF", size, "WAVE",
// then chunks of {id, u32 size, data}) are walked for at most 12 chunks:
// "RIFF" and "LIST" heads are stepped into (12 bytes), "fmt " (at most one)
// and "fact" are remembered, the first "data" chunk with bytes ends the
// walk; any other chunk above 2048 bytes is refused. A chunk of odd size is
// followed by a pad byte when the next byte is 0, since no chunk id starts
// with 0. From "fmt " only the low byte of the channel count, the rate and
// the bits per sample count: 8 unsigned PCM, 16 signed PCM, 4 mono IMA
// ADPCM (which needs "fact"'s sample count). Every offset is checked
// against the image in 64 bits; data is cut to the bytes the image holds
// and the ADPCM count to what the data holds.
//
// A sample is followed by a guard of its first 4 samples (round again when
// it is shorter), which the mixer's taps read past the end. PCM is
// converted in place, the first channel moved down behind the header; an
// image without room for its guard and ADPCM go to a new block.
#include <cstring>

#include "runtime/core_hooks.h"
#include "runtime/file.h"
#include "runtime/le32.h"
#include "runtime/mem.h"
#include "sound/ima_adpcm.h"
#include "sound/sound_load.h"

namespace {

constexpr uint64_t kHeaderBytes = sizeof(Aud1Sample);
constexpr uint64_t kGuardSamples = 4;
constexpr uint32_t kMaxChunks = 12;
constexpr uint64_t kMaxChunkBytes = 2048;
constexpr uint64_t kRiffHeadBytes = 12;  // "RIFF" or "LIST", size, form type
constexpr uint64_t kChunkHeadBytes = 8;
constexpr uint64_t kFmtFieldBytes = 16;
constexpr uint32_t kSampleAlign = 16;
const char* const kWavBlockName = "AudioWav";

bool isId(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

uint32_t rateFactor(uint32_t rate) {
    const uint64_t f = ((uint64_t{rate} << 29) + 22050) / 44100;
    return f > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(f);
}

void writeHeader(void* at, uint32_t length, uint32_t factor, uint8_t gainShift, bool is16) {
    Aud1Sample* s = static_cast<Aud1Sample*>(at);
    std::memcpy(s->magic, "AUD1", 4);
    s->length = length;
    s->rateFactor = factor;
    s->gainShift = gainShift;
    s->reserved13 = 0;
    s->is16Bit = is16 ? 1 : 0;
}

// The 4 samples behind length samples of sampleBytes each.
void writeGuard(uint8_t* samples, uint64_t length, uint64_t sampleBytes) {
    uint8_t* guard = samples + length * sampleBytes;
    for (uint64_t g = 0; g < kGuardSamples; ++g) {
        if (length == 0)
            std::memset(guard + g * sampleBytes, 0, sampleBytes);
        else
            std::memcpy(guard + g * sampleBytes, samples + (g % length) * sampleBytes, sampleBytes);
    }
}

// An image whose samples fit but its guard does not: the header and the
// samples in a new block with room for it; the image released either way.
Aud1Sample* copyWithGuard(void* image, uint64_t length, uint64_t sampleBytes, const char* name) {
    const uint64_t used = kHeaderBytes + length * sampleBytes;
    const uint64_t total = used + kGuardSamples * sampleBytes;
    void* block =
        total <= UINT32_MAX ? mem_GetMemEx(static_cast<uint32_t>(total), kSampleAlign, 0, name) : nullptr;
    if (block) {
        std::memcpy(block, image, used);
        writeGuard(static_cast<uint8_t*>(block) + kHeaderBytes, length, sampleBytes);
    }
    mem_FreeMem(image);
    return static_cast<Aud1Sample*>(block);
}

// "AUD1" as it is when its guard fits; "SAMP" made signed in place.
Aud1Sample* convertImage(uint8_t* b, uint64_t size, const char* name, const char** fatal) {
    if (size < kHeaderBytes) {
        *fatal = kAudioUnknownSoundFile;
        return nullptr;
    }
    const bool samp = isId(b, "SAMP");
    const uint64_t length = le32_Read(b + 4);
    const uint64_t sampleBytes = !samp && b[15] != 0 ? 2 : 1;
    if (kHeaderBytes + length * sampleBytes > size) {
        *fatal = kAudioUnknownSoundFile;
        return nullptr;
    }
    if (samp) {
        for (uint64_t i = 0; i < length; ++i)
            b[kHeaderBytes + i] = static_cast<uint8_t>(b[kHeaderBytes + i] - 128);
        std::memcpy(b, "AUD1", 4);
        b[13] = 0;
        b[15] = 0;
    }
    if (kHeaderBytes + (length + kGuardSamples) * sampleBytes > size)
        return copyWithGuard(b, length, sampleBytes, name);
    if (samp) writeGuard(b + kHeaderBytes, length, sampleBytes);
    return reinterpret_cast<Aud1Sample*>(b);
}

struct WaveChunks {
    uint64_t fmt = 0;  // offsets of the chunks' heads; 0 for none
    uint64_t fact = 0;
    uint64_t data = 0;  // of the data itself
    uint64_t dataBytes = 0;
};

bool walkChunks(const uint8_t* b, uint64_t size, WaveChunks* w) {
    uint64_t at = kRiffHeadBytes;
    for (uint32_t n = 0; n < kMaxChunks; ++n) {
        if (at + kChunkHeadBytes > size) return false;
        const uint8_t* c = b + at;
        const uint64_t chunkBytes = le32_Read(c + 4);
        if (isId(c, "RIFF") || isId(c, "LIST")) {
            at += kRiffHeadBytes;
            continue;
        }
        if (isId(c, "data") && chunkBytes > 0) {
            if (w->fmt == 0) return false;
            w->data = at + kChunkHeadBytes;
            w->dataBytes = chunkBytes < size - w->data ? chunkBytes : size - w->data;
            return true;
        }
        if (chunkBytes > kMaxChunkBytes) return false;
        if (isId(c, "fact")) {
            w->fact = at;
        } else if (isId(c, "fmt ")) {
            if (w->fmt != 0) return false;
            w->fmt = at;
        }
        uint64_t next = at + kChunkHeadBytes + chunkBytes;
        if ((chunkBytes & 1) && next < size && b[next] == 0) ++next;
        at = next;
    }
    return false;
}

// The first channel moved down behind the header, 8-bit made signed.
Aud1Sample* convertPcm(uint8_t* b, const WaveChunks& w, uint64_t sampleBytes, bool stereo, uint32_t factor) {
    const uint64_t frameBytes = sampleBytes * (stereo ? 2 : 1);
    const uint64_t length = w.dataBytes / frameBytes;
    uint8_t* out = b + kHeaderBytes;
    for (uint64_t i = 0; i < length; ++i) {
        const uint8_t* in = b + w.data + i * frameBytes;
        if (sampleBytes == 1) {
            out[i] = static_cast<uint8_t>(in[0] - 128);
        } else {
            out[2 * i] = in[0];
            out[2 * i + 1] = in[1];
        }
    }
    writeGuard(out, length, sampleBytes);
    writeHeader(b, static_cast<uint32_t>(length), factor, 0, sampleBytes == 2);
    return reinterpret_cast<Aud1Sample*>(b);
}

Aud1Sample* convertAdpcm(uint8_t* b, const WaveChunks& w, uint32_t factor, const char* name) {
    const uint64_t capacity = audio_AdpcmSampleCapacity(w.dataBytes);
    const uint32_t stored = le32_Read(b + w.fact + kChunkHeadBytes);
    const uint32_t count = stored < capacity ? stored : static_cast<uint32_t>(capacity);
    const uint64_t total = kHeaderBytes + (uint64_t{count} + kGuardSamples) * 2;
    void* block =
        total <= UINT32_MAX ? mem_GetMemEx(static_cast<uint32_t>(total), kSampleAlign, 0, name) : nullptr;
    if (block) {
        uint8_t* samples = static_cast<uint8_t*>(block) + kHeaderBytes;
        audio_DecodeAdpcm(b + w.data, w.dataBytes, count, reinterpret_cast<int16_t*>(samples));
        writeGuard(samples, count, 2);
        writeHeader(block, count, factor, 0, true);
        static_cast<Aud1Sample*>(block)->reserved14 = 0;
    }
    mem_FreeMem(b);
    return static_cast<Aud1Sample*>(block);
}

Aud1Sample* convertWave(uint8_t* b, uint64_t size, const char* name, const char** fatal) {
    WaveChunks w;
    *fatal = kAudioUnknownSoundFile;
    if (!walkChunks(b, size, &w) || w.fmt + kChunkHeadBytes + kFmtFieldBytes > size) return nullptr;
    if (w.fact != 0 && w.fact + kChunkHeadBytes + 4 > size) return nullptr;
    const uint8_t* fmt = b + w.fmt + kChunkHeadBytes;
    const bool stereo = fmt[2] != 1;
    const uint32_t factor = rateFactor(le32_Read(fmt + 4));
    const uint16_t bits = le16(fmt + 14);
    if (bits == 4 && (stereo || w.fact == 0)) return nullptr;
    if (bits != 4 && bits != 8 && bits != 16) return nullptr;
    *fatal = nullptr;
    if (bits == 4) return convertAdpcm(b, w, factor, name);
    return convertPcm(b, w, bits / 8, stereo, factor);
}

uint64_t blockSize(const void* p) {
    return reinterpret_cast<const MemBlockHeader*>(static_cast<const uint8_t*>(p) - kMemHeaderSize)->size;
}

}  // namespace

uint64_t audio_AdpcmSampleCapacity(uint64_t bytes) {
    const uint64_t rest = bytes % kAdpcmBlockBytes;
    return bytes / kAdpcmBlockBytes * kAdpcmBlockSamples +
           (rest >= kAdpcmBlockHeaderBytes ? 1 + 2 * (rest - kAdpcmBlockHeaderBytes) : 0);
}

void audio_DecodeAdpcm(const uint8_t* blocks, uint64_t bytes, uint32_t count, int16_t* out) {
    uint32_t done = 0;
    for (uint64_t at = 0; done < count && at + kAdpcmBlockHeaderBytes <= bytes; at += kAdpcmBlockBytes) {
        const uint8_t* block = blocks + at;
        const uint64_t codeBytes =
            (bytes - at < kAdpcmBlockBytes ? bytes - at : kAdpcmBlockBytes) - kAdpcmBlockHeaderBytes;
        AdpcmState state{static_cast<int16_t>(le16(block)), adpcm_ClampIndex(block[2])};
        out[done++] = static_cast<int16_t>(state.sample);
        for (uint64_t i = 0; i < 2 * codeBytes && done < count; ++i) {
            const uint8_t pair = block[kAdpcmBlockHeaderBytes + i / 2];
            out[done++] = adpcm_DecodeCode(&state, (i & 1) ? pair >> 4 : pair & 15);
        }
    }
}

Aud1Sample* audio_ConvertSoundImage(void* image, uint64_t size, const char* name, const char** fatal) {
    *fatal = nullptr;
    uint8_t* b = static_cast<uint8_t*>(image);
    if (size >= 4 && (isId(b, "AUD1") || isId(b, "SAMP"))) return convertImage(b, size, name, fatal);
    if (size >= kRiffHeadBytes && isId(b, "RIFF") && isId(b + 8, "WAVE"))
        return convertWave(b, size, name, fatal);
    *fatal = kAudioUnknownSoundFile;
    return nullptr;
}

Aud1Sample* audio_LoadSound(void* image, const char* name) {
    if (!image) return nullptr;
    const char* fatal = nullptr;
    Aud1Sample* sample = audio_ConvertSoundImage(image, blockSize(image), name, &fatal);
    if (fatal) core_ProgramError(fatal);
    return sample;
}

Aud1Sample* audio_RegisterSound(void* image, const char* name) { return audio_LoadSound(image, name); }

Aud1Sample* audio_LoadWav(const char* fileName) {
    const int32_t showBoxes = file_ShowErrorBoxes;
    file_ShowErrorBoxes = 0;
    const int32_t size = file_RawLoaderEx(fileName, nullptr);
    void* block =
        size >= 0 ? mem_GetMemEx(static_cast<uint32_t>(size), kSampleAlign, 0, kWavBlockName) : nullptr;
    const bool loaded = block && file_RawLoaderEx(fileName, block, size) == size;
    file_ShowErrorBoxes = showBoxes;
    if (!loaded) {
        mem_FreeMem(block);
        return nullptr;
    }
    Aud1Sample* sample = audio_LoadSound(block, fileName);
    if (sample) mem_SetBlockName(sample, fileName);
    return sample;
}
