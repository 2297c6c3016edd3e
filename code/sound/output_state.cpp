// The output's state, apart from its code: the process reset reaches it
// without the output's entry points, which the program's tests replace.
#include "sound/output.h"
#include "sound/output_local.h"

std::mutex audio_OutputMutex;
AudioOutputState audio_Output;

void audio_ResetOutput() {
    const std::lock_guard<std::mutex> hold(audio_OutputMutex);
    if (audio_Output.device != nullptr) audio_Output.device->close();
    audio_Output = AudioOutputState{};
}
