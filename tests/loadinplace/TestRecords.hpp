#pragma once

// Small stored records that exercise every member kind the relocation walk knows.

#include "engine/resource/lip/lip.hpp"
#include "engine/resource/lip/tLoadInPlaceFileBase.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "lipwriter/ImageWriter.hpp"

namespace Ekr::TestRecords
{
inline constexpr Rtti::tClassId cNodeId = 0x7E570001;
inline constexpr Rtti::tClassId cDerivedNodeId = 0x7E570002;
inline constexpr Rtti::tClassId cOtherId = 0x7E570003;
inline constexpr Rtti::tClassId cTestFileId = 0x7E57F11E;
inline constexpr u32 cTestFileVersion = 3;

struct tSide
{
    explicit tSide(u32 value) : mValue(value) {}
    u32 mValue;
};

// A plain record that needs relocation: a pointer to shared data.
struct tLeaf
{
    lip::Ptr<u32> mData;
    u32 mTag;
};

// A serialisable record with one member of every kind.
struct tNode
{
    Rtti::tClassId mClassId;
    u32 mValue;
    lip::Ptr<tNode> mNext;
    lip::Array<tLeaf> mLeaves;
    lip::FixedArray<lip::Ptr<tLeaf>, 2> mPair;
    lip::Slot<tSide> mSide;
    lip::RuntimeObject<tSide, 8> mScratch;
    lip::Str mName;
    lip::Path mFile;
};

struct tDerivedNode
{
    tNode base;
    u32 mExtra;
};

// An unrelated serialisable record.
struct tOther
{
    Rtti::tClassId mClassId;
    u32 mValue;
};

// Runs whose counts are members of 1, 2, 4 and 8 bytes.
struct tCounted
{
    u8 mCount8;
    u8 _pad0;
    u16 mCount16;
    u32 mCount32;
    u64 mCount64;
    lip::Ptr<tLeaf> mBy8;
    lip::Ptr<tLeaf> mBy16;
    lip::Ptr<tLeaf> mBy32;
    lip::Ptr<tLeaf> mBy64;
};

struct tTestFile
{
    lip::tLoadInPlaceFileBase base;
    lip::Ptr<tNode> mRoot;
    lip::Array<lip::Ptr<tNode>> mNodes;
    lip::Ptr<tCounted> mCounted;
    lip::Ptr<lip::tLoadInPlaceStringPtr> mTitle;
    lip::Ptr<tOther> mOther;
};

inline const tLoadInPlaceFileType cTestFileType{cTestFileId, cTestFileVersion, cTestFileVersion,
                                                &Rtti::fDescriptorOf<tTestFile>};
} // namespace Ekr::TestRecords

EKR_RTTI_DECLARE(Ekr::TestRecords::tLeaf)
EKR_RTTI_DECLARE(Ekr::TestRecords::tNode)
EKR_RTTI_DECLARE(Ekr::TestRecords::tDerivedNode)
EKR_RTTI_DECLARE(Ekr::TestRecords::tOther)
EKR_RTTI_DECLARE(Ekr::TestRecords::tCounted)
EKR_RTTI_DECLARE(Ekr::TestRecords::tTestFile)

#include <vector>

namespace Ekr::TestRecords
{
// Offsets of the records of the standard test image.
struct tTestImage
{
    std::vector<u8> mBytes;
    u32 mNode = 0;
    u32 mDerived = 0;
    u32 mNodes = 0;
    u32 mLeaves = 0;
    u32 mPairLeaf = 0;
    u32 mData = 0;
    u32 mCounted = 0;
    u32 mTitle = 0;
    u32 mOther = 0;
    u32 mNameRecord = 0;
};

// A test file with two nodes (one derived) shared through owning and non-owning pointers,
// leaves sharing data, counted runs, strings, paths and one entry in each table.
tTestImage fBuildTestImage();

// How many side objects the test file's hooks have made and not yet destroyed.
u32 fLiveTestSideObjects();

// The word of the title's string entry as the test file's content check last read it.
u32 fTitleIdAtLastCheck();

// An image loaded in place for one test. Unless the load was refused, it is unloaded when it goes
// out of scope (hooks, side objects and pins), so that no test sees what another left behind.
class tLoadedImage
{
public:
    tLoadedImage(const std::vector<u8>& bytes, const tLoadInPlaceFileType& type);
    ~tLoadedImage() { fUnload(); }
    tLoadedImage(const tLoadedImage&) = delete;
    tLoadedImage& operator=(const tLoadedImage&) = delete;

    lip::tLoadResult fResult() const noexcept { return mResult; }
    u8* fData() const noexcept { return mImage.fData(); }
    tPinList& fPins() noexcept { return mPins; }
    // Unloads now (once), for tests that check what an unload releases.
    void fUnload() noexcept;

private:
    lip::OwnedImage mImage;
    tPinList mPins;
    lip::tLoadResult mResult;
    bool mLoaded;
};
} // namespace Ekr::TestRecords
