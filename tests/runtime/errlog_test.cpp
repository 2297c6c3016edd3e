/*
 * Switches the error log on and off, writes entries and reads _errlog.txt back from the game
 * folder to check their form. The time of an entry is not known beforehand, so a line is matched
 * by its text and by a stamp with plausible values. errlog_On is a global that outlives a test, so
 * TearDown turns it off again. The last tests cover a log that cannot be opened and the punt log
 * written on closing.
 */
#include "runtime/errlog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "fakes/session_fake.h"
#include "game_folder.h"
#include "runtime/file.h"
#include "runtime/game/game.h"

namespace {

// True when the line is the text and a time stamp of the form
// " - month/day/year, hour:minute:second" with plausible values.
bool stamped(const std::string& line, const std::string& text) {
    if (line.rfind(text + " - ", 0) != 0) return false;
    const std::string stamp = line.substr(text.size());
    int month, day, year, hour, minute, second;
    if (std::sscanf(stamp.c_str(), " - %d/%d/%d, %d:%d:%d", &month, &day, &year, &hour, &minute, &second) !=
        6)
        return false;
    // sscanf also takes text after the stamp and minutes without a leading zero. Printing the
    // values again and comparing refuses both: "0:5:06" comes back as "0:05:06".
    char again[64];
    std::snprintf(again, sizeof again, " - %i/%i/%i, %i:%02i:%02i", month, day, year, hour, minute, second);
    // Second 60 allows for a leap second.
    return stamp == again && month >= 1 && month <= 12 && day >= 1 && day <= 31 && year >= 2000 &&
           hour <= 23 && minute <= 59 && second <= 60;
}

std::vector<std::string> linesOf(const std::string& log) {
    std::vector<std::string> lines;
    // Only text closed by a line end counts as a line: "a\nb" gives just "a".
    for (size_t at = 0, end; (end = log.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(log.substr(at, end - at));
    return lines;
}

class ErrorLog : public GameFolderTest {
protected:
    void SetUp() override {
        GameFolderTest::SetUp();
        game_InstallCoreHooks();
    }
    void TearDown() override {
        errlog_On = 0;
        GameFolderTest::TearDown();
    }
};

TEST_F(ErrorLog, OffWritesNothing) {
    errlog_On = 0;
    errlog_Write("not logged");
    EXPECT_FALSE(std::filesystem::exists("_errlog.txt"));
}

TEST_F(ErrorLog, EntriesAreAppendedWithTheLocalTime) {
    errlog_On = 1;
    errlog_Write("Server ERROR! Could not load charattr definitions.");
    // A null text still makes an entry, with the stamp alone.
    errlog_Write(nullptr);
    const std::string log = readWholeFile("_errlog.txt");
    ASSERT_EQ(log.back(), '\n');
    const std::vector<std::string> lines = linesOf(log);
    ASSERT_EQ(lines.size(), 2u) << log;
    EXPECT_TRUE(stamped(lines[0], "Server ERROR! Could not load charattr definitions.")) << lines[0];
    EXPECT_TRUE(stamped(lines[1], "")) << lines[1];
}

TEST_F(ErrorLog, LineEndsInsideATextBecomeBlanks) {
    errlog_On = 1;
    // Each character of \r\n becomes a blank, hence two blanks after Rook. The stamp inside the
    // text does not become an entry of its own, because the line is not split.
    errlog_Write("Player Rook\r\nfake - 1/1/2000, 0:00:00\nwas punted");
    const std::vector<std::string> lines = linesOf(readWholeFile("_errlog.txt"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(stamped(lines[0], "Player Rook  fake - 1/1/2000, 0:00:00 was punted")) << lines[0];
}

TEST_F(ErrorLog, EnablingDeletesTheOldLogButKeepsTheErrorLog) {
    // Mind the two similar names: errorlog.txt is deleted, _errlog.txt is added to.
    write("errorlog.txt", "old\n");
    write("_errlog.txt", "kept - 1/2/2003, 4:05:06\n");
    errlog_Enable(1);
    EXPECT_EQ(errlog_On, 1);
    EXPECT_FALSE(std::filesystem::exists("errorlog.txt"));
    errlog_Write("new");
    const std::vector<std::string> lines = linesOf(readWholeFile("_errlog.txt"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "kept - 1/2/2003, 4:05:06");
    EXPECT_TRUE(stamped(lines[1], "new")) << lines[1];
    errlog_Enable(0);  // a missing errorlog.txt is no error
    EXPECT_EQ(errlog_On, 0);
}

TEST_F(ErrorLog, ALogThatCannotBeWrittenIsSaidOnceOnStderr) {
    // A directory with the log's name makes opening it for writing fail, even for a user whom file
    // permissions do not stop.
    std::filesystem::create_directory("_errlog.txt");
    errlog_On = 1;
    ::testing::internal::CaptureStderr();
    errlog_Write("first");
    errlog_Write("second");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "kestrel: cannot write _errlog.txt in " +
                                                            std::filesystem::current_path().string() +
                                                            ": Is a directory\n");
    // Another log is another report; the error log was said already.
    file_ResetLoadLog();
    file_EnableLoadLog(1);
    std::filesystem::create_directory("_filelog.txt");
    ::testing::internal::CaptureStderr();
    file_LogLoad("other.txt", 0);
    file_LogLoad("again.txt", 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "kestrel: cannot write _filelog.txt in " +
                                                            std::filesystem::current_path().string() +
                                                            ": Is a directory\n");
}

TEST_F(ErrorLog, ClosingWritesThePuntLogOnlyWhenOn) {
    // The fake's counters are global, so they are cleared first. They are not cleared between the
    // closes: the 1 at the end comes from the second close alone.
    session_FakeCalls = {};
    errlog_On = 0;
    errlog_Close();
    EXPECT_EQ(session_FakeCalls.writePuntLog, 0);
    errlog_On = 1;
    errlog_Close();
    EXPECT_EQ(session_FakeCalls.writePuntLog, 1);
}

}  // namespace
