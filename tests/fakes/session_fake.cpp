// The session's entry points as the program's tests watch them: single play
// with local output. The entry points record their calls; the host's punt
// log only counts them. The messages the
// shell queues are kept to be looked at; the frame count advances the chat
// time base.
#include "fakes/session_fake.h"

#include <cstring>

#include "fakes/fake_log.h"
#include "session/session.h"
#include "world/world.h"

// Takes the place of the client, server, score and multiplayer calls, so the code under test runs
// without a network. Calls go to the fake log as text, session_FakeCalls holds the counters and
// the last queued message, and session_Fake holds the answers a test prepares. A few calls also
// change state: the frame count goes up, received bytes are used up, the host's toggles flip, and
// a removed object is passed on to dcb_Destroy. session_ResetFake overwrites both records, so it
// comes before a test's own setup.
SessionFakeCalls session_FakeCalls;
SessionFakeSetup session_Fake;

void session_ResetFake() {
    session_Fake = SessionFakeSetup{};
    session_FakeCalls = SessionFakeCalls{};
    session_Reset();
}

int32_t client_GetStartDelayLeft() { return session_Fake.startDelayLeft; }

void server_WritePuntLog() { ++session_FakeCalls.writePuntLog; }

void score_InitSettings() { fake_Record("score_InitSettings"); }
void score_FreeSettings() { fake_Record("score_FreeSettings"); }
void server_Init() { fake_Record("server_Init"); }
void server_SetFireMissionCount(int32_t unused, int32_t count) {
    fake_Record("server_SetFireMissionCount(%i,%i)", unused, count);
}
void client_ResetSession() { fake_Record("client_ResetSession"); }
void server_LoadTeamNames() { fake_Record("server_LoadTeamNames"); }
void server_WriteBanFile() { fake_Record("server_WriteBanFile"); }
// The third argument is dropped, so the log shows the client and the tag but not the text that
// went with them.
void punt_Write(int32_t client, const char* tag, const char*) {
    fake_Record("punt_Write(%i,%s)", client, tag);
}

void client_CountFrame() {
    fake_Record("client_CountFrame");
    ++client_FrameCount;
}

// This query is logged as well as answered, so code that polls it leaves one line for each poll.
int32_t server_IsHolding() {
    fake_Record("server_IsHolding");
    return session_Fake.holding;
}

void client_Frame() { fake_Record("client_Frame"); }
void server_Frame() { fake_Record("server_Frame"); }

void client_TakeBytesReceived(uint32_t* out) {
    fake_Record("client_TakeBytesReceived");
    *out = session_Fake.bytesReceived;
    // Reading uses the count up: if a test sets 500, the first call gives 500 and the next gives 0
    // until the test sets it again.
    session_Fake.bytesReceived = 0;
}

void server_PumpNetwork() { fake_Record("server_PumpNetwork"); }
void server_ResetClientsForNextMission() { fake_Record("server_ResetClientsForNextMission"); }

void score_ClearTimer(ScoreTimer* record) {
    fake_Record("score_ClearTimer");
    *record = ScoreTimer{};
}

void client_QueueMessage(uint32_t id, uint32_t reliable, int32_t resend, uint8_t* buffer, uint32_t length) {
    fake_Record("client_QueueMessage(%u,%u,%i,%u)", id, reliable, resend, length);
    SessionFakeCalls& c = session_FakeCalls;
    ++c.messages;
    c.last.id = id;
    c.last.reliable = reliable;
    c.last.resend = resend;
    // The cap keeps the copy inside last.bytes. The log line above still has the caller's full
    // length, so an oversized message shows there, while last.length holds the capped value.
    c.last.length = length < kClientMessageBufferSize ? length : kClientMessageBufferSize;
    // The bytes are copied, so the caller may reuse its buffer at once. Anything past last.length
    // is left from an earlier message: 4 bytes queued after 10 leave old data at positions 4 to 9,
    // so compare only last.length bytes.
    std::memcpy(c.last.bytes, buffer, c.last.length);
}

void client_SendEmote(uint16_t emote) { fake_Record("client_SendEmote(%u)", emote); }

// Answers with the slot it was given, whatever the column.
int32_t client_SendReceiveToggle(int32_t slot, int32_t column) {
    fake_Record("client_SendReceiveToggle(%i,%i)", slot, column);
    return slot;
}

void client_RequestLoadAll(int32_t a, int32_t b, int32_t c) {
    fake_Record("client_RequestLoadAll(%i,%i,%i)", a, b, c);
}

void client_CycleOverlayMode() { fake_Record("client_CycleOverlayMode"); }

int32_t client_HandleConsoleCommand(const char* line) {
    fake_Record("client_HandleConsoleCommand(%s)", line);
    return session_Fake.consoleTakes;
}

int32_t client_SendCodedCommand(const char* line) {
    fake_Record("client_SendCodedCommand(%s)", line);
    return session_Fake.codedTakes;
}

// Shares consoleTakes with the client's handler, so one setting makes both take a line or both
// refuse it; the log tells which of them was asked.
int32_t server_HandleConsoleCommand(char*, const char* line) {
    fake_Record("server_HandleConsoleCommand(%s)", line);
    return session_Fake.consoleTakes;
}

void server_KickClient(int32_t slot) { fake_Record("server_KickClient(%i)", slot); }
void server_BanClientAddress(int32_t slot) { fake_Record("server_BanClientAddress(%i)", slot); }
void server_ReportCheckWords() { fake_Record("server_ReportCheckWords"); }
void server_ResetGame() { fake_Record("server_ResetGame"); }
void server_SetUpdateDelay(int32_t value) { fake_Record("server_SetUpdateDelay(%i)", value); }

int32_t server_ToggleLastGame() {
    fake_Record("server_ToggleLastGame");
    // The exclusive or flips the stored value between 0 and 1, and the new state is what the
    // caller gets: from 0 the first call returns 1 and the second returns 0.
    return session_Fake.lastGame ^= 1;
}

int32_t server_ToggleLocked() {
    fake_Record("server_ToggleLocked");
    return session_Fake.locked ^= 1;
}

// Clears both toggles without a log line, unlike the two functions that flip them.
void server_ResetToggles() { session_Fake.lastGame = session_Fake.locked = 0; }

void server_TogglePlayerBox() { fake_Record("server_TogglePlayerBox"); }
void server_ToggleStatusDetail() { fake_Record("server_ToggleStatusDetail"); }

// The host's records are the ones a test gives; none by default.
ClientRecord* server_FindClientRecord(uint32_t playerId) {
    // Entries without a record are skipped, so the zeroed default entries do not match player id
    // 0. If two entries share an id, the earlier one wins.
    for (const SessionFakeClient& c : session_Fake.clients)
        if (c.record && c.playerId == playerId) return c.record;
    return nullptr;
}

// The object goes on to dcb_Destroy after the log line, so whatever that function does or records
// follows this entry.
void server_RemoveObject(DCB* object) {
    fake_Record("server_RemoveObject");
    dcb_Destroy(object);
}
int32_t client_GetLocalHitPoints() { return session_Fake.localHitPoints; }
int32_t client_GetLocalSecondGauge() { return session_Fake.localSecondGauge; }
// Only the event reaches the log, so a test cannot tell from it which object was meant.
void server_BroadcastObjectEvent(DCB*, int32_t event) { fake_Record("server_BroadcastObjectEvent(%i)", event); }
void mp_RequestCapture(DCB* object, int32_t team, DCB* toucher) {
    fake_Record("mp_RequestCapture(%i,%i,%i)", dcb_GetIndex(object), team, dcb_GetIndex(toucher));
}
void server_BroadcastSpecialObject(DCB* object) {
    fake_Record("server_BroadcastSpecialObject(%i)", dcb_GetIndex(object));
}
void server_SendCannedObjectNotice(DCB* object, DCB* carrier) {
    fake_Record("server_SendCannedObjectNotice(%i,%i)", dcb_GetIndex(object), dcb_GetIndex(carrier));
}
void mp_AnnounceFlagReturn(DCB* person, DCB* flag, int32_t x, int32_t y, int32_t z) {
    fake_Record("mp_AnnounceFlagReturn(%i,%i,%i,%i,%i)", dcb_GetIndex(person), dcb_GetIndex(flag), x, y, z);
}
void mp_ScoreFlagCapture(DCB* person, DCB* flag) {
    fake_Record("mp_ScoreFlagCapture(%i,%i)", dcb_GetIndex(person), dcb_GetIndex(flag));
}
void client_ClearReceiveFlags(DCB* object) { fake_Record("client_ClearReceiveFlags(%i)", dcb_GetIndex(object)); }
void server_BroadcastObjectState(DCB* object) {
    fake_Record("server_BroadcastObjectState(%i)", dcb_GetIndex(object));
}
// player must point to a record, because its number is read for the log.
void mp_PlaceSpawnedPlayer(MpPlayerRecord* player, int32_t spawnChoice) {
    fake_Record("mp_PlaceSpawnedPlayer(%i,%i)", player->playerNumber, spawnChoice);
}
void client_KillPersonByIndex(int32_t index, int32_t a, int32_t b) {
    fake_Record("client_KillPersonByIndex(%i,%i,%i)", index, a, b);
}
