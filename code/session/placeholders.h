// What the session placeholders were asked to do, for the runtime's tests.
// Goes away with the placeholders.
#pragma once

#include <cstdint>

#include "session/session.h"

// The last message queued to the host, as it was queued.
struct SessionPlaceholderMessage {
    uint32_t id, reliable;
    int32_t resend;
    uint32_t length;
    uint8_t bytes[kClientMessageBufferSize];
};

struct SessionPlaceholderCalls {
    int writePuntLog;
    int messages;  // messages queued
    SessionPlaceholderMessage last;
};
extern SessionPlaceholderCalls session_PlaceholderCalls;

// How they answer: no start delay runs, nothing holds the host, no typed
// line is taken.
struct SessionPlaceholderSetup {
    int32_t startDelayLeft = 0;
    int32_t holding = 0;
    int32_t consoleTakes = 0;  // the client's and the host's console handlers
    int32_t codedTakes = 0;
    uint32_t bytesReceived = 0;
    int32_t lastGame = 0;  // the host's toggles as they stand
    int32_t locked = 0;
};
extern SessionPlaceholderSetup session_Placeholder;
// The setup, the calls and every session word back to their values at
// program start.
void session_ResetPlaceholder();
