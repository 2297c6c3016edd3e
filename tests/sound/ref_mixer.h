// A plain frame-by-frame mixer written from the mixer's rules alone, with
// its own channels, pan gains, bass sum, delay and reverb, for the real one
// to equal byte for byte.
#pragma once

#include <cstdint>

#include "sound/audio.h"
#include "sound/reverb.h"

class RefMixer {
public:
    explicit RefMixer(uint32_t bytesPerFrame);
    void setPreset(const ReverbPreset& preset) { preset_ = preset; }
    void playOnChannel(uint32_t c, const Aud1Sample* s, uint8_t az, uint8_t vol, uint8_t eff, uint32_t rate);
    void playLoop(uint32_t c, const Aud1Sample* s, uint8_t az, uint8_t vol, uint8_t eff, uint32_t rate);
    // The channel the one-shot went to.
    uint32_t play(const Aud1Sample* s, uint8_t az, uint8_t vol, uint8_t eff, uint32_t rate);
    bool queue(uint32_t c, const Aud1Sample* s, uint8_t az, uint8_t vol, uint8_t eff, uint32_t rate);
    void stop(uint32_t c);
    void update(uint32_t c, uint8_t az, uint8_t vol, uint8_t eff, uint32_t rate);
    const Aud1Sample* current(uint32_t c) const { return ch_[c].cur.sample; }
    // One frame into out (bytesPerFrame bytes).
    void mixFrame(uint8_t* out);

    // The pan gain of a column, by the tables' formulas.
    static int32_t panGain(bool stereo, uint32_t azimuth, uint32_t column);

private:
    struct Voice {
        const Aud1Sample* sample = nullptr;
        uint8_t az = 0, vol = 0, eff = 0;
        uint32_t rate = 0x100;
    };
    struct Chan {
        Voice cur, follow;
        Voice q[16];
        uint32_t qr = 0, qw = 0;
        int64_t pos = 0;
        int64_t step = 0, h = 256;
        int32_t g[8] = {};
    };
    void start(Chan& ch, const Voice& v);
    void oneShot(Chan& ch, const Voice& v);
    int32_t sampleAt(const Aud1Sample* s, int64_t index) const;

    uint32_t bpf_;
    Chan ch_[24];
    ReverbPreset preset_{};
    uint32_t t_ = 0;
    int32_t bassRing_[128][4] = {};
    int32_t bassSum_[4] = {};
    int32_t delayA_[64][4] = {}, delayB_[64][4] = {};
    int32_t rev_[4096][2] = {};
    Aud1Sample silent_[2] = {};  // ten zero samples and their guard
};
