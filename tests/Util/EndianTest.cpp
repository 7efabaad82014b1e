/*
 * Checks that numbers go to and from raw bytes in a stated byte order. Each test lays out the
 * bytes by hand, loads them and compares the value, then stores values and compares the bytes. The
 * integer and float cases start one byte into their arrays, so an access that needed alignment, or
 * touched a neighbouring byte, would show.
 */
#include "Util/Endian.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

// Bytes as a file holds them, read back at an odd offset (no alignment is assumed).
TEST(Endian, LoadsAndStoresTheOrderTheFileHoldsAtAnyAlignment) {
    // 0xEE is a filler that puts the data at an odd offset. A load that started one byte early
    // would carry 0xEE in its result.
    const unsigned char bytes[] = {0xEE, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    EXPECT_EQ(endian::LoadLittle<uint16_t>(bytes + 1), 0x0201u);
    EXPECT_EQ(endian::LoadLittle<uint32_t>(bytes + 1), 0x04030201u);
    EXPECT_EQ(endian::LoadLittle<uint64_t>(bytes + 1), 0x0807060504030201u);
    EXPECT_EQ(endian::LoadBig<uint32_t>(bytes + 1), 0x01020304u);
    // A width of three takes 01 02 03 and gives 0x030201; the byte 04 behind them must not slip
    // in.
    EXPECT_EQ(endian::LoadLittleOfWidth(bytes + 1, 3), 0x030201u);
    EXPECT_EQ(endian::LoadLittleOfWidth(bytes + 1, 1), 0x01u);

    // The first two bytes read as 0xFFFE and all four as 0xFFFFFFFE, which are both -2 in their
    // signed types.
    const unsigned char negative[] = {0xFE, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(endian::LoadLittle<int16_t>(negative), -2);
    EXPECT_EQ(endian::LoadLittle<int32_t>(negative), -2);

    // The three stores lie end to end: bytes 1 to 4, 5 to 6 and 7 to 8. Byte 0 has to stay zero.
    unsigned char out[9] = {};
    endian::StoreLittle<uint32_t>(out + 1, 0x04030201u);
    endian::StoreBig<uint16_t>(out + 5, 0x0102u);
    endian::StoreLittle<int16_t>(out + 7, -2);
    const unsigned char expected[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x01, 0x02, 0xFE, 0xFF};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(out[i], expected[i]) << "byte " << i;
}

TEST(Endian, DoublesAreTheirIeeeBitsLeastSignificantByteFirst) {
    // 1.5 is 0x3FF8000000000000.
    const unsigned char onePointFive[] = {0, 0, 0, 0, 0, 0, 0xF8, 0x3F};
    EXPECT_EQ(endian::LoadLittleDouble(onePointFive), 1.5);
    unsigned char out[8];
    // The list holds the edges: both zeros, a value near the largest and the smallest subnormal.
    for (double value : {0.0, -0.0, 1.5, -205.25, 1e308, 5e-324}) {
        endian::StoreLittleDouble(out, value);
        const double back = endian::LoadLittleDouble(out);
        EXPECT_EQ(back, value);
        // -0.0 == 0.0 holds, so the comparison above cannot see a lost sign; signbit can.
        EXPECT_EQ(std::signbit(back), std::signbit(value));
    }
    endian::StoreLittleDouble(out, 1.5);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], onePointFive[i]) << "byte " << i;
}

TEST(Endian, FloatsAreTheirIeeeBitsLeastSignificantByteFirst) {
    // -2.5f is 0xC0200000.
    const unsigned char minusTwoPointFive[] = {0xEE, 0, 0, 0x20, 0xC0};
    EXPECT_EQ(endian::LoadLittleFloat(minusTwoPointFive + 1), -2.5f);
    // 0x77 marks the bytes on both sides of the four that are stored; the last two checks look for
    // it.
    unsigned char out[6] = {0x77, 0x77, 0x77, 0x77, 0x77, 0x77};
    for (float value : {0.0f, -0.0f, -2.5f, 3.4e38f, 1e-45f}) {
        endian::StoreLittleFloat(out + 1, value);
        const float back = endian::LoadLittleFloat(out + 1);
        EXPECT_EQ(back, value);
        EXPECT_EQ(std::signbit(back), std::signbit(value));
    }
    endian::StoreLittleFloat(out + 1, -2.5f);
    for (int i = 1; i < 5; ++i) EXPECT_EQ(out[i], minusTwoPointFive[i]) << "byte " << i;
    EXPECT_EQ(out[0], 0x77) << "exactly four bytes are stored";
    EXPECT_EQ(out[5], 0x77) << "exactly four bytes are stored";
}

} // namespace
