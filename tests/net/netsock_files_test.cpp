// NetSock's switch files in the working folder: the player time-out, the
// refusal of joins, invisibility, the loss mask and the customer id.
#include <gtest/gtest.h>

#include <string>

#include "netsock_support.h"
#include "runtime/errlog.h"
#include "testkit/files.h"

namespace {

// Puts switch files into the harness's folder, lets NetSock read them, and compares the shared
// netsock_State or the reader's own output with what the files should cause. The time-out, the
// refusal of joins and invisibility are taken in by netsock_Init, so their files are written
// before that call. The loss mask and the customer id have reader functions of their own, so their
// tests need no init and can change or remove the file between two reads.
struct TimeoutCase {
    const char* text;  // none: no file
    uint32_t seconds;
};

TEST(NetSockFiles, TheTimeoutFileSetsTheSecondsOrKeepsTheDefault) {
    // Leading blanks and text after the number are ignored, so "  45 s" gives 45. A word gives 0
    // like "never", even "abc", while a negative number, an empty file and no file keep 120.
    const TimeoutCase cases[] = {
        {"0", 0},       {"NEVER", 0}, {"never", 0},     {"None", 0},   {"30", 30},  {"30\r\n", 30},
        {"  45 s", 45}, {"-5", 120},  {"abc", 0},       {"", 120},     {nullptr, 120},
    };
    for (const TimeoutCase& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(no file)");
        NetSockHarness h;
        if (c.text) h.write("_nstmout.txt", c.text);
        ASSERT_EQ(netsock_Init(), kNetSockOk);
        EXPECT_EQ(netsock_State.timeoutSeconds, c.seconds);
    }
}

TEST(NetSockFiles, PresenceAloneSwitchesJoinsAndInvisibility) {
    {
        NetSockHarness h;
        ASSERT_EQ(netsock_Init(), kNetSockOk);
        EXPECT_EQ(netsock_State.joinAllowed, 1u);
        EXPECT_EQ(netsock_State.invisible, 0u);
    }
    NetSockHarness h;
    h.write("_NSNOJ.TXT", "");
    h.write("_nsinv.txt", "");
    ASSERT_EQ(netsock_Init(), kNetSockOk);
    EXPECT_EQ(netsock_State.joinAllowed, 0u);
    EXPECT_EQ(netsock_State.invisible, 1u);
}

TEST(NetSockFiles, AFolderOfTheNameOrTwoFilesOfItAreNoSwitch) {
    NetSockHarness h;
    std::filesystem::create_directory("_nsnoj.txt");
    // Where the file system tells case apart these are two files that both match the name. Neither
    // 30 nor 40 is taken, so 120 stays.
    h.write("_nstmout.txt", "30");
    h.write("_NSTMOUT.TXT", "40");
    ASSERT_EQ(netsock_Init(), kNetSockOk);
    EXPECT_EQ(netsock_State.joinAllowed, 1u);
    EXPECT_EQ(netsock_State.timeoutSeconds, 120u);
}

TEST(NetSockFiles, TheLossMaskIsReadAtEachThreadStartAndLoggedWhenInForce) {
    NetSockHarness h;
    h.write("LOSEPCKT.NFO", "3\nignored");
    errlog_Enable(1);
    NetSockThread t;
    TestClock::now = 4242;
    netsock_ReadLossMask(&t);
    errlog_Reset();
    EXPECT_EQ(t.lossMask, 3u);
    // The clock at the moment of reading becomes the generator's seed.
    EXPECT_EQ(t.random.word, 4242u);
    EXPECT_NE(readWholeFile("_errlog.txt").find("LOSEPCKT.NFO"), std::string::npos);
    std::filesystem::remove("LOSEPCKT.NFO");
    netsock_ReadLossMask(&t);
    EXPECT_EQ(t.lossMask, 0u);
}

TEST(NetSockFiles, TheCustomerIdIsTheFirstLineCutTo15) {
    NetSockHarness h;
    char id[kNetSockIdTextSize];
    netsock_ReadCustomerId(id);
    EXPECT_STREQ(id, "");
    h.write("CUST_ID.DAT", "ABC-123\r\nsecond");
    netsock_ReadCustomerId(id);
    EXPECT_STREQ(id, "ABC-123");
    h.write("CUST_ID.DAT", "0123456789abcdefghij");
    netsock_ReadCustomerId(id);
    // Twenty characters are cut to 15, which leaves room for the terminator.
    EXPECT_STREQ(id, "0123456789abcde");
}

}  // namespace
