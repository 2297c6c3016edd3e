// The mixer: 24 channels of samples resampled, panned, summed, bass-managed,
// delayed and sent through the reverb into 16-bit output frames at 22050
// Hz. The game thread changes channels; the timer thread mixes.
#pragma once

#include <cstdint>

#include "sound/audio.h"

// Reverb presets, reset, every channel stopped, the output format set and
// the output opened when the application is active; then enabled.
void audio_MixerInit();
void audio_MixerReset();
// Bytes per output frame: 4 (stereo) or 12 (six channels); chooses the pan table.
void audio_SetMixFormat(uint32_t bytesPerFrame);
// Timer thread: whole frames into out, as many as fit in bytes; the bytes
// written (0 when not enabled or while the game thread changes a channel).
uint32_t audio_MixBlock(uint8_t* out, uint32_t bytes);

// The channel operations the audio service wraps (game thread). A null
// sample does nothing and gives 0; a channel of 24 or more or a sample that
// is not "AUD1" is fatal; a length-0 sample stops the channel and gives 0.
// A one-shot, cutting off what played and emptying the queue.
VoiceHandle mixer_PlayOnChannel(uint32_t channel, const Aud1Sample* sample, uint8_t azimuth, uint8_t volume,
                                uint8_t effect, uint32_t rate);
// The sample repeats until the channel is stopped or given another.
VoiceHandle mixer_PlayLoop(const Aud1Sample* sample, uint8_t azimuth, uint8_t volume, uint8_t effect,
                           uint32_t rate, uint32_t channel);
// A one-shot on the quietest of channels 23 down to 10 (the highest among
// equals, but a lower one already playing this sample takes it).
VoiceHandle mixer_Play(const Aud1Sample* sample, uint8_t azimuth, uint8_t volume, uint8_t effect,
                       uint32_t rate);
void mixer_StopAll();
// The handle while its channel still plays the sample it started, else 0;
// the stop and the update act only then.
VoiceHandle mixer_CheckHandle(VoiceHandle handle);
VoiceHandle mixer_StopVoice(VoiceHandle handle);
// New parameters from the next frame on, the position kept; a loop keeps
// them for its next rounds.
VoiceHandle mixer_UpdateVoice(VoiceHandle handle, uint8_t azimuth, uint8_t volume, uint8_t effect,
                              uint32_t rate);

// Starts the sample at once on an idle channel, else queues it to follow;
// 1 accepted, 0 refused (a null sample, or 15 waiting).
int32_t audio_QueueOnChannel(uint32_t channel, const Aud1Sample* sample, uint8_t azimuth, uint8_t volume,
                             uint8_t effect, uint32_t rate);
// The music stream: channels 1 and 2 stopped; the volume later blocks get;
// the blocks waiting on channel 1.
void audio_StopMusicChannels();
void audio_SetStreamVolume(uint8_t volume);
// One block of stereo music into the next pair of stream slots, queued on
// channels 1 and 2 at the stream volume. IMA ADPCM: four stereo 1024-byte
// blocks, frames 1..4068 decoded (else nothing), the file's first channel
// on channel 2, the right. 8-bit: bytes / 2 interleaved unsigned frames,
// 4..2048 of them (else nothing), the first channel on channel 1, the left,
// each with its gain shift (over 15 counts 15).
void audio_QueueStreamAdpcm(const uint8_t* block, uint32_t frames);
void audio_QueueStream8(const uint8_t* data, uint32_t bytes, uint8_t firstShift, uint8_t secondShift);
uint8_t audio_StreamVolume();
uint32_t audio_StreamQueueDepth();
// The reverb preset the next mix calls use (not checked here).
void audio_SetReverbPresetNumber(uint32_t preset);
// Follows the loudness of channel 0 (0..1024), renewed every 1024 frames.
int32_t audio_VoiceLevel();

// Every mixer word, channel and ring as at program start.
void mixer_ResetGlobals();
// sound_Reset's way to the mixer: set by the mixer itself when it is part
// of the program, so that a program whose sound is a fake links none of it.
extern void (*sound_ResetMixer)();
