// What the animation tests share: texts read whole, and bone-animation
// files written from descriptions by mkbad's writer.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "mkbad/bad_write.h"

inline std::string anim_ReadText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline std::vector<uint8_t> anim_Build(const std::string& text, const std::string& hostile = "") {
    std::vector<uint8_t> out;
    EXPECT_EQ(badwrite_Build(text, hostile, &out), "") << hostile;
    return out;
}

// The pose fixture (ten frames, a hip and a spine) and the game's failsafe.
inline std::string anim_FixtureText() { return anim_ReadText(std::string(KESTREL_WORLD_ANIMS) + "/fixture.txt"); }
inline std::string anim_FailsafeText() { return anim_ReadText(std::string(KESTREL_DATA_DIR) + "/anims/failsafe.txt"); }
