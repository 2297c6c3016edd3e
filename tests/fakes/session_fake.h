// What the session fake was asked to do, and how it answers, for the
// program's tests.
#pragma once

#include <cstdint>

#include "session/session.h"

// The last message queued to the host, as it was queued.
struct SessionFakeMessage {
    uint32_t id, reliable;
    int32_t resend;
    uint32_t length;
    uint8_t bytes[kClientMessageBufferSize];
};

struct SessionFakeCalls {
    int writePuntLog;
    int messages;  // messages queued
    SessionFakeMessage last;
};
extern SessionFakeCalls session_FakeCalls;

// A host's client record under its player id.
struct SessionFakeClient {
    uint32_t playerId;
    ClientRecord* record;
};

// How they answer: no start delay runs, nothing holds the host, no typed
// line is taken, no player has a client record.
struct SessionFakeSetup {
    int32_t startDelayLeft = 0;
    int32_t holding = 0;
    int32_t consoleTakes = 0;  // the client's and the host's console handlers
    int32_t codedTakes = 0;
    uint32_t bytesReceived = 0;
    int32_t lastGame = 0;  // the host's toggles as they stand
    int32_t locked = 0;
    SessionFakeClient clients[kSessionClientRecords] = {};
    int32_t localHitPoints = 0;  // the local player's gauges as the host sent them
    int32_t localSecondGauge = 0;
};
extern SessionFakeSetup session_Fake;
// The setup, the calls and every session word back to their values at
// program start.
void session_ResetFake();
