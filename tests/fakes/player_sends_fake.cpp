// The local player's sends to the host, recorded.
#include "fakes/player_sends_fake.h"

#include "session/session.h"

PlayerSendsFake player_SendsFake;

void client_SendPlayerState(DCB* object, const FixPose* at, int32_t weaponType, int32_t itemType) {
    // The pose is copied as it was at the call, but the object is kept as a pointer and shows
    // later changes.
    player_SendsFake.drops.push_back({object, *at, weaponType, itemType});
}
int32_t client_IsConnected() { return player_SendsFake.connected; }
void client_QueueMessage(uint32_t code, uint32_t, int32_t, uint8_t* payload, uint32_t size) {
    // Keeps the code and a copy of the payload; the two unnamed arguments are not recorded.
    player_SendsFake.messages.push_back({code, std::vector<uint8_t>(payload, payload + size)});
}
