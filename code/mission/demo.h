// Demo recordings: what the state runner reads of playback, and the header
// of the record file that the mission start writes and reads.
#pragma once

#include <cstdint>

extern int32_t demo_PlaybackActive;  // set by the mission load while a demo plays back

// The command line's demo requests (process lifetime): "/R" records the
// next mission; "/P name" plays that record file back, a bare name of the
// game folder kept until the mission start takes it (empty: none pending).
constexpr int32_t kDemoPlaybackNameSize = 32;
extern int32_t demo_RecordRequested;
extern char demo_PendingPlayback[kDemoPlaybackNameSize];
// The name as the pending playback when it is a bare file name that fits;
// false (and nothing pending) otherwise.
bool demo_SetPendingPlayback(const char* name);

// Writes the 68-byte demo header at the start of the open record file.
void replay_WriteHeader();
// Opens a record file as the playback file, reads its header back into the
// game and reads its first record; nonzero on success.
int32_t replay_ReadHeader(const char* fileName);

struct DemoHeader;
// The header given, with the current mission's name, written at the start of
// the open record file; a record file opened as the playback file, its
// header read into the one given and its mission made the current one, and
// playback started (nonzero on success).
void demo_WriteHeaderOf(DemoHeader header);
int32_t demo_ReadHeaderInto(const char* fileName, DemoHeader* header);
// Every demo and mission word back to its value at program start.
void mission_Reset();
