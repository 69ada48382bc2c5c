// Byte order, variable-length quantities and name widening.

#include "midifile/MIDIFile.h"

#include "midifile/TestHelpers.h"

#include <gtest/gtest.h>

#include <string>

using miditest::Bytes;

TEST(MIDIFile, ChangeEndianReversesInPlace)
{
    uint16_t s = 0x1234;
    ChangeEndianShort(s);
    EXPECT_EQ(s, 0x3412);
    uint32_t l = 0x12345678;
    ChangeEndianLong(l);
    EXPECT_EQ(l, 0x78563412u);
    ChangeEndianLong(l);
    EXPECT_EQ(l, 0x12345678u);
    uint32_t high = 0x800000FFu;
    ChangeEndianLong(high);
    EXPECT_EQ(high, 0xFF000080u);
}

TEST(MIDIFile, VarLenAtTheByteBoundaries)
{
    struct Case {
        uint32_t value;
        Bytes bytes;
    };
    const Case cases[] = {
        {0x00000000, {0x00}},
        {0x0000007F, {0x7F}},
        {0x00000080, {0x81, 0x00}},
        {0x00003FFF, {0xFF, 0x7F}},
        {0x00004000, {0x81, 0x80, 0x00}},
        {0x001FFFFF, {0xFF, 0xFF, 0x7F}},
        {0x00200000, {0x81, 0x80, 0x80, 0x00}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Room for exactly four bytes on the heap, so an overrun shows.
        Bytes out(4, 0xEE);
        unsigned char* w = out.data();
        EncodeVarLen(w, c.value);
        ASSERT_EQ(w - out.data(), std::ptrdiff_t(c.bytes.size()));
        EXPECT_EQ(Bytes(out.begin(), out.begin() + (w - out.data())), c.bytes);

        // Followed by a spare byte that must stay unread.
        Bytes in = miditest::cat({c.bytes, {0x55}});
        const unsigned char* r = in.data();
        EXPECT_EQ(DecodeVarLen(r, in.data() + in.size()), c.value);
        EXPECT_EQ(r - in.data(), std::ptrdiff_t(c.bytes.size()));
    }
}

TEST(MIDIFile, EncodeVarLenNeverWritesMoreThanFourBytes)
{
    Bytes out(4);
    unsigned char* w = out.data();
    EncodeVarLen(w, 0xFFFFFFFFu);
    EXPECT_EQ(w - out.data(), 4);
    EXPECT_EQ(out, (Bytes{0xFF, 0xFF, 0xFF, 0x7F}));
}

TEST(MIDIFile, DecodeVarLenStopsAtTheEnd)
{
    struct Case {
        const char* name;
        Bytes bytes;
        bool complete;
        uint32_t value;
    };
    const Case cases[] = {
        {"nothing to read", {}, false, 0},
        {"continuation byte last", {0x81}, false, 0},
        {"four continuation bytes", {0xFF, 0xFF, 0xFF, 0xFF}, false, 0},
        // Hostile files may use more than four bytes; the value is kept in 32
        // bits and the cursor still lands after the last byte.
        {"five bytes, all 32 bits", {0x8F, 0xFF, 0xFF, 0xFF, 0x7F}, true, 0xFFFFFFFFu},
        {"six bytes shed high bits", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, true, 0xFFFFFFFFu},
        {"leading zero groups", {0x80, 0x80, 0x01}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Heap copy of exactly the bytes: a read past them is caught.
        auto* buf = new unsigned char[c.bytes.size()];
        std::copy(c.bytes.begin(), c.bytes.end(), buf);
        const unsigned char* r = buf;
        const uint32_t v = DecodeVarLen(r, buf + c.bytes.size());
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(r, c.complete ? buf + c.bytes.size() : buf);
        delete[] buf;
    }
}

TEST(MIDIFile, MakeTCHARWidensEachByte)
{
    const char16_t* w = MakeTCHAR("Riff 1.mid");
    EXPECT_EQ(w, staticbuff);
    EXPECT_EQ(std::u16string(w), u"Riff 1.mid");

    // A Latin-1 byte widens to the same code point, not sign-extended.
    w = MakeTCHAR("caf\xE9");
    EXPECT_EQ(std::u16string(w), std::u16string(u"caf\u00E9"));

    std::string longName(3000, 'x');
    w = MakeTCHAR(longName.c_str());
    EXPECT_EQ(std::u16string(w), std::u16string(kMidiWideBufferUnits - 1, u'x'));

    EXPECT_EQ(std::u16string(MakeTCHAR("")), u"");
    EXPECT_EQ(std::u16string(MakeTCHAR(nullptr)), u"");
}
