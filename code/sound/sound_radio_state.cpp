// The radio queue's words.
#include "sound/sound_radio.h"

// Mission lifetime.
SoundRadio sound_Radio{};

void sound_ResetRadio() { sound_Radio = SoundRadio{}; }
