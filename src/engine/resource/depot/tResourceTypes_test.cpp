/*
 * Checks the path-to-id mapping, the extension swaps, the type registry and the load-in-place
 * buffer against fixed expectations. The first two tests walk tables of cases and print the input
 * path on a mismatch, so a new case needs one more row. The registry test registers nothing
 * itself, so the standard types must have been registered before it runs.
 */
#include "engine/resource/depot/tResourceTypes.hpp"

#include "engine/resource/depot/tLoadInPlaceResourceBuffer.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace Ekr
{
TEST(ResourceTypes, IdsFromPaths)
{
    // Raw rows hold class id 0 in the table, which is also the class id of the null id, so the
    // cases compare with the id fetched here; the check after the loop keeps the two apart.
    const Rtti::tClassId raw = fRawFileClassId();
    struct tCase
    {
        const char* mPath;
        Rtti::tClassId mClassId;
        const char* mCompiled;
    };
    // A source name and its compiled name can differ in class: s.nut gives 0x08139E89, while
    // s.nutb reads as raw bytes. The extensions nut and goaml share one compiled form, WEAPONS.TAB
    // comes back in lower case, and a.b.tab is split at its last dot.
    const tCase cases[] = {
        {"scripts\\s.nut", 0x08139E89, "scripts\\s.nutb"},
        {"scripts\\s.nutb", raw, "scripts\\s.nutb"},
        {"scripts\\s.goaml", 0x08139E89, "scripts\\s.nutb"},
        {"a.mshml", 0x54EEDB93, "a.mshb"},
        {"a.mshb", 0x54EEDB93, "a.mshb"},
        {"a.ekrml", 0x54EEDB93, "a.ekrb"},
        {"a.ekrb", 0x54EEDB93, "a.ekrb"},
        {"datatables\\WEAPONS.TAB", 0xA687305F, "datatables\\weapons.tabb"},
        {"datatables\\weapons.tabb", 0xA687305F, "datatables\\weapons.tabb"},
        {"a.b.tab", 0xA687305F, "a.b.tabb"},
        {"gui\\x.png", 0x84E879BE, "gui\\x.pngb"},
        {"x.ini", raw, "x.ini"},
        {"x.foo", 0, ""},
        {"noextension", 0, ""},
        {"", 0, ""},
    };
    for (const tCase& at : cases)
    {
        const tResourceId id = fResourceIdFromPath(tFilePathPtr(at.mPath));
        EXPECT_EQ(id.mClassId, at.mClassId) << at.mPath;
        EXPECT_EQ(id.mPath.fView(), at.mCompiled) << at.mPath;
    }
    EXPECT_NE(raw, 0u);
    EXPECT_EQ(fSourcePathFromPath(tFilePathPtr("a.tabb")).fView(), "a.tab");
    EXPECT_TRUE(fSourcePathFromPath(tFilePathPtr("a.texb")).fEmpty()) << "no source form";
}

TEST(ResourceTypes, ExtensionSwaps)
{
    using tSwap = tFilePathPtr (*)(const tFilePathPtr&) noexcept;
    struct tCase
    {
        tSwap mSwap;
        const char* mIn;
        const char* mOut;
    };
    // The rows with equal input and output pin the conditions: a.tab already ends in b, a.tabb
    // already ends in two, and ab has no ml to replace.
    const tCase cases[] = {
        {&fAddBinarySuffix, "a.nut", "a.nutb"},
        {&fAddBinarySuffix, "a.tab", "a.tab"},
        {&fAddBinarySuffixAfterB, "a.tab", "a.tabb"},
        {&fAddBinarySuffixAfterB, "a.tabb", "a.tabb"},
        {&fAddBinarySuffixAfterB, "b", "b"},
        {&fReplaceMlWithB, "a.mshml", "a.mshb"},
        {&fReplaceMlWithB, "ab", "ab"},
        {&fRemoveBinarySuffix, "a.nutb", "a.nut"},
        {&fRemoveDoubleB, "a.tabb", "a.tab"},
        {&fRemoveDoubleB, "a.tab", "a.tab"},
        {&fReplaceBWithMl, "a.mshb", "a.mshml"},
        {&fReplaceBWithPk, "a.anib", "a.anipk"},
    };
    for (const tCase& at : cases)
    {
        EXPECT_EQ(at.mSwap(tFilePathPtr(at.mIn)).fView(), at.mOut) << at.mIn;
    }
}

TEST(ResourceTypes, RegistryHoldsTheStandardTypes)
{
    const tResourceTypeInfo* texture = fFindResourceType(0x84E879BE);
    ASSERT_NE(texture, nullptr);
    // 3 is cExplicitLoad (1) plus cRegistered (2); the table type below has 2, so it is registered
    // without the two-stage read.
    EXPECT_EQ(texture->mFlags, 3);
    EXPECT_EQ(texture->mSizeWordOffset, 108);
    const tResourceTypeInfo* table = fFindResourceType(0xA687305F);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->mFlags, 2);
    EXPECT_EQ(fFindResourceType(fRawFileClassId()), nullptr) << "raw bytes have no record";
}

TEST(LoadInPlaceResourceBuffer, AllocReallocAndFree)
{
    tLoadInPlaceResourceBufferPtr buffer(tLoadInPlaceResourceBuffer::fCreate());
    buffer->fFree();
    EXPECT_EQ(buffer->fData(), nullptr) << "freeing without a block does nothing";
    buffer->fAlloc(112, tAllocStamp::fNoContext());
    ASSERT_EQ(buffer->fSize(), 112u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer->fData()) % 16, 0u);
    for (u32 i = 0; i < 112; ++i)
    {
        buffer->fData()[i] = static_cast<u8>(i);
    }
    buffer->fRealloc(4096);
    ASSERT_EQ(buffer->fSize(), 4096u);
    bool kept = true;
    // Growing from 112 to 4096 bytes must keep the first 112. One flag gathers the result, so a
    // bad block reports once, not 112 times.
    for (u32 i = 0; i < 112; ++i)
    {
        kept &= buffer->fData()[i] == static_cast<u8>(i);
    }
    EXPECT_TRUE(kept);
    buffer->fFree();
    EXPECT_EQ(buffer->fSize(), 0u);
    EXPECT_EQ(buffer->fData(), nullptr);
}
} // namespace Ekr
