// A NetSock peer for the tests: one process that hosts, searches, joins,
// sends, receives and leaves as the lines on its standard input ask, and
// answers each on its standard output ("<command> <result> ..."). Between
// commands it takes every message NetSock holds for it, printing the
// notices as they come ("joined <id> <name>", "removed <id>", "lost",
// "silence <seconds>") and tallying data packets per sender, and it sends
// the packets of its running streams.
//
//   nstool [--dir FOLDER]              runs in FOLDER (its switch files)
//   init | shutdown | close | quit
//   ports <local> <game>  mode <word>  open <address>  compress <0|1>
//   guid <32 hex digits>               the application GUID of what follows
//   host <max> <name> [password]       local <name>   (the host's own player)
//   search                             found sessions: "found <n> <port> <players> <max> <flags> <name>"
//   stopsearch
//   join <n> [password]                the nth found session, asked until it is no longer joining
//   add <name>  remove <id>  leave
//   stream <host|players> <count> <per second>   then "streamed <count>"
//   await <sender> <count> <seconds>   "await <received> <in order> <whole>"
//   counters                           the dropped and unknown counts
//
// A stream's packet n: u32 n, u32 size, then size - 8 bytes (n * 31 + i * 7)
// & 255 for i from 8; sizes run from 16 to 1,015.
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "net/net_socket.h"
#include "net/netsock.h"
#include "net/netsock_wire.h"
#include "runtime/le32.h"

namespace {

using Clock = std::chrono::steady_clock;

std::mutex g_out;
void say(const std::string& line) {
    std::lock_guard<std::mutex> hold(g_out);
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

uint8_t g_guid[16] = {'k', 'e', 's', 't', 'r', 'e', 'l', ' ', 'n', 's', 't', 'o', 'o', 'l', '!', '!'};

// The sessions found, in the order first seen.
std::mutex g_foundLock;
std::vector<NetSockServerConfig> g_found;
void onFound(const NetSockServerConfig* c, uintptr_t) {
    std::lock_guard<std::mutex> hold(g_foundLock);
    for (const NetSockServerConfig& f : g_found)
        if (std::memcmp(f.key, c->key, 16) == 0) return;
    g_found.push_back(*c);
    const uint32_t port = c->key[4] | c->key[5] << 8;
    say("found " + std::to_string(g_found.size() - 1) + " " + std::to_string(port) + " " +
        std::to_string(c->currentPlayers) + " " + std::to_string(c->maxPlayers) + " " + std::to_string(c->flags) +
        " " + c->name);
}

struct Tally {
    uint32_t received = 0;
    uint32_t next = 0;
    bool inOrder = true;
    bool whole = true;
};
std::map<uint32_t, Tally> g_tallies;
std::set<uint32_t> g_players;  // remote players that joined (host)

uint32_t streamSize(uint32_t n) { return 16 + (n * 37) % 1000; }

std::vector<uint8_t> streamPacket(uint32_t n) {
    std::vector<uint8_t> p(streamSize(n));
    le32_Write(p.data(), n);
    le32_Write(p.data() + 4, static_cast<uint32_t>(p.size()));
    for (size_t i = 8; i < p.size(); ++i) p[i] = static_cast<uint8_t>(n * 31 + i * 7);
    return p;
}

void tallyData(uint32_t from, const uint8_t* d, uint32_t length) {
    Tally& t = g_tallies[from];
    bool whole = length >= 8 && le32_Read(d + 4) == length;
    const uint32_t n = length >= 4 ? le32_Read(d) : 0;
    for (uint32_t i = 8; whole && i < length; ++i) whole = d[i] == static_cast<uint8_t>(n * 31 + i * 7);
    t.whole = t.whole && whole;
    t.inOrder = t.inOrder && n == t.next;
    t.next = n + 1;
    ++t.received;
}

void takeMessages() {
    static uint8_t buffer[kNetSockBufferSize];
    for (;;) {
        uint32_t length = sizeof buffer, from = 0;
        if (netsock_Receive(buffer, &length, &from) != kNetSockOk) return;
        if (from != 0) {
            tallyData(from, buffer, length);
            continue;
        }
        const uint16_t type = length >= 4 ? netsock_PacketHalf(buffer, 0) : 0;
        const uint32_t value = length >= 8 ? netsock_PacketWord(buffer, 4) : 0;
        if (type == kNetSockPlayerJoined) {
            NetSockPlayerDesc d{};
            netsock_GetPlayerInfo(value, &d);
            g_players.insert(value);
            say("joined " + std::to_string(value) + " " + d.name);
        } else if (type == kNetSockPlayerRemoved) {
            g_players.erase(value);
            say("removed " + std::to_string(value));
        } else if (type == kNetSockSessionLost) {
            say("lost");
        } else if (type == kNetSockSilence) {
            say("silence " + std::to_string(value));
        }
    }
}

struct Stream {
    bool toHost = false;
    uint32_t count = 0, sent = 0, rate = 1;
    Clock::time_point start;
};
std::vector<Stream> g_streams;

void runStreams() {
    for (auto it = g_streams.begin(); it != g_streams.end();) {
        Stream& s = *it;
        const double seconds = std::chrono::duration<double>(Clock::now() - s.start).count();
        const uint32_t due = std::min<uint32_t>(s.count, static_cast<uint32_t>(seconds * s.rate) + 1);
        for (; s.sent < due; ++s.sent) {
            const std::vector<uint8_t> p = streamPacket(s.sent);
            if (s.toHost)
                netsock_SendToHost(p.data(), static_cast<uint32_t>(p.size()));
            else
                for (uint32_t player : g_players) netsock_SendToPlayer(p.data(), static_cast<uint32_t>(p.size()), player);
        }
        if (s.sent == s.count) {
            say("streamed " + std::to_string(s.count));
            it = g_streams.erase(it);
        } else {
            ++it;
        }
    }
}

// Messages taken and streams fed for about a millisecond.
void pump() {
    takeMessages();
    runStreams();
    usleep(1000);
}

NetSockServerConfig config() {
    NetSockServerConfig c{};
    c.size = kNetSockConfigSize;
    std::memcpy(c.appGuid, g_guid, 16);
    return c;
}

void copyText(char* out, size_t size, const std::string& text) {
    std::memset(out, 0, size);
    std::strncpy(out, text.c_str(), size - 1);
}

std::string r(int32_t result) { return std::to_string(result); }

bool command(const std::string& line) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb.empty()) return true;
    if (verb == "quit") return false;
    if (verb == "init") {
        say("init " + r(netsock_Init()));
    } else if (verb == "shutdown") {
        say("shutdown " + r(netsock_Shutdown()));
    } else if (verb == "close") {
        say("close " + r(netsock_Close()));
    } else if (verb == "ports") {
        uint32_t local = 0, game = 0;
        in >> local >> game;
        say("ports " + r(netsock_SetPorts(static_cast<uint16_t>(local), static_cast<uint16_t>(game))));
    } else if (verb == "mode") {
        uint32_t word = 0;
        in >> word;
        say("mode " + r(netsock_SetSocketMode(word)));
    } else if (verb == "compress") {
        uint32_t on = 0;
        in >> on;
        say("compress " + r(netsock_SetCompression(on)));
    } else if (verb == "open") {
        std::string address;
        in >> address;
        const int32_t result = netsock_Open(address.c_str());
        uint16_t port = 0;
        netsock_GetLocalPort(&port);
        say("open " + r(result) + " " + std::to_string(port));
    } else if (verb == "guid") {
        std::string hex;
        in >> hex;
        for (size_t i = 0; i < 16 && 2 * i + 1 < hex.size(); ++i)
            g_guid[i] = static_cast<uint8_t>(std::strtoul(hex.substr(2 * i, 2).c_str(), nullptr, 16));
        say("guid 0");
    } else if (verb == "host") {
        uint32_t max = 0;
        std::string name, password;
        in >> max >> name >> password;
        NetSockServerConfig c = config();
        c.flags = 7;
        c.maxPlayers = max;
        copyText(c.name, sizeof c.name, name);
        copyText(c.password, sizeof c.password, password);
        say("host " + r(netsock_Host(&c)));
    } else if (verb == "local" || verb == "add") {
        std::string name;
        in >> name;
        NetSockPlayerDesc d{};
        copyText(d.name, sizeof d.name, name);
        const std::string data = "data of " + name;
        d.userData = data.data();
        d.userSize = static_cast<uint32_t>(data.size());
        uint32_t id = 0;
        const int32_t result = netsock_AddPlayer(&id, &d, verb == "local" ? 1 : 0);
        say(verb + " " + r(result) + " " + std::to_string(id));
    } else if (verb == "remove") {
        uint32_t id = 0;
        in >> id;
        say("remove " + r(netsock_RemovePlayer(id)));
    } else if (verb == "search") {
        const NetSockServerConfig c = config();
        say("search " + r(netsock_StartSearch(&c, 0, onFound, 0, 0)));
    } else if (verb == "stopsearch") {
        say("stopsearch " + r(netsock_StopSearch()));
    } else if (verb == "join") {
        size_t index = 0;
        std::string password;
        in >> index >> password;
        NetSockServerConfig c = config();
        {
            std::lock_guard<std::mutex> hold(g_foundLock);
            if (index < g_found.size()) std::memcpy(c.key, g_found[index].key, 16);
        }
        copyText(c.password, sizeof c.password, password);
        int32_t result = netsock_Join(&c);
        const Clock::time_point end = Clock::now() + std::chrono::seconds(60);
        while (result == kNetSockJoining && Clock::now() < end) {
            usleep(10000);
            result = netsock_Join(&c);
        }
        say("join " + r(result));
    } else if (verb == "leave") {
        say("leave " + r(netsock_Leave()));
    } else if (verb == "stream") {
        Stream s;
        std::string to;
        in >> to >> s.count >> s.rate;
        s.toHost = to == "host";
        s.rate = s.rate ? s.rate : 1;
        s.start = Clock::now();
        g_streams.push_back(s);
        say("stream 0");
    } else if (verb == "await") {
        uint32_t from = 0, count = 0, seconds = 0;
        in >> from >> count >> seconds;
        const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
        while (g_tallies[from].received < count && Clock::now() < end) pump();
        const Tally& t = g_tallies[from];
        say("await " + std::to_string(t.received) + " " + std::to_string(t.inOrder) + " " + std::to_string(t.whole));
    } else if (verb == "counters") {
        const NetSockState& s = netsock_State;
        say("counters " + std::to_string(s.droppedHost) + " " + std::to_string(s.droppedClient) + " " +
            std::to_string(s.unknownHost) + " " + std::to_string(s.unknownClient) + " " +
            std::to_string(s.droppedReceive));
    } else {
        say("unknown " + verb);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--dir") == 0 && chdir(argv[i + 1]) != 0) {
            std::perror(argv[i + 1]);
            return 2;
        }
    say("ready");
    std::string pending;
    for (bool running = true; running;) {
        pollfd p{0, POLLIN, 0};
        if (poll(&p, 1, 0) == 1) {
            char chunk[4096];
            const ssize_t n = read(0, chunk, sizeof chunk);
            if (n <= 0) break;
            pending.append(chunk, static_cast<size_t>(n));
            for (size_t at; running && (at = pending.find('\n')) != std::string::npos;) {
                const std::string line = pending.substr(0, at);
                pending.erase(0, at + 1);
                running = command(line);
            }
        }
        pump();
    }
    netsock_Shutdown();
    netsock_Reset();
    return 0;
}
