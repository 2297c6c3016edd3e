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

// Writes the 68-byte demo header from the mission start record and the
// current mission's name at the start of the open record file.
void replay_WriteHeader();
// Opens a record file as the playback file, reads its header back into the
// mission start record and the current mission's name and reads its first
// record; nonzero on success. A file that does not open changes nothing.
int32_t replay_ReadHeader(const char* fileName);

struct DemoHeader;
// replay_ReadHeader, with the header as read given back too.
int32_t demo_ReadHeaderInto(const char* fileName, DemoHeader* header);
// Every demo and mission word back to its value at program start.
void mission_Reset();
