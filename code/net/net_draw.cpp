// The transport's datagram counts on screen for /BADPACKETS.
#include <cstdio>

#include "hud/hud.h"
#include "net/net.h"
#include "net/net_msg.h"
#include "session/session.h"

// Draws the sent and received datagram totals as one line on the main canvas, and only in
// multiplayer with the bad-packet report switched on.
void net_DrawTrafficCounters() {
    if (!mp_IsMultiplayer || !net_BadPacketReport) return;
    char line[64];
    std::snprintf(line, sizeof line, "S: %ld    C:%ld", static_cast<long>(transportDatagramsSent),
                  static_cast<long>(transportDatagramsReceived));
    canvas_DrawText(&canvas_Main, 128, 384, line, hud_SmallFont(), overlay_TextColour, kCanvasAlignLeft);
}
