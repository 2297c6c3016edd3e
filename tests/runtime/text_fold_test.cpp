#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/ascii.h"
#include "runtime/text_fold.h"

namespace {

// Every byte value in every place of the word folds as ascii_Lower folds it
// alone, whatever its neighbours are (the letters' edges '@', '[', '`', '{'
// and the bytes with the top bit set included).
TEST(TextFold, EightCharactersFoldAsOne) {
    for (int place = 0; place < 8; ++place)
        for (int value = 0; value < 256; ++value) {
            unsigned char bytes[8];
            for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>((value * 7 + i * 61) & 0xFF);
            bytes[place] = static_cast<unsigned char>(value);
            uint64_t w;
            std::memcpy(&w, bytes, 8);
            const uint64_t folded = text_FoldEight(w);
            unsigned char out[8];
            std::memcpy(out, &folded, 8);
            for (int i = 0; i < 8; ++i)
                ASSERT_EQ(out[i], static_cast<unsigned char>(ascii_Lower(static_cast<char>(bytes[i]))))
                    << "byte " << bytes[i] << " in place " << i;
        }
}

// For names of every length around the eight-character steps: a letter's
// case at any place leaves the hash, any other character there changes it,
// and what follows the n characters is not read into it.
TEST(TextFold, TheHashSeesEveryCharacterButNotItsCase) {
    const std::string base = "weapon_switchfrom_m16a2_x";
    for (size_t n = 1; n <= 25; ++n) {
        const std::string name = base.substr(0, n);
        const uint64_t h = text_FoldHash(name.c_str(), n);
        EXPECT_EQ(text_FoldHash((name + "TAIL").c_str(), n), h) << n;
        for (size_t i = 0; i < n; ++i) {
            std::string other = name;
            other[i] = ascii_Upper(other[i]);
            EXPECT_EQ(text_FoldHash(other.c_str(), n), h) << n << " upper at " << i;
            other[i] = other[i] == '#' ? '$' : '#';
            EXPECT_NE(text_FoldHash(other.c_str(), n), h) << n << " changed at " << i;
        }
    }
    EXPECT_NE(text_FoldHash("ab", 2), text_FoldHash("ab\0", 3));
}

}  // namespace
