/*
 * Describes the tile package classes to the loader, picks variants out of a loaded package, and
 * keeps two process-wide settings, the fixed tile seed and the package override. fPrepareTilePicks
 * copies the seed setting into a package; fChooseTileDef then either looks an id up or draws from
 * the generator that the package's flag selects. Flag and generator state live in the package
 * itself, so canvases that use the same package share them, and the prepare step has to come
 * before the picks.
 */
#include "engine/scene/files/tTilePackage.hpp"

#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/math/MathDescriptors.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/resource/lip/tLoadInPlaceResourceType.hpp"
#include "engine/resource/depot/tResource.hpp"

#include <atomic>
#include <mutex>

namespace Ekr
{
namespace Rtti
{
using namespace lip;

// The base and member tables of these descriptors each end with an empty entry, so a class without
// a base still has a table of one. The two nested classes get their class id at run time; the
// package, which is the root of a file, has a fixed one.
template <>
const tClassDescriptor& tDescribe<tTilePackage::tTileDef>::fDescriptor()
{
    using T = tTilePackage::tTileDef;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mEkrml, "tLoadInPlaceResourcePtr*"),
                                                     EKR_RTTI_MEMBER(T, mTexture, "tLoadInPlaceResourcePtr*"),
                                                     EKR_RTTI_MEMBER(T, mIdString, "tLoadInPlaceStringPtr*"),
                                                     EKR_RTTI_MEMBER(T, mWeight, "f32"),
                                                     EKR_RTTI_MEMBER(T, mDims, "Math::tVec2u"),
                                                     {}};
    return fBuildClassDescriptor<T>("tTilePackage::tTileDef", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<tTilePackage::tTileType>::fDescriptor()
{
    using T = tTilePackage::tTileType;
    static constexpr tBaseDescriptor cBases[] = {{}};
    static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(T, mTotalWeight, "f32"),
                                                     EKR_RTTI_MEMBER(T, mTileDefs, "tDynamicArray<tTileDef>"),
                                                     {}};
    return fBuildClassDescriptor<T>("tTilePackage::tTileType", tClassIdSource::fRunTime(), 0, cBases,
                                    cMembers);
}

template <>
const tClassDescriptor& tDescribe<tTilePackage>::fDescriptor()
{
    using T = tTilePackage;
    static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(T, "tLoadInPlaceFileBase"), {}};
    static constexpr tMemberDescriptor cMembers[] = {
        EKR_RTTI_MEMBER(T, mGuid, "u32"),
        EKR_RTTI_MEMBER(T, mTileDefsByType, "tDynamicArray<tTileType>"),
        EKR_RTTI_MEMBER(T, mGenerator, "tLoadInPlaceRuntimeObject<tRandom>"),
        EKR_RTTI_MEMBER(T, mUseSpecificGen, "b32"),
        {}};
    return fBuildClassDescriptor<T>("tTilePackage", tClassIdSource::fFixed(FixedId::tTilePackage), 1, cBases,
                                    cMembers);
}

namespace
{
// Constructing the constant below registers the record class and the file type, so no caller has
// to do it.
struct tTilePackageRegister
{
    tTilePackageRegister() noexcept
    {
        fRegisterRecordClass(FixedId::tTilePackage, fFileRecordClass<tTilePackage>());
        fRegisterLoadInPlaceResourceType(FixedId::tTilePackage, cTilePackageFileType);
    }
} const cTilePackageRegister;
} // namespace
} // namespace Rtti

namespace
{
// A separate flag says whether the seed is on, so zero is a usable seed.
std::atomic<u32> gFixedTileSeed{0};
std::atomic<bool> gFixedTileSeedOn{false};

// The mutex guards the pointer, both when it is replaced and when it is copied out.
struct tTilePackageOverride
{
    std::mutex mLock;
    tResourcePtr mPackage;
};

// Never destroyed: a reference still held at exit is not released into a depot that is gone.
tTilePackageOverride& fTileOverride()
{
    static tNeverDestroyed<tTilePackageOverride> instance;
    return instance.fGet();
}

// Type numbers are indices into the package's array. With ten types, 0 to 9 give an entry and 10
// gives null.
const lip::tTilePackage::tTileType* fTileType(const lip::tTilePackage& package, u32 type) noexcept
{
    return type < package.mTileDefsByType.fCount() ? &package.mTileDefsByType[type] : nullptr;
}
} // namespace

const tTileDef* fPickTileDef(const lip::tTilePackage& package, u32 type, tRandom& random)
{
    const lip::tTilePackage::tTileType* tileType = fTileType(package, type);
    if (tileType == nullptr)
    {
        return nullptr;
    }
    // The draw comes before the loop, so the generator advances even when there is nothing to
    // pick. With weights 1, 1, 2 and a total of 4, a draw of 0.75 gives 3; the first two variants
    // take 1 each, and the 1 that is left falls within the third's weight of 2.
    f32 left = random.fFloatZeroToOne() * tileType->mTotalWeight;
    for (u32 i = 0; i < tileType->mTileDefs.fCount(); ++i)
    {
        const tTileDef& variant = tileType->mTileDefs[i];
        // An exact hit goes to the earlier variant: with the same weights a draw of 0.25 gives 1,
        // which the first variant's weight just reaches.
        if (variant.mWeight >= left)
        {
            return &variant;
        }
        left -= variant.mWeight;
    }
    // A total larger than the sum ends here too: weights 1 and 1 under a total of 4 leave 1 over
    // from a draw of 0.75.
    return nullptr;
}

const tTileDef* fFindTileDef(const lip::tTilePackage& package, u32 type, const tStringPtr& id)
{
    const lip::tTilePackage::tTileType* tileType = fTileType(package, type);
    if (tileType == nullptr || id.fNull())
    {
        return nullptr;
    }
    for (u32 i = 0; i < tileType->mTileDefs.fCount(); ++i)
    {
        const tTileDef& variant = tileType->mTileDefs[i];
        // A variant may have no id; it is passed over here and can be reached only by a weighted
        // pick.
        const lip::tLoadInPlaceStringPtr* variantId = variant.mIdString.get();
        if (variantId != nullptr && variantId->fStringId() == id.fId())
        {
            return &variant;
        }
    }
    return nullptr;
}

const tTileDef* fChooseTileDef(lip::tTilePackage& package, u32 type, const tStringPtr& id)
{
    if (!id.fNull())
    {
        // An id that matches nothing gives null; there is no falling back to a weighted pick.
        return fFindTileDef(package, type, id);
    }
    if (package.mUseSpecificGen == 0)
    {
        return fPickTileDef(package, type, tRandom::fObjectiveRand());
    }
    // The package stores only the generator's state word. A local generator continues from it, and
    // the new state is written back; without that, each tile would repeat the same draw.
    tRandom own(package.mGenerator.fWord());
    const tTileDef* picked = fPickTileDef(package, type, own);
    package.mGenerator.fSetWord(own.fState());
    return picked;
}

void fPrepareTilePicks(lip::tTilePackage& package)
{
    u32 seed = 0;
    // The flag is written in both cases, since the package may still carry the setting of an
    // earlier canvas. Writing the seed again restarts the sequence, so canvases with the same
    // tiles get the same picks.
    if (fFixedTileSeed(seed))
    {
        package.mGenerator.fSetWord(seed);
        package.mUseSpecificGen = 1;
    }
    else
    {
        package.mUseSpecificGen = 0;
    }
}

void fSetFixedTileSeed(u32 seed) noexcept
{
    gFixedTileSeed.store(seed);
    gFixedTileSeedOn.store(true);
}

void fClearFixedTileSeed() noexcept
{
    gFixedTileSeedOn.store(false);
}

bool fFixedTileSeed(u32& seed) noexcept
{
    // The seed is handed out even while it is off, so callers must go by the return value.
    seed = gFixedTileSeed.load();
    return gFixedTileSeedOn.load();
}

void fSetTilePackageOverride(const tResourcePtr& package)
{
    // Declared ahead of the inner block, so it is destroyed after the lock guard.
    tResourcePtr old;
    {
        tTilePackageOverride& holder = fTileOverride();
        const std::lock_guard<std::mutex> lock(holder.mLock);
        if (holder.mPackage == package)
        {
            return;
        }
        old = holder.mPackage;
        holder.mPackage = package;
    }
    // The old reference goes outside the lock: releasing it may unload a file.
}

tResourcePtr fTilePackageOverride()
{
    tTilePackageOverride& holder = fTileOverride();
    const std::lock_guard<std::mutex> lock(holder.mLock);
    // The copy is made while the lock is still held, so the caller has its own reference before
    // another thread can replace the package.
    return holder.mPackage;
}

// The result is a plain pointer and adds no reference; the caller has to keep the resource held
// while using the package.
lip::tTilePackage* fLoadedTilePackage(const tResource* resource) noexcept
{
    if (resource == nullptr || !resource->fIsLoaded())
    {
        return nullptr;
    }
    return resource->fFileAs<lip::tTilePackage>(Rtti::FixedId::tTilePackage);
}
} // namespace Ekr
