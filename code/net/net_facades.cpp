// The facades of the transport table that the message layer uses. The game
// reaches a transport only through them.
#include "net/net.h"

const uint8_t* net_ReceiveNext() {
    if (!transportTable || !transportTable->receiveNext) return nullptr;
    return transportTable->receiveNext();
}

int32_t net_SendToHost(const uint8_t* data, uint32_t size) {
    if (!transportTable || !transportTable->sendToHost) return 1;
    return transportTable->sendToHost(data, size);
}

int32_t net_SendToPlayer(const uint8_t* data, uint32_t size, uint32_t player) {
    if (!transportTable || !transportTable->sendToPlayer) return 1;
    return transportTable->sendToPlayer(data, size, player);
}
