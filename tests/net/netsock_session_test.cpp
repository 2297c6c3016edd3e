// NetSock between processes: nstool peers host, search, join, send,
// receive and leave on 127.0.0.1 with their own threads, directly or
// through udp_shim's faulty network.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "nstool/peer_process.h"
#include "netsock_support.h"

namespace {

// The helper programs, by the paths the build gives them.
const char* const kNstoolPath = KESTREL_NSTOOL;
const char* const kUdpShimPath = KESTREL_UDP_SHIM;

// One nstool in a folder of its own below the test's scratch folder.
struct Tool {
    // The files are created empty before the process starts, so nstool finds them in its folder
    // from its first moment. "ready" is awaited before the first command, and every later method
    // relies on the init done here.
    explicit Tool(const std::filesystem::path& folder, const std::vector<std::string>& files = {}) {
        std::filesystem::create_directories(folder);
        for (const std::string& f : files) std::ofstream(folder / f) << "";
        p = std::make_unique<PeerProcess>(kNstoolPath, std::vector<std::string>{"--dir", folder.string()});
        EXPECT_EQ(p->expect("ready"), "ready");
        EXPECT_EQ(p->ask("init"), "init 0");
    }
    // Opens on 127.0.0.1 at a port of the system's choice; the port.
    uint16_t open(uint16_t gamePort = 0) {
        // The first port is this peer's own, with 0 leaving the choice to the system. The second
        // is the one a search is sent to, which is why find() passes the host's port and host()
        // leaves it 0.
        EXPECT_EQ(p->ask("ports 0 " + std::to_string(gamePort)), "ports 0");
        EXPECT_EQ(p->ask("mode 1"), "mode 0");
        const std::vector<std::string> w = peer_Words(p->ask("open 127.0.0.1"));
        EXPECT_EQ(w.size(), 3u);
        // The size is tested before each word is used, so a short reply fails the expectations and
        // gives port 0 instead of indexing past the end.
        EXPECT_EQ(w.size() > 1 ? w[1] : "", "0");
        return w.size() == 3 ? static_cast<uint16_t>(std::stoul(w[2])) : 0;
    }
    // Hosts a session with its own player 0x10000; the port.
    uint16_t host(uint32_t max, const std::string& password = "") {
        const uint16_t port = open();
        EXPECT_EQ(p->ask("host " + std::to_string(max) + " session " + password), "host 0");
        // 65536 is 0x10000, the id the other side later sees as the sender of the host's data.
        EXPECT_EQ(p->ask("local Host"), "local 0 65536");
        return port;
    }
    // Searches the port until a session is found; whether one was.
    bool find(uint16_t port, double seconds = 20) {
        // Opening is part of the search, so a Tool either hosts or finds and needs no open() of
        // its own. An empty line from expect() means the seconds ran out.
        open(port);
        EXPECT_EQ(p->ask("search"), "search 0");
        return !p->expect("found", seconds).empty();
    }
    // The join's status.
    std::string join(const std::string& password = "") {
        const std::vector<std::string> w = peer_Words(p->ask("join 0 " + password, 90));
        // A reply without exactly two words becomes "none", which equals no status a test compares
        // with.
        return w.size() == 2 ? w[1] : "none";
    }
    // A player added on the client; its id, or 0.
    uint32_t add(const std::string& name) {
        const std::vector<std::string> w = peer_Words(p->ask("add " + name, 90));
        EXPECT_EQ(w.size(), 3u);
        // 0 stands for failure here, so tests that need the player check the id against 0.
        if (w.size() != 3 || w[1] != "0") return 0;
        return static_cast<uint32_t>(std::stoul(w[2]));
    }
    ~Tool() {
        // The body runs before p is destroyed, so the peer is told to quit while its PeerProcess
        // still exists.
        if (p) p->send("quit");
    }
    std::unique_ptr<PeerProcess> p;
};

class NetSockSession : public ::testing::Test {
protected:
    std::filesystem::path folder(const std::string& name) const { return scratch.folder / name; }
    // The Tools are locals of the test bodies and are gone before the fixture, so their processes
    // are told to quit before this folder is destroyed.
    ScratchFolder scratch{"netsock_session"};
};

// The first case is wrong in both GUID and password and must give 768, so the GUID is what gets
// reported. "PW" against "pw" shows that the password is compared with its case.
TEST_F(NetSockSession, ConnectStatusesReachTheJoiner) {
    Tool host(folder("host"));
    const uint16_t port = host.host(3, "pw");
    struct Case {
        const char* name;
        std::string password;
        bool otherGuid;
        std::string status;
    } cases[] = {
        {"other application and password", "nope", true, "768"},
        {"wrong password", "PW", false, "15"},
        {"right password", "pw", false, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tool joiner(folder(std::string("joiner ") + c.name));
        ASSERT_TRUE(joiner.find(port));
        // The GUID changes only after the search, because a query carries one too. The session is
        // found under the shared GUID and the mismatch is left to the connect.
        if (c.otherGuid) {
            EXPECT_EQ(joiner.p->ask("guid 00112233445566778899aabbccddeeff"), "guid 0");
        }
        EXPECT_EQ(joiner.join(c.password), c.status);
    }
}

TEST_F(NetSockSession, AFullHostAndAHostRefusingJoinsRefuseWithFive) {
    Tool host(folder("host"));
    // Of the three places the host's own player takes one and the joined a and b the others,
    // though neither adds a player. The fourth peer, c, is still found but refused.
    const uint16_t port = host.host(3);
    Tool a(folder("a")), b(folder("b")), c(folder("c"));
    for (Tool* t : {&a, &b}) {
        ASSERT_TRUE(t->find(port));
        EXPECT_EQ(t->join(), "0");
    }
    ASSERT_TRUE(c.find(port));
    EXPECT_EQ(c.join(), "5");

    Tool closed(folder("closed"), {"_nsnoj.txt"});
    // With room for four and nobody joined, the 5 here cannot come from a full session, only from
    // the file in the host's folder.
    const uint16_t closedPort = closed.host(4);
    Tool d(folder("d"));
    ASSERT_TRUE(d.find(closedPort));
    EXPECT_EQ(d.join(), "5");
}

TEST_F(NetSockSession, AnInvisibleHostIsNeverFoundAndSoNeverJoined) {
    Tool host(folder("host"), {"_nsinv.txt"});
    const uint16_t port = host.host(4);
    Tool joiner(folder("joiner"));
    // A search that must fail uses up its whole wait, hence 3 seconds instead of 20. The join then
    // has no found session to go to and gives 10.
    EXPECT_FALSE(joiner.find(port, 3));
    EXPECT_EQ(joiner.join(), "10");
}

struct Play {
    const char* name;
    const char* password;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the struct's
// bytes.
void PrintTo(const Play& p, std::ostream* out) { *out << p.name; }

class NetSockPlay : public NetSockSession, public ::testing::WithParamInterface<Play> {};

// 10^4 data packets each way at 500 a second, while both sides take theirs.
TEST_P(NetSockPlay, AHostAndTwoJoinersExchangeEveryPacketWholeAndInOrder) {
    const std::string password = GetParam().password;
    Tool host(folder("host"));
    const uint16_t port = host.host(4, password);
    Tool a(folder("a")), b(folder("b"));
    std::vector<uint32_t> ids;
    for (Tool* t : {&a, &b}) {
        ASSERT_TRUE(t->find(port));
        ASSERT_EQ(t->join(password), "0");
        ids.push_back(t->add("player"));
        ASSERT_NE(ids.back(), 0u);
        // The host must have reported each player before its stream starts, since that stream goes
        // to the players it knows.
        EXPECT_FALSE(host.p->expect("joined", 10).empty());
    }
    EXPECT_EQ(host.p->ask("stream players 10000 500"), "stream 0");
    EXPECT_EQ(a.p->ask("stream host 10000 500"), "stream 0");
    EXPECT_EQ(b.p->ask("stream host 10000 500"), "stream 0");
    // 10000 packets at 500 a second take 20 seconds, well inside the 90 given to await. The 100
    // for the reply is longer still, so a stalled stream comes back as nstool's own answer and not
    // as silence.
    for (uint32_t id : ids) EXPECT_EQ(host.p->ask("await " + std::to_string(id) + " 10000 90", 100), "await 10000 1 1");
    for (Tool* t : {&a, &b}) EXPECT_EQ(t->p->ask("await 65536 10000 90", 100), "await 10000 1 1");
}

INSTANTIATE_TEST_SUITE_P(Sessions, NetSockPlay,
                         ::testing::Values(Play{"open", ""}, Play{"password", "secret"}),
                         [](const ::testing::TestParamInfo<Play>& info) { return std::string(info.param.name); });

TEST_F(NetSockSession, TheHostsLeavingReachesEveryJoiner) {
    Tool host(folder("host"));
    const uint16_t port = host.host(4);
    Tool a(folder("a")), b(folder("b"));
    for (Tool* t : {&a, &b}) {
        ASSERT_TRUE(t->find(port));
        ASSERT_EQ(t->join(), "0");
        ASSERT_NE(t->add("player"), 0u);
    }
    EXPECT_EQ(host.p->ask("leave"), "leave 0");
    for (Tool* t : {&a, &b}) EXPECT_TRUE(t->p->saw("lost", 10));
}

// The shim between the joiner and the host.
struct Shim {
    Shim(uint16_t hostPort, const std::vector<std::string>& options) {
        std::vector<std::string> args{"--host-port", std::to_string(hostPort)};
        args.insert(args.end(), options.begin(), options.end());
        p = std::make_unique<PeerProcess>(kUdpShimPath, args);
        const std::vector<std::string> w = peer_Words(p->expect("port", 10));
        // Port 0 marks a shim that did not report its port, and tests check for it before they
        // search.
        port = w.size() == 2 ? static_cast<uint16_t>(std::stoul(w[1])) : 0;
    }
    std::unique_ptr<PeerProcess> p;
    uint16_t port = 0;
};

TEST_F(NetSockSession, ALostAddPlayerReplyIsAnsweredAgainWithTheSameId) {
    Tool host(folder("host"));
    const uint16_t port = host.host(4);
    // 4145 is the add player reply, and only the first one is dropped. The host has therefore
    // already made the player when the client asks again.
    Shim shim(port, {"--drop-type", "4145", "--drop-count", "1"});
    ASSERT_NE(shim.port, 0);
    Tool joiner(folder("joiner"));
    ASSERT_TRUE(joiner.find(shim.port));
    ASSERT_EQ(joiner.join(), "0");
    const uint32_t id = joiner.add("player");
    EXPECT_EQ(shim.p->expect("dropped", 5), "dropped 4145");
    EXPECT_EQ(host.p->expect("joined", 5), "joined " + std::to_string(id) + " player");
    // A second "joined" would mean the repeated request had made another player, so the test
    // listens one more second for it.
    EXPECT_FALSE(host.p->saw("joined", 1));
}

TEST_F(NetSockSession, ThroughALossyReorderingNetworkConnectAndAddStillComplete) {
    Tool host(folder("host"));
    const uint16_t port = host.host(4, "pw");
    Shim shim(port, {"--seed", "7", "--loss", "20", "--reorder", "20", "--duplicate", "5", "--delay", "5"});
    ASSERT_NE(shim.port, 0);
    Tool joiner(folder("joiner"));
    // Queries and answers can be lost as well, so the search gets 60 seconds instead of the usual
    // 20.
    ASSERT_TRUE(joiner.find(shim.port, 60));
    ASSERT_EQ(joiner.join("pw"), "0");
    const uint32_t id = joiner.add("player");
    ASSERT_NE(id, 0u);
    EXPECT_EQ(host.p->expect("joined", 10), "joined " + std::to_string(id) + " player");
}

}  // namespace
