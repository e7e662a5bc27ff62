#pragma once

// The head of every load-in-place file. `tBinaryFileBase` holds the class id of the file's
// root record, the signature, the file type and its version; `tLoadInPlaceFileBase` adds the
// four tables of every string, path, resource id and resource reference the file holds, and
// the loader's run-time words. Every file format's root record derives from it, and the
// behaviour of each file class is found by its class id: the family's hooks below.

#include "engine/resource/lip/lip.hpp"
#include "engine/resource/lip/tLoadInPlaceReferences.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/resource/lip/tRelocator.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/rtti/FixedClassIds.hpp"
#include "engine/rtti/tClassTable.hpp"

namespace Ekr
{
class tResource;
class tLoadInPlaceResourceBuffer;
} // namespace Ekr

namespace Ekr::lip
{
namespace Runtime
{
struct tSubResourceList;
struct tSubResourceObserver;
} // namespace Runtime

// "!Ekr", "B!", the format revision 9 (the running platform), 0.
inline constexpr char cSignature[8] = {0x21, 0x45, 0x6B, 0x72, 0x42, 0x21, 0x09, 0x00};

using tSignature = FixedArray<char, 8>;

struct tBinaryFileBase
{
    // The class id of the stored root record (the original's table word).
    Rtti::tClassId mClassId;
    tSignature mSignature;
    Rtti::tClassId mFileType;
    u32 mVersion;
};

struct tLoadInPlaceFileBase
{
    tBinaryFileBase base;
    Array<Ptr<tLoadInPlaceStringPtr>> mStringPtrTable;
    Array<Ptr<tLoadInPlaceFilePathPtr>> mFilePathPtrTable;
    Array<Ptr<tLoadInPlaceResourceId>> mResourceIdTable;
    Array<Ptr<tLoadInPlaceResourcePtr>> mResourcePtrTable;
    RuntimeObject<Runtime::tSubResourceList, 12> mTotalSubResourcePtrTable;
    RuntimeObject<Runtime::tSubResourceObserver, 20> mOnSubResourceLoaded;
    Slot<tResource> mOwnerResource;
    u32 mNumSubResourcesLoadedSuccess;
    u32 mNumSubResourcesLoadedFailed;
};

static_assert(sizeof(tBinaryFileBase) == Rtti::FixedSize::tBinaryFileBase && alignof(tBinaryFileBase) == 4);
static_assert(offsetof(tBinaryFileBase, mSignature) == 4 && offsetof(tBinaryFileBase, mFileType) == 12 &&
              offsetof(tBinaryFileBase, mVersion) == 16);
static_assert(sizeof(tLoadInPlaceFileBase) == Rtti::FixedSize::tLoadInPlaceFileBase &&
              alignof(tLoadInPlaceFileBase) == 4);
static_assert(offsetof(tLoadInPlaceFileBase, base) == 0 &&
              offsetof(tLoadInPlaceFileBase, mStringPtrTable) == 20 &&
              offsetof(tLoadInPlaceFileBase, mFilePathPtrTable) == 28 &&
              offsetof(tLoadInPlaceFileBase, mResourceIdTable) == 36 &&
              offsetof(tLoadInPlaceFileBase, mResourcePtrTable) == 44 &&
              offsetof(tLoadInPlaceFileBase, mTotalSubResourcePtrTable) == 52 &&
              offsetof(tLoadInPlaceFileBase, mOnSubResourceLoaded) == 64 &&
              offsetof(tLoadInPlaceFileBase, mOwnerResource) == 84 &&
              offsetof(tLoadInPlaceFileBase, mNumSubResourcesLoadedSuccess) == 88 &&
              offsetof(tLoadInPlaceFileBase, mNumSubResourcesLoadedFailed) == 92);
} // namespace Ekr::lip

EKR_RTTI_DECLARE(Ekr::lip::tBinaryFileBase)
EKR_RTTI_DECLARE(Ekr::lip::tLoadInPlaceFileBase)

namespace Ekr
{
// The hooks of the load-in-place file family, in their listed order; a class leaves the ones
// it does not need null. The owner resource is null while no resource holds the file.
struct tLoadInPlaceFileOps
{
    static const Rtti::tClassDescriptor& fFamily()
    {
        return Rtti::fDescriptorOf<lip::tLoadInPlaceFileBase>();
    }

    // After the four tables are converted, before any sub-resource is requested.
    void (*mOnRuntimeTablesReady)(lip::tLoadInPlaceFileBase& file, tResource* owner) = nullptr;
    // When the load succeeded, before mOnBufferAccepted.
    void (*mOnLoadAccepted)(lip::tLoadInPlaceFileBase& file, tResource* owner) = nullptr;
    // Once, when every sub-resource has finished (at once when there are none).
    void (*mOnSubResourcesDone)(lip::tLoadInPlaceFileBase& file, tResource* owner,
                                bool allSucceeded) = nullptr;
    // The last step of a successful load.
    void (*mOnBufferAccepted)(lip::tLoadInPlaceFileBase& file, tLoadInPlaceResourceBuffer* buffer) = nullptr;
    // The first step of the unload: side objects are destroyed here.
    void (*mOnFileUnload)(lip::tLoadInPlaceFileBase& file, tResource* owner) = nullptr;
    // Resources the file needs beyond its resource table, appended to `out`; they load and
    // count as its sub-resources (after the table's, in the order given).
    void (*mCollectSubResources)(lip::tLoadInPlaceFileBase& file, tResource* owner,
                                 tResourcePtrArray& out) = nullptr;
    // When every sub-resource has loaded, after mOnSubResourcesDone: the file's own last step
    // before its load is reported (a script file runs here). False fails the load.
    bool (*mFinishLoad)(lip::tLoadInPlaceFileBase& file, tResource* owner) = nullptr;
    // Once the image is as it stays (relocated, its fields and the four tables interned),
    // before any other hook: false refuses the image (a record whose contents break what the
    // file's readers trust).
    bool (*mCheckContents)(const lip::tLoadInPlaceFileBase& file) = nullptr;
};

// The class-table entry of a file class: its descriptor and the family's hooks (null: none).
template <typename T>
Rtti::tRecordClass fFileRecordClass(const tLoadInPlaceFileOps* ops = nullptr)
{
    return {&Rtti::fDescriptorOf<T>, nullptr, &tLoadInPlaceFileOps::fFamily, ops};
}

// The hooks of the file class whose id the record holds; null for a class without hooks.
inline const tLoadInPlaceFileOps* fFileOps(const lip::tLoadInPlaceFileBase& file) noexcept
{
    return Rtti::fFamilyOps<tLoadInPlaceFileOps>(file.base.mClassId);
}

// True when the signature matches, the file type is the expected class id and the version
// lies in [minVersion, maxVersion].
bool fIsValidHeader(const lip::tBinaryFileBase& header, Rtti::tClassId expectedType, u32 minVersion,
                    u32 maxVersion) noexcept;

// What a load-in-place resource type accepts: its file type (the class id files of the type
// store), its version range and the descriptor of its root record.
struct tLoadInPlaceFileType
{
    Rtti::tClassId mFileType = 0;
    u32 mMinVersion = 0;
    u32 mMaxVersion = 0;
    Rtti::tDescriptorAccessor mRoot = nullptr;
};

// Makes a file image usable where it lies: checks the header (a refused header leaves the
// block untouched), relocates the image and interns its string and path fields, interns the
// text of every entry of the four tables, lets the class's mCheckContents hook refuse it, then
// calls the class's mOnRuntimeTablesReady hook.
// Every interned string and path is pinned in `pins`; on failure they are released again and
// the block must be freed. Requesting the sub-resources is the resource depot's.
lip::tLoadResult fLoadInPlaceFile(u8* block, u64 size, const tLoadInPlaceFileType& type, tPinList& pins,
                                  tResource* owner = nullptr) noexcept;

// The part of fLoadInPlaceFile that touches only the image and the intern tables, done ahead
// (on the file reader, as the bytes arrive): the header check, the relocation with the
// interning of its string and path fields, and the interning of the four tables, each pinned in
// the image's own pins. What the image's classes do (its check, its hooks) is left for
// `fLoadInPlaceFile` on the prepared image, which ends the load exactly as the whole one would.
// Only while no record class has a construction in place and every load-in-place factory is a
// record class's (`fCanPrepareLoadInPlaceFile`): the relocation would run them.
struct tPreparedLoadInPlaceFile
{
    u8* mBlock = nullptr;
    lip::tLoadResult mRelocated = lip::tLoadResult::cOk;
    lip::tLoadResult mTables = lip::tLoadResult::cOk;
    tPinList mPins;
};

bool fCanPrepareLoadInPlaceFile() noexcept;
void fPrepareLoadInPlaceFile(u8* block, u64 size, const tLoadInPlaceFileType& type,
                             tPreparedLoadInPlaceFile& prepared) noexcept;
// Ends the load of a prepared image; its pins move to `pins`. Main thread.
lip::tLoadResult fLoadInPlaceFile(tPreparedLoadInPlaceFile& prepared, tPinList& pins,
                                  tResource* owner = nullptr) noexcept;

// The first steps of an unload: the class's mOnFileUnload hook (which destroys the file's side
// objects), then the release of every pinned string and path.
void fUnloadInPlaceFile(lip::tLoadInPlaceFileBase& file, tPinList& pins, tResource* owner = nullptr) noexcept;
} // namespace Ekr
