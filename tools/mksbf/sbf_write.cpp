/*
 * Turns synthesised two-channel tones into a bank file held in memory. sbfwrite_Form picks the
 * segments for a name, sbfwrite_Write lays out header, blocks and table, and the form then
 * overwrites single words of the finished bytes where its variant needs it. The block writers
 * append to the same output vector, so a segment's offset and length are read off the vector's
 * size before and after its blocks. If the caller wants the decoded samples, they are gathered
 * while the blocks are written.
 */
#include "mksbf/sbf_write.h"

#include <cmath>
#include <cstring>

#include "mksound/sound_write.h"
#include "tool_support.h"

namespace {

constexpr uint32_t kHeaderBytes = 24;
constexpr uint32_t kRecordBytes = 32;
constexpr uint32_t kSubFrames = 1017;
// 4 header bytes and 127 groups of 4 code bytes: 4 + 508 = 512. Four of these from each channel
// fill one 4096-byte bank block.
constexpr uint32_t kMonoBlockBytes = 512;
constexpr double kPi = 3.14159265358979323846;

// Overwrites four existing bytes, lowest byte first; it does not grow the vector, so at + 3 must
// lie inside it.
void patchWord(std::vector<uint8_t>* out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*out)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t word(const std::vector<uint8_t>& in, size_t at) {
    return static_cast<uint32_t>(in[at] | in[at + 1] << 8 | in[at + 2] << 16 | in[at + 3] << 24);
}

// A channel padded to whole blocks, encoded as 512-byte mono blocks (1017
// samples each, the layout of one channel of a stereo 1024-byte block).
std::vector<uint8_t> encodeChannel(const std::vector<int16_t>& samples, size_t blocks, std::vector<int16_t>* decoded) {
    std::vector<int16_t> padded(samples);
    padded.resize(blocks * kSbfAdpcmBlockFrames, 0);
    std::vector<uint8_t> mono = soundwrite_EncodeAdpcm(padded, decoded);
    // Drops the padding again, so the caller gets as many samples as it passed in.
    if (decoded) decoded->resize(samples.size());
    return mono;
}

void writeAdpcm(const SbfSegmentSource& s, std::vector<uint8_t>* out, SbfDecoded* decoded) {
    const size_t frames = s.first.size();
    // Rounds up to whole blocks: 9000 frames give (9000 + 4067) / 4068 = 3. Both channels use this
    // count, taken from the first, so they must be equally long.
    const size_t blocks = (frames + kSbfAdpcmBlockFrames - 1) / kSbfAdpcmBlockFrames;
    const std::vector<uint8_t> a = encodeChannel(s.first, blocks, decoded ? &decoded->first : nullptr);
    const std::vector<uint8_t> b = encodeChannel(s.second, blocks, decoded ? &decoded->second : nullptr);
    // Weaves the two mono streams together: both 4-byte headers, then 4 code bytes of each channel
    // in turn, which makes 1024 bytes a round.
    for (size_t sub = 0; sub < blocks * 4; ++sub) {
        const uint8_t* ma = a.data() + sub * kMonoBlockBytes;
        const uint8_t* mb = b.data() + sub * kMonoBlockBytes;
        out->insert(out->end(), ma, ma + 4);
        out->insert(out->end(), mb, mb + 4);
        for (uint32_t g = 0; g < 127; ++g) {
            out->insert(out->end(), ma + 4 + 4 * g, ma + 8 + 4 * g);
            out->insert(out->end(), mb + 4 + 4 * g, mb + 8 + 4 * g);
        }
    }
}

// Keeps the top byte and flips its sign bit, so silence becomes 128, -32768 becomes 0 and 32767
// becomes 255.
uint8_t unsigned8(int16_t v) { return static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) ^ 0x80); }

void write8(const SbfSegmentSource& s, uint32_t blockSize, std::vector<uint8_t>* out, SbfDecoded* decoded) {
    const size_t frames = s.first.size();
    for (size_t start = 0; start < frames; start += kSbf8BlockFrames) {
        // The last block takes what is left: 5000 frames split into 2048, 2048 and 904.
        const size_t n = frames - start < kSbf8BlockFrames ? frames - start : kSbf8BlockFrames;
        const size_t block = out->size();
        // Counts sample bytes only, without the 8 header bytes or the padding: 1808 for 904
        // frames.
        tool_AppendWord(out, static_cast<uint32_t>(2 * n));
        out->push_back(s.firstShift);
        out->push_back(s.secondShift);
        out->push_back(0);
        out->push_back(0);
        for (size_t i = 0; i < n; ++i) {
            out->push_back(unsigned8(s.first[start + i]));
            out->push_back(unsigned8(s.second[start + i]));
            if (decoded) {
                // Gives the signed top byte back: 0x1234 is stored as 0x92 and decodes to 18. The
                // gain shifts are not applied here.
                decoded->first.push_back(static_cast<int8_t>(unsigned8(s.first[start + i]) - 128));
                decoded->second.push_back(static_cast<int8_t>(unsigned8(s.second[start + i]) - 128));
            }
        }
        // Fills a short last block with zeros, so that every block has the same size in the file.
        out->resize(block + blockSize, 0);
    }
}

std::vector<int16_t> tone(uint32_t frames, double hz, double amplitude) {
    std::vector<int16_t> out(frames);
    for (uint32_t i = 0; i < frames; ++i) {
        // The amplitude must stay within 32767 for the rounded value to fit 16 bits.
        out[i] = static_cast<int16_t>(std::lround(amplitude * std::cos(2 * kPi * hz * i / 22050.0)));
    }
    return out;
}

SbfSegmentSource toneSegment(uint32_t frames, double leftHz, double rightHz, double amplitude) {
    SbfSegmentSource s;
    s.first = tone(frames, leftHz, amplitude);
    s.second = tone(frames, rightHz, amplitude);
    return s;
}

// A short chord of two tones a segment, one per channel.
SbfBank gameBank(double root) {
    SbfBank bank;
    const double steps[3] = {1.0, 1.25, 1.5};
    // Three seconds a segment at 22050 frames a second, the second channel at 1.5 times the first:
    // a root of 220 starts with 220 and 330 Hz.
    for (double f : steps) bank.segments.push_back(toneSegment(3 * 22050, root * f, root * f * 1.5, 6000));
    return bank;
}

}  // namespace

uint32_t sbfwrite_RecordOffset(const std::vector<uint8_t>& file, uint32_t segment) {
    return word(file, kSbfTableOffsetField) + segment * kRecordBytes;
}

std::vector<uint8_t> sbfwrite_Write(const SbfBank& bank, std::vector<SbfDecoded>* decoded) {
    std::vector<uint8_t> out(kHeaderBytes, 0);
    std::memcpy(out.data(), "SBF0", 4);
    patchWord(&out, 8, bank.format);
    // Sized before the loop, so the pointers taken into it stay valid, and emptied of old samples,
    // since the 8-bit writer appends.
    if (decoded) decoded->assign(bank.segments.size(), SbfDecoded{});
    std::vector<uint32_t> records;
    for (size_t i = 0; i < bank.segments.size(); ++i) {
        const SbfSegmentSource& s = bank.segments[i];
        const uint32_t formatBlock = bank.format == 1 ? kSbf8BlockBytes : kSbfAdpcmBlockBytes;
        const size_t start = out.size();
        SbfDecoded* d = decoded ? &(*decoded)[i] : nullptr;
        if (bank.format == 1)
            write8(s, formatBlock, &out, d);
        else
            writeAdpcm(s, &out, d);
        // A block size given by the source changes only this record; the blocks are still laid out
        // in the format's own size.
        records.insert(records.end(), {static_cast<uint32_t>(start), static_cast<uint32_t>(out.size() - start),
                                       s.blockSize != 0 ? s.blockSize : formatBlock,
                                       static_cast<uint32_t>(s.first.size())});
    }
    // Must come before the records are appended, while the end of the blocks is still the end of
    // the file.
    patchWord(&out, kSbfTableOffsetField, static_cast<uint32_t>(out.size()));
    patchWord(&out, kSbfCountField, static_cast<uint32_t>(bank.segments.size()));
    for (size_t i = 0; i < records.size(); i += 4) {
        // Within a 32-byte record the words land at 16 (offset), 20 (length), 24 (block size) and
        // 28 (frames). The patches in sbfwrite_Form rely on these positions.
        out.resize(out.size() + 16, 0);
        for (size_t k = 0; k < 4; ++k) tool_AppendWord(&out, records[i + k]);
    }
    return out;
}

const std::vector<std::string>& sbfwrite_FormNames() {
    // Kept by hand beside the branches of sbfwrite_Form: a new form needs an entry in both.
    static const std::vector<std::string> names = {
        "menumus", "gamemus",    "tones",      "pcm8",         "ramp",        "skips",
        "table-past", "count-past", "block-past", "segments2049", "count8-past", "short"};
    return names;
}

std::string sbfwrite_Form(const std::string& name, std::vector<uint8_t>* out, std::vector<SbfDecoded>* decoded) {
    SbfBank bank;
    if (name == "menumus") {
        bank = gameBank(220.0);
    } else if (name == "gamemus") {
        bank = gameBank(165.0);
    } else if (name == "tones" || name == "table-past" || name == "count-past" || name == "block-past" ||
               name == "short") {
        bank.segments.push_back(toneSegment(5000, 440.0, 660.0, 12000));
        bank.segments.push_back(toneSegment(9000, 550.0, 330.0, 12000));
    } else if (name == "pcm8" || name == "count8-past") {
        bank.format = 1;
        bank.segments.push_back(toneSegment(3000, 440.0, 880.0, 20000));
        bank.segments.push_back(toneSegment(5000, 300.0, 600.0, 20000));
        bank.segments[0].secondShift = 3;
        bank.segments[1].firstShift = 20;
        bank.segments[1].secondShift = 1;
    } else if (name == "ramp") {
        bank.segments.push_back(toneSegment(20 * kSbfAdpcmBlockFrames, 440.0, 660.0, 8000));
    } else if (name == "skips") {
        bank.segments.push_back(toneSegment(1000, 440.0, 660.0, 8000));
        bank.segments.push_back(toneSegment(1000, 440.0, 660.0, 8000));
        bank.segments.push_back(toneSegment(1000, 440.0, 660.0, 8000));
        bank.segments.push_back(toneSegment(1000, 550.0, 330.0, 8000));
        bank.segments[0].blockSize = 70000;
        // A source value of 0 selects the format's size, so a record of 0 can only be made by
        // patching afterwards.
        bank.segments[1].blockSize = 0xFFFFFFFF;  // patched to 0 below
        bank.segments[2].blockSize = 4353;
    } else if (name == "segments2049") {
        bank.segments.push_back(toneSegment(1000, 440.0, 660.0, 8000));
    } else {
        return "no bank form \"" + name + "\"";
    }
    *out = sbfwrite_Write(bank, decoded);
    const uint32_t table = word(*out, kSbfTableOffsetField);
    if (name == "segments2049") {
        // One segment more than a bank may hold, all of them the first.
        const uint32_t first = sbfwrite_RecordOffset(*out, 0);
        // Copied out first, because inserting into a vector from its own range is not allowed. The
        // table is the last thing in the file, so appended records simply extend it.
        const std::vector<uint8_t> record(out->begin() + first, out->begin() + first + kRecordBytes);
        for (int i = 1; i < 2049; ++i) out->insert(out->end(), record.begin(), record.end());
        patchWord(out, kSbfCountField, 2049);
    }
    if (name == "skips") patchWord(out, sbfwrite_RecordOffset(*out, 1) + 24, 0);
    // The table itself stays put; read from 4 bytes further on, its last record ends 4 bytes past
    // the file.
    if (name == "table-past") patchWord(out, kSbfTableOffsetField, table + 4);
    // Only two records exist, so the third would start at the file's end.
    if (name == "count-past") patchWord(out, kSbfCountField, 3);
    // The second segment's blocks start past the file's end.
    if (name == "block-past") patchWord(out, sbfwrite_RecordOffset(*out, 1) + 16, static_cast<uint32_t>(out->size()) + 4096);
    // The second segment claims a block more than the file holds.
    if (name == "short") patchWord(out, sbfwrite_RecordOffset(*out, 1) + 20, 4 * kSbfAdpcmBlockBytes);
    // The first block's byte count runs 2 past its block.
    if (name == "count8-past") patchWord(out, kHeaderBytes, kSbf8BlockBytes - 8 + 2);
    return "";
}
