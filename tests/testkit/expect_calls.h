// GoogleTest forms of the recorder's matchers:
//   EXPECT_CALLS_IN_ORDER(rec.Log(), {RS(RS_ZWRITEENABLE, 1), TSS(0, TSS_MINFILTER, 2)});
//   EXPECT_CALLS_EXACTLY(log, {...});  EXPECT_CALLS_NONE_OF(log, {...});
#pragma once

#include <gtest/gtest.h>

#include "platform/gfx8/rec/recorder.h"

// Carries the matcher's message into the assertion, so a failed expectation prints the matcher's
// own account of the mismatch.
inline ::testing::AssertionResult gfx8test_Result(const gfx8::rec::MatchResult& r) {
    if (r.ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << r.message;
}

// The patterns are variadic because the preprocessor splits a braced list at its commas;
// __VA_ARGS__ rejoins the pieces as the vector's initializer.
#define EXPECT_CALLS_IN_ORDER(log, ...) \
    EXPECT_TRUE(gfx8test_Result(gfx8::rec::MatchInOrder(log, std::vector<gfx8::rec::Pattern> __VA_ARGS__)))
#define EXPECT_CALLS_EXACTLY(log, ...) \
    EXPECT_TRUE(gfx8test_Result(gfx8::rec::MatchExactly(log, std::vector<gfx8::rec::Pattern> __VA_ARGS__)))
#define EXPECT_CALLS_NONE_OF(log, ...) \
    EXPECT_TRUE(gfx8test_Result(gfx8::rec::MatchNoneOf(log, std::vector<gfx8::rec::Pattern> __VA_ARGS__)))
