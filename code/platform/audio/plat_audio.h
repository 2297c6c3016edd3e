// The sound output device, in the terms the game's output code was written
// for: one looping ring of signed 16-bit little-endian frames at 22050 Hz
// that the device plays on its own from its play position, written through
// a lock of a span at an offset (in two parts where the span passes the
// ring's end) and an unlock that hands the written bytes to the device.
//
// Every operation goes through a backend table, so that the sound output
// talks to SDL's audio device in the program and to a device on a virtual
// clock in tests. One device at a time; its operations are called from one
// thread at a time (the sound output keeps them under its own mutex).
#pragma once

#include <cstdint>

constexpr uint32_t PLATAUDIO_RATE = 22050;  // frames per second

// What an open answers.
enum PlatAudioOpenResult : int32_t {
    PLATAUDIO_OPENED = 0,
    PLATAUDIO_NO_DEVICE = -1,  // no output device can be had: the program runs silent
    PLATAUDIO_NO_RING = -2,    // a device, but no memory for its ring
};

// The memory a lock hands out: the layer's own, not the ring, so the device
// plays on undisturbed while the caller writes.
struct PlatAudioLock {
    uint32_t offset;  // where in the ring the first part goes
    uint8_t* first;
    uint32_t firstBytes;  // 0 when the span starts at the ring's end
    uint8_t* second;      // the rest, from the ring's start; none unless the span wraps
    uint32_t secondBytes;
};

struct PlatAudioBackend {
    const char* name;
    // Opens the default output device for channels (2, or 6 in the order
    // front left, front right, centre, low frequency, rear left, rear right)
    // with a silent ring of ringBytes cut down to whole frames, playing.
    // Balanced by close, which does nothing when nothing is open.
    PlatAudioOpenResult (*open)(uint32_t channels, uint32_t ringBytes);
    void (*close)();
    // Bytes into the ring: where the device takes its next bytes from, and
    // the first byte that may be written. The play position stays 0 from an
    // open until the first bytes are handed over. 0, or -1 when closed.
    int (*positions)(uint32_t* play, uint32_t* write);
    // bytes (1 up to the ring's size) at offset (0 up to the ring's size);
    // 0, or -1 refused (nothing is locked then).
    int (*lock)(uint32_t offset, uint32_t bytes, PlatAudioLock* out);
    // Copies the first firstWritten and secondWritten bytes of a lock's parts
    // into the ring; counts beyond a part are cut to it.
    void (*unlock)(const PlatAudioLock* lock, uint32_t firstWritten, uint32_t secondWritten);
};

// The program's backend: SDL's default audio output device.
const PlatAudioBackend* plat_AudioSdlBackend();

// The tests' backend: a device whose play position moves only when the test
// moves its clock, by whole frames (22050 a second) since the open.
const PlatAudioBackend* plat_AudioClockBackend();
// Closed, the clock at 0, opens succeeding, positions answering, nobody listening.
void plat_AudioClockReset();
// Plays what the elapsed time covers, handing each played byte to the listener.
void plat_AudioClockAdvance(uint64_t microseconds);
// What later opens answer (PLATAUDIO_OPENED: they succeed again).
void plat_AudioClockSetOpenResult(PlatAudioOpenResult result);
// While set, positions answer -1 although the device is open.
void plat_AudioClockFailPositions(int fail);
// The channel count of the open device; 0 while closed.
uint32_t plat_AudioClockChannels();
using PlatAudioSink = void (*)(const uint8_t* bytes, uint32_t count, void* context);
void plat_AudioClockListen(PlatAudioSink sink, void* context);
