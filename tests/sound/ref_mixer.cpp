/*
 * Computes a mix one output frame at a time, in wide integers with each clamp and rounding written
 * out. The calls that play, queue, update or stop a voice all lead to start, which turns a Voice
 * into eight gains, a step and a position. mixFrame then advances the channels, sums them into two
 * groups of four words, and passes those through a low-frequency sum, a 64-frame delay and a
 * reverb before writing 16-bit samples. The rings of these stages share the frame counter t_, so
 * one call must stand for exactly one frame.
 */
#include "ref_mixer.h"

#include <cmath>
#include <cstring>

namespace {

int32_t sat(int64_t x) { return x < -32768 ? -32768 : (x > 32767 ? 32767 : static_cast<int32_t>(x)); }
// Keeps the low 16 bits as a signed word, where sat would clamp: 40000 becomes -25536.
int32_t wrap16(int64_t x) { return static_cast<int16_t>(static_cast<uint16_t>(x & 0xFFFF)); }
// floor(x / 65536) of a signed product.
int32_t hi(int64_t x) { return static_cast<int32_t>(std::floor(static_cast<double>(x) / 65536.0)); }
// Puts the byte in both halves of a word: 90 gives 23130 and 127 gives 32639. A negative gain is
// no exact mirror, as -127 gives -32383.
int32_t byteTwice(int32_t b) { return wrap16((b & 0xFF) * 257); }
// Loudness follows the square of the level: 255 gives 32766, while 128 gives 8256, about a
// quarter.
int32_t squared(uint8_t level) {
    const int64_t v = (level * 257) / 2;
    return static_cast<int32_t>(2 * ((v * v) / 65536));
}

}  // namespace

// Gain of one mix column for azimuth a, within -127 to 127. Columns 0 to 5 are later scaled by the
// volume, 6 and 7 by the effect level.
int32_t RefMixer::panGain(bool stereo, uint32_t a, uint32_t column) {
    const auto r = [](double x) { return static_cast<int32_t>(std::lround(x)); };
    if (stereo) {
        if (column >= 6) return 127;
        if (column >= 2) return 90;
        // x is the distance from the front-back axis and k a loss behind the listener. Azimuth 0
        // gives 90 on both sides, 64 gives 127 left and 0 right, and 128 gives 67 and -67, because
        // behind the listener the far side is inverted.
        const double x = a <= 64 ? a : a <= 128 ? 128.0 - a : a <= 192 ? a - 128.0 : 256.0 - a;
        const double k = a <= 64 || a > 192 ? 1.0
                         : a <= 128         ? 1.0 - (a - 64.0) / 256.0
                                            : 1.0 - (192.0 - a) / 256.0;
        const int32_t towardLeft = r(127.0 * std::sqrt((64.0 + x) / 128.0) * k);
        const int32_t towardRight = r(127.0 * std::sqrt((64.0 - x) / 128.0) * k);
        if (a <= 64) return column == 0 ? towardLeft : towardRight;
        if (a <= 128) return column == 0 ? towardLeft : -towardRight;
        if (a <= 192) return column == 0 ? -towardRight : towardLeft;
        return column == 0 ? towardRight : towardLeft;
    }
    if (column == 3) return 90;
    if (column >= 6) return 127;
    static const int32_t kFl[16] = {125, 123, 122, 120, 119, 118, 117, 116,
                                    115, 114, 113, 113, 112, 111, 111, 110};
    static const int32_t kC[16] = {22, 30, 36, 40, 44, 47, 50, 52, 54, 56, 57, 59, 60, 61, 62, 64};
    // Just outside the front speakers the tables replace the pair rule, so the centre sounds
    // instead of a rear speaker. The right side reads them mirrored: 223 takes entry 0 and 208
    // entry 15.
    if (a >= 33 && a <= 48) return column == 0 ? kFl[a - 33] : column == 2 ? kC[a - 33] : 0;
    if (a >= 208 && a <= 223) return column == 1 ? kFl[223 - a] : column == 2 ? kC[223 - a] : 0;
    // Speakers by azimuth: centre 0, front left 32, rear left 96, rear right 160, front right 224.
    struct Pair {
        uint32_t from, to, colFrom, colTo;
    };
    static const Pair kPairs[5] = {
        {0, 32, 2, 0}, {32, 96, 0, 4}, {96, 160, 4, 5}, {160, 224, 5, 1}, {224, 256, 1, 2}};
    for (const Pair& p : kPairs) {
        if (a < p.from || a >= p.to) continue;
        // The squares of the two gains add up to about 127 squared, so loudness holds between
        // speakers: azimuth 64 lies midway from 32 to 96 and gives 90 to each.
        const double w = p.to - p.from, t = a - p.from;
        if (column == p.colFrom) return r(127.0 * std::sqrt((w - t) / w));
        if (column == p.colTo) return r(127.0 * std::sqrt(t / w));
        return 0;
    }
    return 0;
}

RefMixer::RefMixer(uint32_t bytesPerFrame) : bpf_(bytesPerFrame) {
    std::memcpy(silent_[0].magic, "AUD1", 4);
    silent_[0].length = 10;
    silent_[0].rateFactor = 1u << 25;
    // Stopping gives each channel a valid silent voice, which play, queue and mixFrame rely on
    // when they read cur.
    for (Chan& c : ch_) stop(static_cast<uint32_t>(&c - ch_));
}

// given may be ch.follow itself, as in playLoop and mixFrame, so it is copied before follow can be
// overwritten. An empty sample turns into silence and also drops the loop and the queue.
void RefMixer::start(Chan& ch, const Voice& given) {
    Voice v = given;
    if (v.sample->length == 0) {
        v = Voice{&silent_[0], 0, 0, 0, 0x100};
        ch.follow = v;
        ch.qr = ch.qw = 0;
    }
    ch.cur = v;
    const bool stereo = bpf_ == 4;
    const int32_t lv = squared(v.vol), le = squared(v.eff);
    for (uint32_t c = 0; c < 8; ++c) {
        const int32_t level = c < 6 ? lv : le;
        // Volume 255 straight ahead in stereo: 32766 * 23130 has the high half 11564, doubled to
        // 23128.
        int32_t g = sat(2 * int64_t{hi(int64_t{level} * byteTwice(panGain(stereo, v.az, c)))});
        const uint32_t shift = v.sample->gainShift;
        g = shift >= 31 ? (g < 0 ? -1 : 0) : static_cast<int32_t>(std::floor(g / std::pow(2.0, shift)));
        ch.g[c] = g;
    }
    const uint64_t product = uint64_t{v.rate} * v.sample->rateFactor;
    // Steps count 1/512 of a source sample. Rate 0x10000 with a rateFactor of 1 << 28 gives 4096,
    // then 512: one source sample per frame.
    ch.step = static_cast<int64_t>(((product >> 32) + 4) / 8);
    // Spacing for the four taps of mixFrame, at least half a sample. A step of 1024 gives 512, so
    // the taps fall at 0, 256, 512 and 768 and average the two samples stepped over.
    ch.h = ch.step / 2 > 256 ? ch.step / 2 : 256;
    // Positions are negative and reach 0 at the sample's end. The extra step is taken back by
    // mixFrame, which advances before it reads.
    ch.pos = -static_cast<int64_t>(v.sample->length) * 512 - ch.step;
}

void RefMixer::oneShot(Chan& ch, const Voice& v) {
    start(ch, v);
    ch.follow = Voice{&silent_[0], 0, 0, 0, 0x100};
    ch.qr = ch.qw = 0;
}

void RefMixer::playOnChannel(uint32_t c, const Aud1Sample* s, uint8_t az, uint8_t vol, uint8_t eff,
                             uint32_t rate) {
    oneShot(ch_[c], Voice{s, az, vol, eff, rate});
}

// The voice follows itself, so mixFrame starts it again at each end unless something is queued.
void RefMixer::playLoop(uint32_t c, const Aud1Sample* s, uint8_t az, uint8_t vol, uint8_t eff,
                        uint32_t rate) {
    ch_[c].follow = Voice{s, az, vol, eff, rate};
    ch_[c].qr = ch_[c].qw = 0;
    start(ch_[c], ch_[c].follow);
}

uint32_t RefMixer::play(const Aud1Sample* s, uint8_t az, uint8_t vol, uint8_t eff, uint32_t rate) {
    // The quietest; among equals the highest, unless a lower one plays s.
    uint32_t pick = 23;
    // Channels 10 to 23 compete. With all of them silent 23 wins; if 12 and 15 tie for quietest
    // and both play s, 12 does.
    for (uint32_t c = 22; c >= 10; --c) {
        const uint8_t v = ch_[c].cur.vol, best = ch_[pick].cur.vol;
        if (v < best || (v == best && ch_[c].cur.sample == s)) pick = c;
    }
    playOnChannel(pick, s, az, vol, eff, rate);
    return pick;
}

bool RefMixer::queue(uint32_t c, const Aud1Sample* s, uint8_t az, uint8_t vol, uint8_t eff, uint32_t rate) {
    Chan& ch = ch_[c];
    if (ch.cur.sample == &silent_[0]) {
        playOnChannel(c, s, az, vol, eff, rate);
        return true;
    }
    // One of the 16 slots stays empty, so that equal indices can mean an empty queue: qr = 3 with
    // qw = 2 holds 15 voices and is full.
    if ((ch.qw + 16 - ch.qr) % 16 == 15) return false;
    ch.q[ch.qw] = Voice{s, az, vol, eff, rate};
    ch.qw = (ch.qw + 1) % 16;
    return true;
}

void RefMixer::stop(uint32_t c) { oneShot(ch_[c], Voice{&silent_[0], 0, 0, 0, 0x100}); }

void RefMixer::update(uint32_t c, uint8_t az, uint8_t vol, uint8_t eff, uint32_t rate) {
    Chan& ch = ch_[c];
    // start rewinds the voice, so the position is saved around it; only the gains and the step
    // change. A looping channel also needs the new values in follow, or its next pass would return
    // to the old ones.
    const int64_t pos = ch.pos;
    Voice v = ch.cur;
    v.az = az, v.vol = vol, v.eff = eff, v.rate = rate;
    start(ch, v);
    ch.pos = pos;
    if (ch.follow.sample != &silent_[0]) ch.follow = v;
}

int32_t RefMixer::sampleAt(const Aud1Sample* s, int64_t index) const {
    // Taps may pass the end, so the data must hold four samples beyond length; farther taps repeat
    // the last of these.
    if (index > 3) index = 3;
    const uint8_t* data = reinterpret_cast<const uint8_t*>(s) + 16;
    const int64_t at = static_cast<int64_t>(s->length) + index;
    if (s == &silent_[0]) return 0;
    if (s->is16Bit) {
        int16_t v;
        std::memcpy(&v, data + at * 2, 2);
        return v;
    }
    return static_cast<int8_t>(data[at]);
}

void RefMixer::mixFrame(uint8_t* out) {
    int32_t a[4] = {}, b[4] = {};
    for (Chan& ch : ch_) {
        if (ch.cur.sample == &silent_[0]) continue;  // silent either way
        ch.pos += ch.step;
        while (ch.pos >= 0) {
            // Queued voices go before follow, and follow stays as it was, so a loop resumes once
            // the queue is empty. The overshoot past the end is dropped: the new voice begins at
            // its first sample.
            if (ch.qr != ch.qw) {
                const Voice next = ch.q[ch.qr];
                ch.qr = (ch.qr + 1) % 16;
                start(ch, next);
            } else {
                start(ch, ch.follow);
            }
            ch.pos += ch.step;
        }
        int64_t sum = 0;
        for (const int64_t tap : {ch.pos, ch.pos + ch.h / 2, ch.pos + ch.h, ch.pos + ch.h + ch.h / 2})
            sum += sampleAt(ch.cur.sample, static_cast<int64_t>(std::floor(tap / 512.0)));
        // Both widths end on the 16-bit scale: four 8-bit taps of 100 sum to 400, and 400 * 64 is
        // 25600, or 100 * 256.
        const int64_t s = ch.cur.sample->is16Bit ? static_cast<int64_t>(std::floor(sum / 4.0)) : sum * 64;
        for (int32_t i = 0; i < 4; ++i) {
            // Clamped after each channel, so the channel order matters once a sum clips. The high
            // half loses a factor of two, which the doubling below restores.
            a[i] = sat(a[i] + hi(s * ch.g[i]));
            b[i] = sat(b[i] + hi(s * ch.g[4 + i]));
        }
    }
    for (int32_t i = 0; i < 4; ++i) {
        a[i] = sat(2 * int64_t{a[i]});
        b[i] = sat(2 * int64_t{b[i]});
    }
    // A running sum over the last 128 frames, each rounded to 1/128, passes only low frequencies.
    // It takes the undelayed words.
    int32_t* ring = bassRing_[t_ % 128];
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t x = static_cast<int32_t>(std::floor(sat(a[i] + 64) / 128.0));
        bassSum_[i] = sat(sat(int64_t{bassSum_[i]} - ring[i]) + x);
        ring[i] = x;
    }
    int32_t da[4], db[4];
    for (int32_t i = 0; i < 4; ++i) {
        // Read before written, so the slot still holds the frame from 64 frames ago, near the
        // middle of the 128-frame sum.
        da[i] = delayA_[t_ % 64][i];
        db[i] = delayB_[t_ % 64][i];
        delayA_[t_ % 64][i] = a[i];
        delayB_[t_ % 64][i] = b[i];
    }
    // The reverb on the delayed send.
    const int32_t e = db[3];
    const int32_t inL = hi(int64_t{e} * preset_.inputGainLeft), inR = hi(int64_t{e} * preset_.inputGainRight);
    // The slot at t_ + offset was last written 4096 - offset frames ago: an offset of 96 hears
    // 4000 frames back. Both taps are read before this frame is stored.
    const int32_t* tapA = rev_[(t_ + preset_.firstOffset) % 4096];
    const int32_t* tapB = rev_[(t_ + preset_.secondOffset) % 4096];
    const int32_t yL = sat(wrap16(2 * int64_t{hi(int64_t{tapA[0]} * preset_.firstGainLeft)}) +
                           wrap16(2 * int64_t{hi(int64_t{tapB[0]} * preset_.secondGainLeft)}));
    const int32_t yR = sat(wrap16(2 * int64_t{hi(int64_t{tapA[1]} * preset_.firstGainRight)}) +
                           wrap16(2 * int64_t{hi(int64_t{tapB[1]} * preset_.secondGainRight)}));
    // Each side takes the other's echo, and the result goes back into the ring, so repeats swap
    // sides.
    const int32_t wL = sat(yR + inL), wR = sat(yL + inR);
    rev_[t_ % 4096][0] = wL;
    rev_[t_ % 4096][1] = wR;
    da[0] = sat(da[0] + wL);
    da[1] = sat(da[1] + wR);

    int32_t words[6];
    uint32_t n;
    if (bpf_ == 4) {
        // Each side's own lows give way to the shared ones of column 3. Straight ahead both gains
        // are 90, so they cancel and the delayed tone remains.
        words[0] = sat(sat(int64_t{da[0]} - bassSum_[0]) + bassSum_[3]);
        words[1] = sat(sat(int64_t{da[1]} - bassSum_[1]) + bassSum_[3]);
        n = 2;
    } else {
        const int32_t six[6] = {da[0], da[1], da[2], bassSum_[3], db[0], db[1]};
        std::memcpy(words, six, sizeof six);
        n = 6;
    }
    for (uint32_t i = 0; i < n; ++i) {
        out[2 * i] = static_cast<uint8_t>(words[i] & 0xFF);
        out[2 * i + 1] = static_cast<uint8_t>((words[i] >> 8) & 0xFF);
    }
    // Advanced last, since the rings above must all use the same index within a frame.
    ++t_;
}
