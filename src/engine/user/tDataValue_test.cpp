/*
 * Runs one value of each kind through every text and number reader by way of a table, then checks
 * that equality looks at kind, length and bytes, and that copies outlive their source.
 */
#include "engine/user/tDataValue.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Ekr
{
namespace
{
std::string fDataValueNarrow(const tLocalizedString& text)
{
    return text.fToCString();
}

TEST(tDataValue, TextsOfEachKind)
{
    tDataValue unset;
    tDataValue small;
    small.fSetS32(12345);
    tDataValue big;
    big.fSetS64(5);
    tDataValue half;
    half.fSetF32(1.5f);
    tDataValue precise;
    precise.fSetF64(90.25);
    tDataValue wide;
    // Five units with a 0 in fourth place: the texts end before it, while the payload keeps all
    // five, 10 bytes.
    wide.fSetWideString(u"h\u00e9!\0x", 5);
    tDataValue narrow;
    narrow.fSetNarrowString("abc", 3);
    const struct
    {
        const tDataValue* mValue;
        const char* mText;
        const char* mWide;
        const char* mTime;
        // Not 0 for the 64-bit integer alone, since fToInt answers 0 for other kinds.
        s32 mInt;
    } cases[] = {
        // 12345 s is 205 minutes and 45 seconds.
        {&unset, "{NULL}", "{NULL}", "??", 0},
        {&small, "12,345", "12,345", "205:45", 0},
        {&big, "5", "5", "0:05", 5},
        {&half, "1.5", "1.500000", "0:01", 0},
        {&precise, "90.25", "90.250000", "1:30", 0},
        {&wide, "h\xc3\xa9!", "h\xe9!", "??", 0},
        {&narrow, "abc", "abc", "??", 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.mValue->fToText(), c.mText) << c.mText;
        // Narrowed this way the accented letter is the single byte E9, where fToText gives its two
        // UTF-8 bytes.
        EXPECT_EQ(fDataValueNarrow(c.mValue->fToWideText()), c.mWide) << c.mText;
        EXPECT_EQ(fDataValueNarrow(c.mValue->fToTimeText()), c.mTime) << c.mText;
        EXPECT_EQ(c.mValue->fToInt(), c.mInt) << c.mText;
    }
    EXPECT_FALSE(unset.fIsSet());
    EXPECT_EQ(unset.fPayload(), nullptr);
    EXPECT_FLOAT_EQ(half.fToFloat(), 1.5f);
    EXPECT_EQ(wide.fPayloadSize(), 10u);
}

TEST(tDataValue, EqualityAndOwnCopies)
{
    tDataValue a;
    a.fSetWideString(u"name", 5);
    tDataValue b;
    b.fSetWideString(u"name", 5);
    tDataValue shorter;
    shorter.fSetWideString(u"name", 4);
    tDataValue number;
    number.fSetS32(0x656D616E);
    EXPECT_TRUE(a.fEquals(b));
    // Both read as "name", but a counts its terminator: 10 payload bytes against 8.
    EXPECT_TRUE(a.fDiffers(shorter));
    EXPECT_TRUE(a.fDiffers(number));

    tDataValue* source = new tDataValue;
    source->fSetNarrowString("kept", 4);
    const tDataValue copy(*source);
    tDataValue assigned;
    assigned = *source;
    // Deleted before the copies are read, so characters shared with the source would be gone by
    // then.
    delete source;
    EXPECT_EQ(copy.fToText(), "kept");
    EXPECT_EQ(assigned.fToText(), "kept");
}
} // namespace
} // namespace Ekr
