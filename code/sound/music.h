// Music: numbered segments of stereo music streamed from a bank file
// ("SBF0", a loose file) onto mixer channels 1 and 2, chosen and levelled
// by a compiled music script ("SCR0") that runs whenever a segment is used
// up and whenever the game sends an event. Game thread only.
#pragma once

#include <cstdint>

// Opens the bank and script, starts the script at the named entry and plays
// (the first update runs the script, which picks the first segment); 1, or
// 0 with no music.
int32_t music_Open(const char* bankName, const char* scriptName, const char* entryName);
// Stops and closes any music, then the bank and its script; 0 while the
// audio is off, for a missing or malformed bank (more than 2048 segments, a
// table past the file) or a script that does not load.
int32_t music_OpenBank(const char* bankName, const char* scriptName);
// Up to 7 stream steps, ending at the first that finds the queue full.
void music_Update();
// 1 when music was playing; channels 1 and 2 stopped, the script context
// released; the bank stays open.
int32_t music_Stop();
// music_Stop, then the script freed and the bank closed.
void music_Close();
// 0..255 (clamped).
void music_SetVolume(int32_t volume);
// Segment i becomes current (i past the table: 0); a block size of 0 or
// more than a block buffer (4352 bytes) skips it at once.
void music_PlaySegment(uint32_t segment);

// The script's variables, events and saved state.
struct MusicStateRecord {
    uint32_t size;       // 144
    uint32_t count;      // variables kept, at most 32
    int32_t vars[32];
    uint32_t position;   // from the routine record
    uint32_t label;
};
static_assert(sizeof(MusicStateRecord) == 144);

// While music plays: the variable word at index (ignored outside the area).
void music_SetVariable(uint32_t index, int32_t value);
// The variable's address while music plays, else null; it stays valid
// (one fixed buffer) until the music stops.
int32_t* music_GetVariablePtr(uint32_t index);
void music_SendEvent(uint8_t event);
void music_SaveState(MusicStateRecord* record);
void music_LoadState(const MusicStateRecord* record);

// Every music word as at program start (the bank closed).
void music_Reset();
