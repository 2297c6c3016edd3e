// mksound: writes a sound file of a signal made in code.
//
//   mksound [--format aud1-8|aud1-16|samp|pcm8|pcm16|adpcm] [--signal NAME] [--frames N]
//           [--rate HZ] [--channels 1|2] [--hz F] [--amplitude A] [--gain-shift N]
//           [--no-guard] [--fact N] [--chunk KIND]... OUT
//
// The defaults: pcm16 (a RIFF/WAVE file), a cosine of 440 Hz at amplitude
// 16000, 1000 frames at 22050 Hz, one channel. The chunk kinds (list, riff,
// odd-padded, odd-unpadded, large, oversized, misplaced) and the signals are
// in sound_write.h.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "mksound/sound_write.h"
#include "tool_support.h"

namespace {

// Returns exit status 2 for a malformed command line; fail returns 1 for a bad value or a failed
// write.
int usage() {
    std::fputs(
        "usage: mksound [--format aud1-8|aud1-16|samp|pcm8|pcm16|adpcm] [--signal NAME] [--frames N]\n"
        "               [--rate HZ] [--channels 1|2] [--hz F] [--amplitude A] [--gain-shift N]\n"
        "               [--no-guard] [--fact N] [--chunk KIND]... OUT\n",
        stderr);
    return 2;
}

int fail(const std::string& what) {
    std::fprintf(stderr, "mksound: %s\n", what.c_str());
    return 1;
}

// The digit test keeps out signs and leading blanks, which strtoull would accept; "-1" would
// otherwise wrap to a huge value. Text too large even for strtoull comes back as its maximum and
// fails the range test. The target is unchanged on failure.
bool parseNumber(const char* text, uint32_t* out) {
    if (*text < '0' || *text > '9') return false;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (*end || v > UINT32_MAX) return false;
    *out = static_cast<uint32_t>(v);
    return true;
}

// Stores enumerators as int so that one table type and one search serve both enums.
struct Named {
    const char* name;
    int value;
};

// Casts the match back to the enum type of the output, and leaves the output as it was when no
// name matches.
template <typename T, size_t N>
bool lookUp(const Named (&table)[N], const char* name, T* out) {
    for (const Named& n : table)
        if (std::strcmp(n.name, name) == 0) {
            *out = static_cast<T>(n.value);
            return true;
        }
    return false;
}

const Named kFormats[] = {
    {"aud1-8", static_cast<int>(SoundFileFormat::Aud1Pcm8)},
    {"aud1-16", static_cast<int>(SoundFileFormat::Aud1Pcm16)},
    {"samp", static_cast<int>(SoundFileFormat::Samp)},
    {"pcm8", static_cast<int>(SoundFileFormat::WavePcm8)},
    {"pcm16", static_cast<int>(SoundFileFormat::WavePcm16)},
    {"adpcm", static_cast<int>(SoundFileFormat::WaveAdpcm)},
};

const Named kChunks[] = {
    {"list", static_cast<int>(SoundExtraChunk::List)},
    {"riff", static_cast<int>(SoundExtraChunk::NestedRiff)},
    {"odd-padded", static_cast<int>(SoundExtraChunk::OddPadded)},
    {"odd-unpadded", static_cast<int>(SoundExtraChunk::OddUnpadded)},
    {"large", static_cast<int>(SoundExtraChunk::Large)},
    {"oversized", static_cast<int>(SoundExtraChunk::Oversized)},
    {"misplaced", static_cast<int>(SoundExtraChunk::Misplaced)},
};

}  // namespace

int main(int argc, char** argv) {
    SoundWriteOptions options;
    std::string signal = "cosine";
    uint32_t frames = 1000, rate = 22050, channels = 1, amplitude = 16000, gainShift = 0;
    double hz = 440;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // An option that needs a value but comes last matches none of the value branches and ends
        // in the usage message.
        const bool hasValue = i + 1 < argc;
        // Moves i on to the value, so the messages below can print argv[i] as the rejected text.
        auto number = [&](uint32_t* out) { return parseNumber(argv[++i], out); };
        if (std::strcmp(arg, "--format") == 0 && hasValue) {
            if (!lookUp(kFormats, argv[++i], &options.format))
                return fail(std::string("no format ") + argv[i]);
        } else if (std::strcmp(arg, "--chunk") == 0 && hasValue) {
            SoundExtraChunk extra;
            if (!lookUp(kChunks, argv[++i], &extra)) return fail(std::string("no chunk kind ") + argv[i]);
            // Repeated options add up, and their order is the order of the chunks in the file.
            options.extras.push_back(extra);
        } else if (std::strcmp(arg, "--signal") == 0 && hasValue) {
            signal = argv[++i];
        } else if (std::strcmp(arg, "--hz") == 0 && hasValue) {
            char* end = nullptr;
            hz = std::strtod(argv[++i], &end);
            // Written as a negated comparison so that NaN is refused along with negative numbers.
            if (*end || !(hz >= 0)) return fail(std::string("a frequency of ") + argv[i]);
        } else if (std::strcmp(arg, "--frames") == 0 && hasValue) {
            if (!number(&frames)) return fail(std::string("a frame count of ") + argv[i]);
        } else if (std::strcmp(arg, "--rate") == 0 && hasValue) {
            if (!number(&rate)) return fail(std::string("a rate of ") + argv[i]);
        } else if (std::strcmp(arg, "--channels") == 0 && hasValue) {
            if (!number(&channels)) return fail(std::string("a channel count of ") + argv[i]);
        } else if (std::strcmp(arg, "--amplitude") == 0 && hasValue) {
            // 32767 is the largest 16-bit sample, so the signal cannot exceed the sample type.
            if (!number(&amplitude) || amplitude > 32767)
                return fail(std::string("an amplitude of ") + argv[i]);
        } else if (std::strcmp(arg, "--gain-shift") == 0 && hasValue) {
            // The limit lets the value fit the single byte it is narrowed to after the loop.
            if (!number(&gainShift) || gainShift > 255)
                return fail(std::string("a gain shift of ") + argv[i]);
        } else if (std::strcmp(arg, "--fact") == 0 && hasValue) {
            if (!number(&options.factCount)) return fail(std::string("a fact count of ") + argv[i]);
            // A separate flag lets a count of 0 be told apart from no count at all.
            options.factGiven = true;
        } else if (std::strcmp(arg, "--no-guard") == 0) {
            options.guard = false;
        } else if (arg[0] == '-') {
            return usage();
        } else {
            // Collected rather than used at once, so the output path may stand before, between or
            // after the options.
            paths.push_back(arg);
        }
    }
    // Neither a missing path nor a second one is accepted.
    if (paths.size() != 1) return usage();
    options.gainShift = static_cast<uint8_t>(gainShift);

    SoundSource source;
    // The signal's name is passed on unchecked; soundwrite_MakeSignal matches it while it computes
    // samples.
    if (const std::string e = soundwrite_MakeSignal(signal, frames, channels, rate, hz,
                                                    static_cast<int32_t>(amplitude), &source);
        !e.empty())
        return fail(e);
    std::vector<uint8_t> out;
    if (const std::string e = soundwrite_Write(source, options, &out); !e.empty()) return fail(e);
    // The file is complete in memory before it is opened for writing, so a bad signal or an
    // impossible combination of options does not touch the output path.
    if (!tool_WriteFile(paths[0], out)) return fail("cannot write " + paths[0]);
    return 0;
}
