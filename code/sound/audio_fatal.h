// The sound system's fatal errors ("AUDIOMGR: ...", "REVERB: ..."): the
// program-error box, then the end of the program.
#pragma once

[[noreturn]] void audio_FatalError(const char* text);
