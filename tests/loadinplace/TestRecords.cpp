/*
 * Describes the test records to the Rtti layer, registers those that carry a fixed class id, and
 * builds and loads the file image that the tests share. Registration happens in the constructors
 * of two namespace-scope objects, so linking this code in is enough. fBuildTestImage lays the
 * records out by offset, and tLoadedImage loads such bytes and unloads them again. The file hooks
 * keep two counters that outlive any one image: the number of live side objects and the title word
 * last seen by the content check.
 */
#include "TestRecords.hpp"

namespace Ekr::Rtti
{
using namespace TestRecords;

template <>
const tClassDescriptor& tDescribe<tLeaf>::fDescriptor()
{
    // An array needs at least one element, so a class without bases still has the empty entry that
    // ends each of these tables.
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(tLeaf, mData, "u32*"), EKR_RTTI_MEMBER(tLeaf, mTag, "u32"), {}};
    // tLeaf stores no class id and has no constant in the header, so its id comes from fRunTime.
    // The records that start with mClassId use fixed ids.
    return fBuildClassDescriptor<tLeaf>("tLeaf", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<tNode>::fDescriptor()
{
    // tNode has no C++ base class; this base exists in the table alone, at offset 0.
    static constexpr tBaseDescriptor cBases[] = {
        fUndescribedBase<tSerializableBaseClass>(0, "Rtti::tSerializableBaseClass"), {}};
    // The type names are plain strings that the compiler does not compare with the struct, so a
    // changed member needs its entry changed by hand. mClassId has no entry.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(tNode, mValue, "u32"),
        EKR_RTTI_MEMBER(tNode, mNext, "tNode*"),
        EKR_RTTI_MEMBER(tNode, mLeaves, "tDynamicArray<tLeaf>"),
        EKR_RTTI_MEMBER(tNode, mPair, "tFixedArray<tLoadInPlacePtrWrapper<tLeaf>,2>"),
        EKR_RTTI_MEMBER(tNode, mSide, "tLoadInPlaceRuntimePtr<tSide>"),
        EKR_RTTI_MEMBER(tNode, mScratch, "tLoadInPlaceRuntimeObject<tSide>"),
        EKR_RTTI_MEMBER(tNode, mName, "tStringPtr"),
        EKR_RTTI_MEMBER(tNode, mFile, "tFilePathPtr"),
        {}};
    return fBuildClassDescriptor<tNode>("tNode", tClassIdSource::fFixed(cNodeId), 1, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<tDerivedNode>::fDescriptor()
{
    // tDerivedNode holds its tNode as the first member instead of inheriting from it. The member
    // table below therefore lists mExtra alone.
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(tDerivedNode, "tNode"), {}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(tDerivedNode, mExtra, "u32"), {}};
    return fBuildClassDescriptor<tDerivedNode>("tDerivedNode", tClassIdSource::fFixed(cDerivedNodeId), 1,
                                               cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<tOther>::fDescriptor()
{
    static constexpr tBaseDescriptor cBases[] = {
        fUndescribedBase<tSerializableBaseClass>(0, "Rtti::tSerializableBaseClass"), {}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(tOther, mValue, "u32"), {}};
    return fBuildClassDescriptor<tOther>("tOther", tClassIdSource::fFixed(cOtherId), 1, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<tCounted>::fDescriptor()
{
    using T = tCounted;
    static constexpr tBaseDescriptor cBases[] = {{}};
    // Each counted pointer names the offset of its count and that count's width in bytes. The two
    // must agree with the struct: mCount16, for example, is at offset 2 and 2 bytes wide.
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mCount8, "u8"),
        EKR_RTTI_MEMBER(T, mCount16, "u16"),
        EKR_RTTI_MEMBER(T, mCount32, "u32"),
        EKR_RTTI_MEMBER(T, mCount64, "u64"),
        EKR_RTTI_MEMBER(T, mBy8, "tLeaf*").fCountedBy(offsetof(T, mCount8), 1),
        EKR_RTTI_MEMBER(T, mBy16, "tLeaf*").fCountedBy(offsetof(T, mCount16), 2),
        EKR_RTTI_MEMBER(T, mBy32, "tLeaf*").fCountedBy(offsetof(T, mCount32), 4),
        EKR_RTTI_MEMBER(T, mBy64, "tLeaf*").fCountedBy(offsetof(T, mCount64), 8),
        {}};
    return fBuildClassDescriptor<T>("tCounted", tClassIdSource::fRunTime(), 0, cBases, cMembers);
}

template <>
const tClassDescriptor& tDescribe<tTestFile>::fDescriptor()
{
    using T = tTestFile;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tLoadInPlaceFileBase"), {}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mRoot, "tNode*"),
        EKR_RTTI_MEMBER(T, mNodes, "tDynamicArray<tLoadInPlacePtrWrapper<tNode> >"),
        EKR_RTTI_MEMBER(T, mCounted, "tCounted*"),
        EKR_RTTI_MEMBER(T, mTitle, "tLoadInPlaceStringPtr*"),
        EKR_RTTI_MEMBER(T, mOther, "tOther*"),
        {}};
    return fBuildClassDescriptor<T>("tTestFile", tClassIdSource::fFixed(cTestFileId), 1, cBases, cMembers);
}

namespace
{
// Covers the records with fixed ids except the file itself, which tRegisterFile adds with its
// hooks. tLeaf and tCounted have no fixed id to register under.
struct tRegister
{
    tRegister() noexcept
    {
        fRegisterRecordClass(cNodeId, {&fDescriptorOf<tNode>, nullptr, nullptr, nullptr});
        fRegisterRecordClass(cDerivedNodeId, {&fDescriptorOf<tDerivedNode>, nullptr, nullptr, nullptr});
        fRegisterRecordClass(cOtherId, {&fDescriptorOf<tOther>, nullptr, nullptr, nullptr});
    }
} const cRegister;
} // namespace
} // namespace Ekr::Rtti

namespace Ekr::TestRecords
{
namespace
{
// Goes up only after a successful fCreate and down only after an fDestroy. The count is unsigned,
// so an unmatched decrement would wrap instead of going negative.
u32 gLiveSideObjects = 0;

// The hooks make the root node's side object from its value, and destroy it at unload.
// A file whose root is null (which the loader accepts) has no side object.
void fOnRuntimeTablesReady(lip::tLoadInPlaceFileBase& file, tResource*)
{
    // The cast relies on base being the first member of tTestFile, and on these hooks being
    // registered under cTestFileId alone.
    tNode* root = reinterpret_cast<tTestFile&>(file).mRoot.get();
    if (root != nullptr && root->mSide.fCreate(root->mValue) != nullptr)
    {
        ++gLiveSideObjects;
    }
}

void fOnFileUnload(lip::tLoadInPlaceFileBase& file, tResource*)
{
    tNode* root = reinterpret_cast<tTestFile&>(file).mRoot.get();
    // The slot can be empty even with a root, since fCreate may have returned null; such a file
    // was never counted.
    if (root != nullptr && root->mSide.fGet() != nullptr)
    {
        root->mSide.fDestroy();
        --gLiveSideObjects;
    }
}

u32 gTitleIdAtCheck = 0;

// The check accepts every file; it notes the title entry's word as it saw it.
bool fCheckContents(const lip::tLoadInPlaceFileBase& file)
{
    const lip::tLoadInPlaceStringPtr* title = reinterpret_cast<const tTestFile&>(file).mTitle.get();
    // Overwritten by every check, so a file without a title resets it to 0, which is also the
    // value before any check.
    gTitleIdAtCheck = title != nullptr ? title->fStringId() : 0;
    return true;
}

// Must stay above cRegisterFile: objects in one source file are initialised from top to bottom,
// and that constructor hands out this object's address. Hooks not set here keep their defaults.
const tLoadInPlaceFileOps cTestFileOps = []
{
    tLoadInPlaceFileOps ops;
    ops.mOnRuntimeTablesReady = &fOnRuntimeTablesReady;
    ops.mOnFileUnload = &fOnFileUnload;
    ops.mCheckContents = &fCheckContents;
    return ops;
}();

struct tRegisterFile
{
    tRegisterFile() noexcept
    {
        Rtti::fRegisterRecordClass(cTestFileId, fFileRecordClass<tTestFile>(&cTestFileOps));
    }
} const cRegisterFile;

// Fills consecutive leaves that all point at the same data. With firstTag 100 and count 3 the tags
// are 100, 101 and 102.
void fWriteLeaves(lip::ImageWriter& writer, u32 leaves, u32 count, u32 data, u32 firstTag)
{
    for (u32 i = 0; i < count; ++i)
    {
        const u32 leaf = leaves + i * static_cast<u32>(sizeof(tLeaf));
        writer.fPoint(leaf + offsetof(tLeaf, mData), data);
        writer.fWrite<u32>(leaf + offsetof(tLeaf, mTag), firstTag + i);
    }
}
} // namespace

u32 fLiveTestSideObjects()
{
    return gLiveSideObjects;
}

u32 fTitleIdAtLastCheck()
{
    return gTitleIdAtCheck;
}

// The load runs inside the initialiser of mResult, so mImage and mPins must stay declared before
// it, and mLoaded after it.
tLoadedImage::tLoadedImage(const std::vector<u8>& bytes, const tLoadInPlaceFileType& type)
    : mImage(bytes), mResult(fLoadInPlaceFile(mImage.fData(), mImage.fSize(), type, mPins)),
      mLoaded(mResult == lip::tLoadResult::cOk)
{
}

void tLoadedImage::fUnload() noexcept
{
    if (mLoaded)
    {
        // Cleared before the unload, so the destructor does nothing after an explicit call.
        mLoaded = false;
        fUnloadInPlaceFile(*reinterpret_cast<lip::tLoadInPlaceFileBase*>(mImage.fData()), mPins, nullptr);
    }
}

tTestImage fBuildTestImage()
{
    lip::ImageWriter writer;
    tTestImage image;
    // tLoadedImage casts the start of the image to the file base, so the file record has to lie
    // there.
    const u32 root = writer.fRoot<tTestFile>();
    writer.fFileHeader(cTestFileId, cTestFileVersion);
    // Junk in the loader's counters: the load zeroes it.
    writer.fWrite<u32>(root + offsetof(lip::tLoadInPlaceFileBase, mNumSubResourcesLoadedSuccess), 7);

    image.mNode = writer.fRecords<tNode>();
    image.mDerived = writer.fRecords<tDerivedNode>();
    writer.fWrite<u32>(image.mNode + offsetof(tNode, mValue), 11);
    // tNode's offsets serve for the derived record too, because its base is at offset 0.
    writer.fWrite<u32>(image.mDerived + offsetof(tNode, mValue), 22);
    writer.fWrite<u32>(image.mDerived + offsetof(tDerivedNode, mExtra), 5);
    writer.fPoint(root + offsetof(tTestFile, mRoot), image.mNode);
    image.mNodes = writer.fArray<lip::Ptr<tNode>>(root + offsetof(tTestFile, mNodes), 2);
    writer.fPoint(image.mNodes, image.mNode);
    writer.fPoint(image.mNodes + 4, image.mDerived);
    writer.fPoint(image.mNode + offsetof(tNode, mNext), image.mDerived);

    image.mData = writer.fRun<u32>(2);
    writer.fWrite<u32>(image.mData, 0xDA7A);
    image.mLeaves = writer.fArray<tLeaf>(image.mNode + offsetof(tNode, mLeaves), 3);
    fWriteLeaves(writer, image.mLeaves, 3, image.mData, 100);
    // The first of the pair points into the run above; the second owns a leaf of its own.
    writer.fPoint(image.mNode + offsetof(tNode, mPair), image.mLeaves + sizeof(tLeaf));
    image.mPairLeaf = writer.fRun<tLeaf>();
    fWriteLeaves(writer, image.mPairLeaf, 1, image.mData, 200);
    writer.fPoint(image.mNode + offsetof(tNode, mPair) + 4, image.mPairLeaf);
    for (u32 i = 0; i < 8; ++i)
    {
        writer.fWrite<u8>(image.mNode + offsetof(tNode, mScratch) + i, 0xAB);
    }
    writer.fSetStr(image.mNode + offsetof(tNode, mName), "Gate Tower");
    writer.fSetStr(image.mDerived + offsetof(tNode, mName), "Gate Tower");
    writer.fSetPath(image.mNode + offsetof(tNode, mFile), "Data/Towers/Gate.TABB");
    // At this stage the word holds the string record's offset plus 4 plus the owner bit. A record
    // at 0x200 gives 0x204 plus the bit, and the subtraction returns 0x200.
    image.mNameRecord = writer.fRead<u32>(image.mNode + offsetof(tNode, mName)) - 4 - lip::cOwnerBit;

    image.mCounted = writer.fRun<tCounted>();
    writer.fPoint(root + offsetof(tTestFile, mCounted), image.mCounted);
    writer.fWrite<u8>(image.mCounted + offsetof(tCounted, mCount8), 2);
    writer.fWrite<u16>(image.mCounted + offsetof(tCounted, mCount16), 3);
    writer.fWrite<u32>(image.mCounted + offsetof(tCounted, mCount32), 1);
    // Only the low 32 bits of an eight-byte count are read.
    writer.fWrite<u64>(image.mCounted + offsetof(tCounted, mCount64), 0x100000002ull);
    // Must match the counts written above; the last 2 is the low half of 0x100000002.
    const u32 counts[] = {2, 3, 1, 2};
    for (u32 i = 0; i < 4; ++i)
    {
        const u32 leaves = writer.fRun<tLeaf>(counts[i]);
        // The tags tell the runs apart: 10 and 11, then 20 to 22, then 30, then 40 and 41.
        fWriteLeaves(writer, leaves, counts[i], image.mData, 10 * (i + 1));
        // Steps through mBy8 to mBy64 as four adjacent 4-byte pointers, so their order in tCounted
        // matters.
        writer.fPoint(image.mCounted + offsetof(tCounted, mBy8) + 4 * i, leaves);
    }

    image.mTitle = writer.fStringEntry("Siege of Dellquist");
    writer.fPoint(root + offsetof(tTestFile, mTitle), image.mTitle);
    writer.fPathEntry("Gui\\Flash\\Hud.swf");
    writer.fResourceIdEntry(Rtti::FixedId::tXmlFile, "data/levels/one.xmlb");
    writer.fResourcePtrEntry(Rtti::FixedId::tTextureFile, "art/gate.texb");

    image.mOther = writer.fRecords<tOther>();
    writer.fWrite<u32>(image.mOther + offsetof(tOther, mValue), 33);
    writer.fPoint(root + offsetof(tTestFile, mOther), image.mOther);

    image.mBytes = writer.fFinish();
    return image;
}
} // namespace Ekr::TestRecords
