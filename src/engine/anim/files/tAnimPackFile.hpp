#pragma once

// The compiled animation pack (".anib", compiled from ".anipk"): every key-frame animation made
// for one skeleton, with an index by name. Used where it lies in the loaded image; the index is
// a side object built when the pack has loaded. The skeleton the pack names loads with it, as
// its sub-resource. When a pack's image is in place (its names interned), the process-wide
// pack-loaded notification tells interested systems, before the skeleton has loaded.
//
// Loading refuses a pack whose animations break what the sampling trusts (see
// tKeyFrameAnimation) or do not point back at the pack.

#include "engine/anim/files/tKeyFrameAnimation.hpp"
#include "engine/base/containers/tCallbackEvent.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/resource/lip/tLoadInPlaceFileBase.hpp"

#include <string>

namespace Ekr
{
class tResource;
class tStringPtr;
namespace Anim
{
class tNameIndex;
} // namespace Anim

namespace lip
{
namespace Runtime
{
struct tAnimMapStorage;
} // namespace Runtime

struct tAnimPackFile
{
    tLoadInPlaceFileBase base;
    // The skeleton the animations were made for.
    Ptr<tLoadInPlaceResourcePtr> mSkeletonResource;
    Array<tKeyFrameAnimation> mAnims;
    // The by-name index (a side object) in the room of the original's in-place map.
    RuntimeObject<Runtime::tAnimMapStorage, 48> mAnimsByName;

    // The animation of that name (of two with one name, the later one), or null.
    const tKeyFrameAnimation* fFind(const tStringPtr& name) const noexcept;
    // The same by the name's interned id (0: none).
    const tKeyFrameAnimation* fFind(u32 nameId) const noexcept;
    // Its position in mAnims, or -1.
    s32 fIndexOf(const tStringPtr& name) const noexcept;
    s32 fIndexOf(u32 nameId) const noexcept;
    // The position of a record in mAnims, or -1 when the address is none of them.
    s32 fIndexOfAnim(const tKeyFrameAnimation* animation) const noexcept;
    // The estimated bytes of the pack: its index (8 bytes a bucket) and its animations; the
    // text gets the same in megabytes, "0.00MB" for an empty pack.
    u32 fMemoryUsage(std::string& text) const;
    // The index built at load; null before and after.
    const Anim::tNameIndex* fAnimIndex() const noexcept;
    // The skeleton resource the pack names, once it has been asked for; else null.
    tResource* fSkeletonResource() const noexcept;

    // The checks loading makes (read after relocation only).
    bool fIsSound() const noexcept;
};

static_assert(sizeof(tAnimPackFile) == Rtti::FixedSize::tAnimPackFile && alignof(tAnimPackFile) == 4);
static_assert(offsetof(tAnimPackFile, mSkeletonResource) == 96 && offsetof(tAnimPackFile, mAnims) == 100 &&
              offsetof(tAnimPackFile, mAnimsByName) == 108);
} // namespace lip
} // namespace Ekr

EKR_RTTI_DECLARE(Ekr::lip::tAnimPackFile)

namespace Ekr
{
namespace lip
{
inline constexpr u32 cAnimPackFileVersion = 3;
inline const tLoadInPlaceFileType cAnimPackFileType{Rtti::FixedId::tAnimPackFile, cAnimPackFileVersion,
                                                    cAnimPackFileVersion,
                                                    &Rtti::fDescriptorOf<tAnimPackFile>};
} // namespace lip

namespace Anim
{
// Fired with each pack whose image has just been put in place, on the thread that completes
// resource loads. Listeners connected while it fires hear from the next pack on.
using tPackLoadedNotifier = tCallbackEvent<const lip::tAnimPackFile*>;
tPackLoadedNotifier& fPackLoadedNotifier() noexcept;

// The compiled path of a pack: the path with ".anib" appended, unless it ends with it already.
tFilePathPtr fCompiledPackPath(const tFilePathPtr& path) noexcept;
tFilePathPtr fCompiledPackPath(const char* path) noexcept;
} // namespace Anim

// The pack a resource holds once loaded, else null.
const lip::tAnimPackFile* fLoadedAnimPackFile(const tResource* resource) noexcept;
} // namespace Ekr
