/*
 * Checks the run-time type descriptors of the load-in-place records against literal offsets,
 * sizes, names and class ids. The tests fetch a descriptor with fDescriptorOf and follow its base
 * and member records by pointer, or flatten its members into one string with fMemberList.
 * Descriptors are often compared by address, because a type is expected to have one descriptor
 * object, while two template instances may share a name or even an id. The tests pass no state to
 * one another; the class lookups rely on registration done outside the test bodies.
 */
#include "engine/resource/lip/lip.hpp"

#include "engine/math/tFrustum.hpp"
#include "engine/resource/lip/tByteFile.hpp"
#include "engine/resource/lip/tConvexHull.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/resource/package/tFilePackageFile.hpp"
#include "engine/resource/lip/tScriptFile.hpp"
#include "engine/rtti/MemberList_test.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace Ekr::lip
{
namespace
{
using Rtti::fDescriptorOf;
using Rtti::fMemberList;
using Rtti::tClassDescriptor;
using Rtti::tMemberDescriptor;

TEST(StoredLayouts, DescriptorsGiveTheFileLayouts)
{
    // The last member is a u32 at 92, so the members end at 92 + 4 = 96, the size expected here.
    // tByteFile places its mData at that same offset, so growth of this base would shift the data
    // of the files built on it.
    const tClassDescriptor& fileBase = fDescriptorOf<tLoadInPlaceFileBase>();
    EXPECT_EQ(fileBase.mSize, 96u);
    EXPECT_EQ(fileBase.fClassId(), 0xd03b7854u);
    EXPECT_EQ(fileBase.mIsSerializable, 1u);
    EXPECT_STREQ(fileBase.mBases[0].mTypeName, "tBinaryFileBase");
    // The list has offset, name and type per member, with a space after each entry, the last one
    // included. It starts at 20 because mVersion of the binary base sits at 16 and takes four
    // bytes; inherited members are not listed.
    EXPECT_EQ(fMemberList(fileBase),
              "20 mStringPtrTable:tDynamicArray 28 mFilePathPtrTable:tDynamicArray "
              "36 mResourceIdTable:tDynamicArray 44 mResourcePtrTable:tDynamicArray "
              "52 mTotalSubResourcePtrTable:tLoadInPlaceRuntimeObject "
              "64 mOnSubResourceLoaded:tLoadInPlaceRuntimeObject "
              "84 mOwnerResource:tLoadInPlaceRuntimePtr "
              "88 mNumSubResourcesLoadedSuccess:u32 92 mNumSubResourcesLoadedFailed:u32 ");
    EXPECT_EQ(fMemberList(fDescriptorOf<tBinaryFileBase>()),
              "4 mSignature:tFixedArray 12 mFileType:u32 16 mVersion:u32 ");
    EXPECT_EQ(fDescriptorOf<tBinaryFileBase>().mBases[0].fType()->mSize, 0u) << "an undescribed base";

    // The file package entry ends after its three reserved words.
    EXPECT_EQ(fMemberList(fDescriptorOf<tFileHeader>()),
              "0 mLastModifiedTimeStamp:u64 8 mFileName:tDynamicArray 16 mClassId:u32 20 mFlags:u32 "
              "24 mRawFileOffset:u64 32 mNumRawFileBytes:u64 40 mNumRawFileBytesUncompressed:u64 "
              "48 _reserved_u64:u64 56 mFileNameStableHashValue:u32 60 _reserved_u32:u32x3 ");
    EXPECT_EQ(fMemberList(fDescriptorOf<tScriptFile::tExportedFunction>()),
              "0 mCallableName:tLoadInPlaceStringPtr* 4 mExportedName:tLoadInPlaceStringPtr* "
              "8 mScriptObject:tLoadInPlaceRuntimeObject ");
    // The [0] merely dereferences the pointer from fType, so this lists the members of the first
    // base, not those of tStringPtrString itself.
    EXPECT_EQ(fMemberList(fDescriptorOf<tStringPtrString>().mBases[0].fType()[0]),
              "8 mCharBuffer:tDynamicArray ");
    EXPECT_STREQ(fDescriptorOf<Str>().mMembers[0].mAccess, "private");
}

TEST(StoredLayouts, TemplateInstancesAreDescriptorsOfTheirOwn)
{
    const tClassDescriptor& bytes = fDescriptorOf<Array<char>>();
    const tClassDescriptor& floats = fDescriptorOf<Array<f32>>();
    EXPECT_STREQ(bytes.mName, "tDynamicArray");
    // Both instances carry the name tDynamicArray, so a name cannot identify an instance; the
    // address and the class id can.
    EXPECT_NE(&bytes, &floats);
    EXPECT_NE(bytes.fClassId(), floats.fClassId());
    EXPECT_EQ(bytes.mSize, 8u);
    // The sleeve's items point to a run counted by the four-byte member at 4.
    const tMemberDescriptor& items = bytes.mBases[0].fType()->mMembers[0];
    EXPECT_EQ(items.mIsPointer, 1u);
    EXPECT_EQ(items.mCountOffset, 4u);
    EXPECT_EQ(items.mCountWidth, 4u);
    EXPECT_EQ(items.fType(), &Rtti::fBuiltInTypeByte());

    const tClassDescriptor& oneByte = fDescriptorOf<FixedArray<u8, 1>>();
    EXPECT_EQ(oneByte.mMembers[0].mCount, 1u);
    // The extra parentheses keep the comma of the template arguments from splitting the macro's
    // arguments.
    EXPECT_EQ((fDescriptorOf<FixedArray<u8, 48>>().mMembers[0].mCount), 48u);
    EXPECT_NE(&fDescriptorOf<QuantizedVector<1>>(), &fDescriptorOf<QuantizedVector<4>>());
    EXPECT_EQ(fDescriptorOf<Slot<u32>>().mMembers[0].fType(), &Rtti::fBuiltInTypeVoid());
    EXPECT_EQ(fDescriptorOf<Slot<u32>>().mMembers[0].mIsBuiltIn, 0u) << "void* is not built in";
}

TEST(StoredLayouts, MemberRecordsHoldTheirTenWords)
{
    // Generated member makers pass the words in this order.
    constexpr tMemberDescriptor made(1, 1, 1, 4, 4, "mItems", 0, "t*", "public", &Rtti::fBuiltInTypeU8);
    const tMemberDescriptor& items = fDescriptorOf<ArraySleeve<u8>>().mMembers[0];
    // A record made by hand and one taken from a real descriptor go through the same checks, so a
    // change in the constructor's argument order shows up even if the descriptor macros change
    // with it.
    for (const tMemberDescriptor* record : {&made, &items})
    {
        EXPECT_EQ(record->mOffset, 0u);
        EXPECT_STREQ(record->mTypeName, "t*");
        EXPECT_STREQ(record->mAccess, "public");
        EXPECT_EQ(record->fType(), &Rtti::fBuiltInTypeU8());
        EXPECT_EQ(record->mIsBuiltIn, 1u);
        EXPECT_EQ(record->mIsPointer, 1u);
        EXPECT_EQ(record->mCount, 1u);
        EXPECT_EQ(record->mCountOffset, 4u);
        EXPECT_EQ(record->mCountWidth, 4u);
        EXPECT_STREQ(record->mName, "mItems");
        // The kind is not among the ten arguments, yet it has to come out as a pointer for both
        // records.
        EXPECT_EQ(record->mKind, Rtti::tMemberKind::cPointer);
    }
    const tMemberDescriptor& count = fDescriptorOf<ArraySleeve<u8>>().mMembers[1];
    EXPECT_STREQ(count.mName, "mCount");
    EXPECT_EQ(count.fType(), &Rtti::fBuiltInTypeU32());
    // This is the member that mItems refers to with its mCountOffset of 4; the two numbers must
    // move together, or the run's length would be read from the wrong place.
    EXPECT_EQ(count.mOffset, 4u);

    // A type without members of its own lists one record of zero words.
    const tMemberDescriptor& none = fDescriptorOf<Array<u8>>().mMembers[0];
    EXPECT_EQ(none.mOffset, 0u);
    EXPECT_EQ(none.mTypeName, nullptr);
    EXPECT_EQ(none.mAccess, nullptr);
    // fType has to cope with a record that has no accessor and return null.
    EXPECT_EQ(none.fType(), nullptr);
    EXPECT_EQ(none.mIsBuiltIn + none.mIsPointer + none.mCount + none.mCountOffset + none.mCountWidth, 0u);
    EXPECT_EQ(none.mName, nullptr);
    // Here the list pointer itself is null, unlike the empty list above, so code that walks
    // members must test the pointer before it reads a first record.
    EXPECT_EQ(Rtti::fBuiltInTypeF32().mMembers, nullptr) << "built-ins have no lists";
}

TEST(StoredLayouts, RecordsHoldTheMathTypesAndShareTheirDescriptors)
{
    EXPECT_EQ(fMemberList(fDescriptorOf<tConvexHull>()),
              "0 mVerts:tDynamicArray 8 mFaces:tDynamicArray 16 mEdges:tDynamicArray ");
    // Goes from an array member to its element type: the array's descriptor, its first base (the
    // sleeve), the sleeve's first member (the items), and the type those point to.
    const auto fItemsOf = [](const tMemberDescriptor& array)
    { return array.fType()->mBases[0].fType()->mMembers[0].fType(); };
    EXPECT_EQ(fItemsOf(fDescriptorOf<tConvexHull>().mMembers[0]), &fDescriptorOf<Math::tVec3f>());
    EXPECT_EQ(fItemsOf(fDescriptorOf<tConvexHull>().mMembers[2]), &fDescriptorOf<Math::tVec2u>());
    EXPECT_EQ(fItemsOf(fDescriptorOf<tDataTableCellArrayVector4>().mMembers[0]),
              &fDescriptorOf<Math::tVec4f>());
    // A stored fixed array and a frustum's planes are one "tFixedArray" type.
    using tPlanes = FixedArray<Math::tPlanef, 6>;
    // Equal addresses mean the very same descriptor, not just an equal layout. The alias also
    // keeps a template comma out of the macro.
    EXPECT_EQ(&fDescriptorOf<tPlanes>(), fDescriptorOf<Math::tFrustumf>().mMembers[0].fType());
}

TEST(StoredLayouts, WhatNeedsRelocation)
{
    EXPECT_TRUE(fDescriptorOf<tDataTable>().fNeedsRelocation()) << "through the items of its arrays";
    // A face is three 16-bit indices and holds nothing to relocate; the hull around it does,
    // through its arrays.
    EXPECT_FALSE(fDescriptorOf<tConvexHull::tFace>().fNeedsRelocation());
    EXPECT_TRUE(fDescriptorOf<tConvexHull>().fNeedsRelocation());
    EXPECT_TRUE(fDescriptorOf<tXmlFile>().fNeedsRelocation()) << "serialisable";
    // The first member record is the empty one, so the need for relocation reported above does not
    // come from a member of tXmlFile's own.
    EXPECT_EQ(fDescriptorOf<tXmlFile>().mMembers[0].fType(), nullptr);
    EXPECT_TRUE(fDescriptorOf<tLoadInPlaceStringPtr>().fNeedsRelocation());
}

TEST(StoredLayouts, ByteFilesDifferOnlyByClassId)
{
    // 96 bytes of file base plus 8 for the one array; the three kinds add nothing to that.
    EXPECT_EQ(fDescriptorOf<tXmlFile>().mSize, 104u);
    EXPECT_EQ(fDescriptorOf<tSwfFile>().mSize, 104u);
    EXPECT_EQ(fDescriptorOf<tTtfFile>().mSize, 104u);
    EXPECT_EQ(fDescriptorOf<tXmlFile>().fClassId(), 0x806571e6u);
    EXPECT_EQ(fDescriptorOf<tSwfFile>().fClassId(), 0x65fdee83u);
    EXPECT_EQ(fDescriptorOf<tTtfFile>().fClassId(), 0x7ce467f5u);
    EXPECT_TRUE(Rtti::fIsRunTimeClassId(fDescriptorOf<tByteFile>().fClassId()));
    EXPECT_EQ(Rtti::fFindRecordClass(fDescriptorOf<tByteFile>().fClassId()), nullptr)
        << "tByteFile is never the class of a stored file";
    // No registration call is made here. The registrar object in tByteFile.cpp makes it during
    // static initialisation, and using these descriptors links that file in.
    EXPECT_NE(Rtti::fFindRecordClass(Rtti::FixedId::tXmlFile), nullptr);
}

TEST(StoredLayouts, TheArrayCellBasesAllHaveIdZero)
{
    EXPECT_EQ(fDescriptorOf<tDataTableCellArrayTemplateArray<f32>>().fClassId(), 0u);
    EXPECT_EQ(fDescriptorOf<tDataTableCellArrayTemplateArray<Str>>().fClassId(), 0u);
    // With both ids 0, only the address tells these two bases apart, so a lookup or comparison by
    // id alone would confuse them.
    EXPECT_NE(&fDescriptorOf<tDataTableCellArrayTemplateArray<f32>>(),
              &fDescriptorOf<tDataTableCellArrayTemplateArray<Str>>());
    EXPECT_TRUE(fDescriptorOf<tDataTableCellArrayNumericArray>().fIsA(
        fDescriptorOf<tDataTableCellArrayTemplateArray<f32>>()));
    EXPECT_EQ(fDescriptorOf<tDataTableCellArrayNumericArray>().fClassId(), 0xc5cdecc4u);
}
} // namespace
} // namespace Ekr::lip
