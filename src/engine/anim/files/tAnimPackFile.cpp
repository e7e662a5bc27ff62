/*
 * Gives a loaded animation pack its lookups by name and by address, its size estimate and the
 * hooks that accompany loading and unloading. The hooks check the contents, tell listeners about
 * the pack, build the name index and destroy it again; a static object registers them under the
 * pack's class id. Lookups by name all end in fIndexOf(u32), which answers -1 while no index
 * exists, so a listener told of a new pack can read its animations but cannot find them by name
 * yet. The functions at the end form compiled pack paths and get the pack out of a resource.
 */
#include "engine/anim/files/tAnimPackFile.hpp"

#include "engine/anim/files/tNameIndex.hpp"
#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/lip/tLoadInPlaceResourceType.hpp"

#include <charconv>
#include <cstdint>

namespace Ekr
{
namespace lip
{
namespace
{
// Keep this built from a string literal: fCompiledPackPath passes data() on as a C string, which
// needs the terminating zero.
constexpr std::string_view cCompiledPackExtension = ".anib";

} // namespace

const Anim::tNameIndex* tAnimPackFile::fAnimIndex() const noexcept
{
    return Anim::fNameIndexIn(mAnimsByName);
}

s32 tAnimPackFile::fIndexOf(const tStringPtr& name) const noexcept
{
    return name.fNull() ? -1 : fIndexOf(name.fId());
}

s32 tAnimPackFile::fIndexOf(u32 nameId) const noexcept
{
    const Anim::tNameIndex* index = fAnimIndex();
    if (index == nullptr || nameId == 0)
    {
        return -1;
    }
    const u32 found = index->fFind(nameId);
    // Any number at or past the animation count is taken as "not found", so a result other than -1
    // can index mAnims directly.
    return found < mAnims.fCount() ? static_cast<s32>(found) : -1;
}

const tKeyFrameAnimation* tAnimPackFile::fFind(const tStringPtr& name) const noexcept
{
    return name.fNull() ? nullptr : fFind(name.fId());
}

const tKeyFrameAnimation* tAnimPackFile::fFind(u32 nameId) const noexcept
{
    const s32 index = fIndexOf(nameId);
    return index >= 0 ? &mAnims[static_cast<u32>(index)] : nullptr;
}

// Addresses below the array are turned away first, as the unsigned subtraction would wrap. The
// division rounds down, so an address within a record gives that record's position. With three
// animations, the address just past the last one gives 3, which is not below the count, so the
// result is -1.
s32 tAnimPackFile::fIndexOfAnim(const tKeyFrameAnimation* animation) const noexcept
{
    // Addresses compared as numbers: a pointer from elsewhere is no element of the array.
    const auto at = reinterpret_cast<std::uintptr_t>(animation);
    const auto begin = reinterpret_cast<std::uintptr_t>(mAnims.fBegin());
    if (animation == nullptr || mAnims.fBegin() == nullptr || at < begin)
    {
        return -1;
    }
    const std::uintptr_t index = (at - begin) / sizeof(tKeyFrameAnimation);
    return index < mAnims.fCount() ? static_cast<s32>(index) : -1;
}

u32 tAnimPackFile::fMemoryUsage(std::string& text) const
{
    const Anim::tNameIndex* index = fAnimIndex();
    // Without an index the estimate is that of an empty one, and the loop below adds no
    // animations.
    const u32 buckets = index != nullptr ? index->fBucketCount() : Anim::tNameIndex::fBucketsFor(0);
    // The index at its maximum load of 1: one 8-byte entry a bucket.
    u32 bytes = buckets * 8;
    for (u32 i = 0; i < mAnims.fCount(); ++i)
    {
        // Each animation the index holds; one hidden by a later one of its name is not counted.
        const tKeyFrameAnimation& animation = mAnims[i];
        // The index answers with the later of two equal names. For "walk" at 0 and 1 it gives 1,
        // so the record at 0 fails this test and adds nothing.
        if (index != nullptr && animation.fNameId() != 0 && index->fFind(animation.fNameId()) == i)
        {
            bytes += animation.fMemorySize();
        }
    }
    char digits[64];
    // to_chars writes no terminating zero, so the text is taken up to written.ptr. The largest u32
    // comes out as "4096.00", so 64 characters are ample. An empty pack's 64 bytes round to
    // "0.00".
    const std::to_chars_result written = std::to_chars(
        digits, digits + sizeof(digits), static_cast<f64>(bytes) / 1048576.0, std::chars_format::fixed, 2);
    text.assign(digits, written.ptr);
    text += "MB";
    return bytes;
}

tResource* tAnimPackFile::fSkeletonResource() const noexcept
{
    const tLoadInPlaceResourcePtr* entry = mSkeletonResource.get();
    return entry != nullptr ? fSubResource(base, *entry) : nullptr;
}

// Each animation must point back at this very pack; a null pointer fails the comparison as well. A
// pack without animations passes.
bool tAnimPackFile::fIsSound() const noexcept
{
    for (const tKeyFrameAnimation& animation : mAnims)
    {
        if (animation.mPackFile.get() != this || !animation.fIsSound())
        {
            return false;
        }
    }
    return true;
}

namespace
{
// The cast relies on base being the first member of tAnimPackFile, so that both have one address.
// Nothing may be placed before it.
tAnimPackFile& fPackOf(tLoadInPlaceFileBase& file) noexcept
{
    return reinterpret_cast<tAnimPackFile&>(file);
}

bool fPackCheckContents(const tLoadInPlaceFileBase& file)
{
    return reinterpret_cast<const tAnimPackFile&>(file).fIsSound();
}

// Once the names are interned, before the skeleton is asked for and the index exists.
void fNotifyLoaded(tLoadInPlaceFileBase& file, tResource*)
{
    Anim::fPackLoadedNotifier().fFire(&fPackOf(file));
}

void fBuildAnimIndex(tLoadInPlaceFileBase& file, tResource*)
{
    tAnimPackFile& pack = fPackOf(file);
    // The keys are the interned ids of the names, so this hook has to run after interning.
    Anim::fBuildNameIndexIn(pack.mAnimsByName, pack.mAnims.fCount(),
                            [&pack](u32 i) { return pack.mAnims[i].fNameId(); });
}

void fClearAnimIndex(tLoadInPlaceFileBase& file, tResource*)
{
    Anim::fDestroyNameIndexIn(fPackOf(file).mAnimsByName);
}

// The hooks are assigned by position. Three of them share one signature, so swapping them would
// still compile but run them at the wrong moment: listeners expect to be told before the index is
// built.
constexpr tLoadInPlaceFileOps cAnimPackFileOps{&fNotifyLoaded, &fBuildAnimIndex,   nullptr,
                                               nullptr,        &fClearAnimIndex,   nullptr,
                                               nullptr,        &fPackCheckContents};
} // namespace
} // namespace lip

namespace Rtti
{
using namespace lip;

// The class id is fixed, the same one that cAnimPackFileType and the registrations below use. A
// field added to the struct needs its own entry here, before the empty one that ends the list.
template <>
const tClassDescriptor& tDescribe<tAnimPackFile>::fDescriptor()
{
    using T = tAnimPackFile;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tLoadInPlaceFileBase"), {}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mSkeletonResource, "tLoadInPlaceResourcePtr*"),
        EKR_RTTI_MEMBER(T, mAnims, "tAnimList"),
        EKR_RTTI_MEMBER(T, mAnimsByName, "tAnimMapStorage"),
        {}};
    return fBuildClassDescriptor<T>("tAnimPackFile", tClassIdSource::fFixed(FixedId::tAnimPackFile), 1,
                                    cBases, cMembers);
}

namespace
{
// The constructor runs during static initialisation, so a program that links this code has the
// pack type registered without calling anything.
struct tAnimPackFileRegister
{
    tAnimPackFileRegister() noexcept
    {
        fRegisterRecordClass(FixedId::tAnimPackFile, fFileRecordClass<tAnimPackFile>(&cAnimPackFileOps));
        fRegisterLoadInPlaceResourceType(FixedId::tAnimPackFile, cAnimPackFileType);
    }
} const cAnimPackFileRegister;
} // namespace
} // namespace Rtti

namespace Anim
{
tPackLoadedNotifier& fPackLoadedNotifier() noexcept
{
    // Being local to the function, the notifier is constructed at the first call, even if that
    // comes from another source's static initialiser.
    static tNeverDestroyed<tPackLoadedNotifier> notifier;
    return notifier.fGet();
}

// The extension is appended, never exchanged: "units/soldier.anipk" becomes
// "units/soldier.anipk.anib", while a path that already ends in ".anib" comes back unchanged.
tFilePathPtr fCompiledPackPath(const tFilePathPtr& path) noexcept
{
    return path.fView().ends_with(lip::cCompiledPackExtension)
               ? path
               : tFilePathPtr::fAppend(path, lip::cCompiledPackExtension.data());
}

tFilePathPtr fCompiledPackPath(const char* path) noexcept
{
    return fCompiledPackPath(tFilePathPtr(path, cPlatformPcDx11));
}
} // namespace Anim

const lip::tAnimPackFile* fLoadedAnimPackFile(const tResource* resource) noexcept
{
    return resource != nullptr && resource->fIsLoaded()
               ? resource->fFileAs<lip::tAnimPackFile>(Rtti::FixedId::tAnimPackFile)
               : nullptr;
}
} // namespace Ekr
