// Windows-1252 both ways: the upper half's special characters, and characters it lacks.
#include "base/codepage.h"

#include <gtest/gtest.h>

TEST(CodePage, BytesAndCharactersRoundTrip) {
    for (int b = 0; b < 256; ++b) EXPECT_EQ(vb::AnsiByteOfChar(vb::CharOfAnsiByte(b)), b) << b;
    EXPECT_EQ(vb::CharOfAnsiByte(0x80), QChar(0x20AC));
    EXPECT_EQ(vb::CharOfAnsiByte(0x9F), QChar(0x0178));
    EXPECT_EQ(vb::CharOfAnsiByte(0xE4), QChar(0x00E4));
    EXPECT_EQ(vb::AnsiByteOfChar(QChar(0x2122)), 0x99);
    EXPECT_EQ(vb::AnsiByteOfChar(QChar(0x4E2D)), -1);
    EXPECT_EQ(vb::AnsiByteOfChar(QChar(0x0100)), -1);
}
