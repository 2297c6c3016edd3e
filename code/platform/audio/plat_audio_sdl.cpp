// The output device through SDL's audio subsystem: SDL's callback takes its
// bytes from our ring, under the device lock that SDL holds around it, and
// an unlock copies the written bytes in under the same lock. The device's
// format is ours exactly (SDL converts if the hardware differs); SDL's 5.1
// channel order is the mixer's.
#include <SDL.h>

#include "platform/audio/plat_audio_ring.h"

namespace {

// The callback's share of the device, 512 frames (23 ms) at a time: well
// inside the 200 ms the sound output keeps written ahead.
constexpr Uint16 kCallbackFrames = 512;

// Process lifetime: the open device and its ring.
struct SdlAudioState {
    SDL_AudioDeviceID device;
    PlatAudioRing ring;
};
SdlAudioState s_sdl;

void SDLCALL sdl_Callback(void*, Uint8* stream, int len) {
    platring_Play(&s_sdl.ring, stream, static_cast<uint32_t>(len));
}

void sdl_Close() {
    if (s_sdl.device == 0) return;
    SDL_CloseAudioDevice(s_sdl.device);  // waits for a running callback
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    platring_Close(&s_sdl.ring);
    s_sdl.device = 0;
}

PlatAudioOpenResult sdl_Open(uint32_t channels, uint32_t ringBytes) {
    sdl_Close();
    if (channels != 2 && channels != 6) return PLATAUDIO_NO_DEVICE;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return PLATAUDIO_NO_DEVICE;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(PLATAUDIO_RATE);
    want.format = AUDIO_S16LSB;
    want.channels = static_cast<Uint8>(channels);
    want.samples = kCallbackFrames;
    want.callback = sdl_Callback;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return PLATAUDIO_NO_DEVICE;
    }
    // The callback cannot run before the device is unpaused.
    if (platring_Open(&s_sdl.ring, 2 * channels, ringBytes) != 0) {
        SDL_CloseAudioDevice(device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return PLATAUDIO_NO_RING;
    }
    s_sdl.device = device;
    SDL_PauseAudioDevice(device, 0);
    return PLATAUDIO_OPENED;
}

int sdl_Positions(uint32_t* play, uint32_t* write) {
    if (s_sdl.device == 0) return -1;
    SDL_LockAudioDevice(s_sdl.device);
    *play = s_sdl.ring.play;
    SDL_UnlockAudioDevice(s_sdl.device);
    // What the callback took is the device's: everything else may be written.
    *write = *play;
    return 0;
}

// The ring's geometry changes only at open and close, on this same thread.
int sdl_Lock(uint32_t offset, uint32_t bytes, PlatAudioLock* out) {
    return platring_Lock(&s_sdl.ring, offset, bytes, out);
}

void sdl_Unlock(const PlatAudioLock* lock, uint32_t firstWritten, uint32_t secondWritten) {
    if (s_sdl.device == 0) return;
    SDL_LockAudioDevice(s_sdl.device);
    platring_Unlock(&s_sdl.ring, lock, firstWritten, secondWritten);
    SDL_UnlockAudioDevice(s_sdl.device);
}

constexpr PlatAudioBackend kSdlBackend = {
    "SDL", sdl_Open, sdl_Close, sdl_Positions, sdl_Lock, sdl_Unlock,
};

}  // namespace

const PlatAudioBackend* plat_AudioSdlBackend() { return &kSdlBackend; }
