// The music's own records, shared by its files (music_stream.cpp: the bank
// and its stream; music_script*.cpp: the script and its machine).
#pragma once

#include <cstdint>

#include "sound/music.h"

constexpr uint32_t kMusicMaxSegments = 2048;
constexpr uint32_t kMusicBlockBytes = 4352;  // the read buffer: the largest block played
constexpr uint32_t kMusicAdpcmBlockBytes = 4096;
constexpr uint32_t kMusicFramesPerBlock = 4068;
constexpr uint32_t kMusicMaxQueued = 7;
constexpr uint32_t kMusicStepsPerUpdate = 7;
constexpr int32_t kMusicFullLevel = 255 << 16;

// A segment record as the bank gives it.
struct MusicSegment {
    uint32_t offset;     // of its first block in the file
    uint32_t bytes;      // a whole number of blocks
    uint32_t blockSize;  // 0 or over kMusicBlockBytes: skipped
    uint32_t frames;
};

// Process lifetime: the bank and its stream, cleared by music_Reset.
struct MusicStream {
    int fd = -1;
    int32_t bankOpen = 0;
    int32_t playing = 0;
    uint32_t format = 0;  // 1: 8-bit blocks; else IMA ADPCM
    uint32_t segmentCount = 0;
    MusicSegment segments[kMusicMaxSegments]{};
    MusicSegment current{};
    uint64_t filePos = 0;  // of the next block
    int64_t bytesLeft = 0;
    int64_t framesLeft = 0;
    uint32_t framesPerBlock = kMusicFramesPerBlock;
    int32_t volume = kMusicFullLevel;  // 16.16, 0..255
    int32_t level = kMusicFullLevel;   // the script's, 16.16, 0..255
    int32_t target = kMusicFullLevel;
    int32_t levelStep = 0;  // per block
    uint32_t segment = 0;   // the number last played
    uint8_t block[kMusicBlockBytes]{};
};
extern MusicStream music_Stream;

// One stream step: 1 when the queue is full.
int32_t music_StreamStep();

// The script (music_script*.cpp), as the stream drives it: the loaded image
// or null; its context at the named entry; one run of its machine.
struct MusicScript;
MusicScript* music_LoadScript(const char* fileName);
void music_FreeScript(MusicScript* script);
void music_StartScript(MusicScript* script, const char* entryName);
void music_ResetScript();
void music_RunScript();
// The loaded script of the open bank, or null.
extern MusicScript* music_LoadedScript;

// sound_Reset's way to the music, set by the music itself (as the mixer's),
// so that a program whose sound is a fake links none of it.
extern void (*sound_ResetMusic)();
