// The demo command journal. While a recording is open every command queued
// for the player goes into a record file with its game frame; playing such
// a file back feeds its commands to the dispatcher at the same frames,
// after the live commands of each frame. Record files are shared between
// players, so a played record never runs a command that writes or deletes
// files, ends the program, administers a host or switches a debug or node
// editor mode. Main thread only.
//
// Record file "kuvrc%03i.rcf", a bare name in the game folder: the 68-byte
// demo header, then 20-byte records (the five words of a PlayerCommand) to
// the end of the file, little-endian, in the order they were queued.
// Header: 0 the player name (16 bytes), 16 and 20 two words, 24 the mission
// name (36 bytes), 60 and 64 two words; each name zero-terminated inside its
// field and a bare file name, the bytes after its terminator zero.
#pragma once

#include <cstdint>
#include <cstdio>

#include "runtime/game/input_cmd.h"

constexpr uint32_t kDemoHeaderSize = 68;
constexpr int32_t kDemoPlayerNameSize = 16;
constexpr int32_t kDemoMissionNameSize = 36;
constexpr int32_t kReplayRecordNames = 1000;  // kuvrc000.rcf to kuvrc999.rcf

struct DemoHeader {
    char playerName[kDemoPlayerNameSize];
    uint32_t playerWords[2];  // two words of the current player's settings
    char missionName[kDemoMissionNameSize];
    uint32_t missionWords[2];
};

// Mission lifetime: the record file and the playback file (none while
// closed), the next record of the playback, read ahead, and the flag that
// the playback has no records left; set while a played record is carried
// out.
extern std::FILE* replay_RecordFile;
extern std::FILE* replay_PlaybackFile;
extern PlayerCommand replay_NextRecord;
extern int32_t replay_PlaybackEnded;
extern int32_t replay_Dispatching;
// Closes both files and goes back to the values at program start.
void replay_Reset();

// The header as stored, field by field. Unpacking refuses a header whose
// names are not terminated bare file names.
void replay_PackHeader(const DemoHeader* header, uint8_t out[kDemoHeaderSize]);
bool replay_UnpackHeader(const uint8_t in[kDemoHeaderSize], DemoHeader* header);

// Opens the first free record file and has its header written; when all
// thousand names are taken or the file cannot be made, nothing is recorded.
// A file is made only where none is: one that appears after the name was
// found free is never written over.
void replay_OpenRecord();
void replay_CloseRecord();
// Opens a record file (a bare name of the game folder) for playback through
// the missions code's header reader; 1 when it plays.
int32_t replay_OpenPlayback(const char* fileName);
// Closes an open playback, which asks the game loop to leave the game;
// playback is no longer active either way.
void replay_ClosePlayback();

// The five words of a queued command onto the open recording; a failed
// write is ignored.
void replay_AppendCommand(const PlayerCommand* command);
// The played records due by frame, each journaled again while recording.
void replay_PlaybackStep(uint32_t frame);
// The codes a played record, and what it sets off, may not run; the
// dispatcher refuses them while replay_Dispatching is set.
bool replay_IsRefused(uint32_t code);

// For the missions code's header writer and reader: the header at the start
// of the open record file (1 when written whole); the playback file opened
// and its header read and checked (1, or 0 with nothing left open); the
// playback started with its first record, a short one ending it.
int32_t replay_WriteHeaderRecord(const DemoHeader* header);
int32_t replay_OpenPlaybackFile(const char* fileName, DemoHeader* header);
void replay_StartPlayback();
