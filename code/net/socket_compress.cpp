// Choosing the compression component. It is always one built into the
// program: nothing is loaded from the working folder.
#include "net/net_socket.h"

const PlatCompressor* socket_Component = &plat_Compressor;

int32_t socket_LoadCompression(const char* name) {
    socket_UnloadCompression();
    if (name) return kSocketComponentWontLoad;
    const PlatCompressor* c = socket_Component;
    if (!c) return kSocketNoComponentFile;
    if (!c->init || !c->compress || !c->expand) return kSocketComponentNoEntry;
    c->init();
    socket_State.compressor = c;
    return 0;
}

void socket_UnloadCompression() { socket_State.compressor = nullptr; }
