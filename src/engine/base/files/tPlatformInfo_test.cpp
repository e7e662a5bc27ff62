/*
 * Checks the platform table against known rows, then the rules decided by id alone, and last the
 * byte swaps. The current platform, 9, serves as the little-endian side and platform 4 as the
 * big-endian one.
 */
#include "engine/base/files/tPlatformInfo.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
TEST(Platform, TableOfDescriptions)
{
    const tPlatformInfoPtr pc = fPlatformInfo(cPlatformPcDx11);
    ASSERT_TRUE(pc);
    EXPECT_STREQ(pc->fFolderName().fCStr(), "pcdx11");
    EXPECT_STREQ(pc->fShortName().fCStr(), "PC/DX11(x86)");
    EXPECT_STREQ(pc->fLongName().fCStr(), "Windows (x86, Direct3D 11)");
    EXPECT_EQ(pc->fPathSeparator(), '\\');
    EXPECT_EQ(pc->fByteOrder(), cByteOrderLittle);
    EXPECT_EQ(pc->fTexelOffset(), 0.0f);
    EXPECT_TRUE(pc->fIsCurrentPlatform());
    // Platform 9 has all five capability flags; iOS below has just the second, which gives 0x21
    // and the narrower mask 463.
    EXPECT_EQ(pc->mCapsFlags, 0x3AFu);
    EXPECT_EQ(pc->mCapsMask, 511u);
    EXPECT_EQ(pc->mCapsValue, 1u);
    const tPlatformInfoPtr again = fPlatformDesc(cPlatformPcDx11);
    EXPECT_EQ(again, pc) << "one object per id";
    EXPECT_EQ(pc->fRefCount(), 3) << "the table's reference and two handles";

    const tPlatformInfoPtr ios = fPlatformInfo(cPlatformIos);
    EXPECT_EQ(ios->mCapsFlags, 0x21u);
    EXPECT_EQ(ios->mCapsMask, 463u);
    EXPECT_EQ(ios->mOpenGlEsFlag, 1u);
    EXPECT_EQ(fPlatformInfo(cPlatformPcDx9)->fTexelOffset(), 0.5f);
    EXPECT_EQ(fPlatformInfo(cPlatformXbox360)->fByteOrder(), cByteOrderBig);

    const tPlatformInfoPtr wii = fPlatformInfo(cPlatformWii);
    EXPECT_STREQ(wii->fFolderName().fCStr(), "wii");
    // This row carries no path information, so the stored separator stays zero, although
    // `fPlatformPathSeparator` answers '?' for the same id.
    EXPECT_EQ(wii->fPathSeparator(), 0);

    const tPlatformInfoPtr none = fPlatformInfo(0);
    // Id 0 is a real but blank description, while 14 is the first id past the table and gives a
    // null handle.
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->fFolderName().fNull());
    EXPECT_EQ(none->fByteOrder(), 0u);
    EXPECT_FALSE(fPlatformInfo(14));

    EXPECT_STREQ(fPlatformFolderName(cPlatformPcDx11x64), "pcdx11_64");
    EXPECT_STREQ(fPlatformFolderName(0), "");
}

TEST(Platform, SeparatorsByteOrdersAndLimits)
{
    EXPECT_EQ(fPlatformPathSeparator(9), '\\');
    EXPECT_EQ(fPlatformPathSeparator(12), '/');
    EXPECT_EQ(fPlatformPathSeparator(5), '?');
    for (u32 id = 1; id < cPlatformCount; ++id)
    {
        const char separator = fPlatformInfo(id)->fPathSeparator();
        // Skips the rows that store no separator; for the others the table and the function must
        // give the same character.
        if (separator != 0)
        {
            EXPECT_EQ(separator, fPlatformPathSeparator(id)) << id;
        }
    }
    EXPECT_TRUE(fPlatformByteOrdersDiffer(9, 4));
    EXPECT_FALSE(fPlatformByteOrdersDiffer(9, 13));
    EXPECT_EQ(fPlatformMaxFileNameLength(4), 40u);
    EXPECT_EQ(fPlatformMaxFileNameLength(9), 260u);
    EXPECT_EQ(fPlatformMaxPathLength(4), 240u);
    EXPECT_EQ(fPlatformMaxPathLength(9), 260u);
}

TEST(Platform, EndianSwaps)
{
    u8 data[] = {1, 2, 3, 4};
    // Data of the current platform is left as it is; the same call for platform 4 turns 1, 2, 3, 4
    // into 4, 3, 2, 1.
    fEndianSwapForPlatform(data, 4, cPlatformPcDx11, 1);
    EXPECT_EQ(data[0], 1);
    fEndianSwapForPlatform(data, 4, cPlatformXbox360, 1);
    EXPECT_EQ(data[0], 4);
    EXPECT_EQ(data[3], 1);
    // Element sizes 1 and 3 are not swapped, so the bytes must still begin 4, 3.
    fEndianSwapForPlatform(data, 1, cPlatformXbox360, 4);
    fEndianSwapForPlatform(data, 3, cPlatformXbox360, 1);
    EXPECT_EQ(data[0], 4);
    EXPECT_EQ(data[1], 3);

    // Unaligned elements.
    u8 wide[17] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // Starting at an odd offset, bytes 1 to 8 and 9 to 16 are reversed as two separate elements,
    // so 8 comes first in one and 16 in the other.
    fEndianSwap64(wide + 1, 2);
    EXPECT_EQ(wide[1], 8);
    EXPECT_EQ(wide[8], 1);
    EXPECT_EQ(wide[9], 16);
    // The first two bytes are 8, 7 by now, and swapping that one pair gives 7, 8.
    fEndianSwap16(wide + 1, 1);
    EXPECT_EQ(wide[1], 7);
    EXPECT_EQ(wide[2], 8);
}
} // namespace Ekr
