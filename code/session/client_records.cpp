// The host's client records: its own client's, in slot 0, is the only one.
#include "net/net.h"
#include "session/session.h"

ClientRecord* server_FindClientRecord(uint32_t playerId) {
    static ClientRecord own;
    if (playerId != transportLocalPlayerId) return nullptr;
    own.playerId = playerId;
    return &own;
}

ClientRecord* server_GetClientSlot(int32_t slot) {
    return slot == 0 ? server_FindClientRecord(transportLocalPlayerId) : nullptr;
}
