#pragma once

// The compiled anim map (".animapb", compiled from ".animap"): for every leaf name of a motion
// map, which animations the leaf plays depending on the current values of a set of contexts.
// Each mapping's selection tree alternates selector nodes (whose branches name contexts by index
// into mContexts) and context nodes (whose branches stand for a value of their context); any
// node's leaves are its fallback. Used where it lies in the loaded image.
//
// Loading refuses a map whose context indices leave mContexts, whose trees reach a node twice
// (a cycle or a shared node) or are deeper than cMaxDepth, or whose child and candidate lists
// hold null entries.

#include "engine/resource/lip/tLoadInPlaceFileBase.hpp"
#include "engine/resource/lip/tLoadInPlaceReferences.hpp"

namespace Ekr
{
class tResource;
class tStringPtr;

namespace lip
{
struct tAniMapFile
{
    // The deepest selection tree loading accepts (a mapping's root is at depth 1).
    static constexpr u32 cMaxDepth = 256;

    struct tContextRef
    {
        // The enumeration the context stands for: game code finds the context by it.
        u32 mEnumTypeValue;
    };

    struct tAnimRef
    {
        // The pack (".anib") that holds the animation, and its name there.
        Ptr<tLoadInPlaceResourcePtr> mAnimPack;
        Ptr<tLoadInPlaceStringPtr> mAnimName;
        // Multiplies the leaf's random time scale.
        f32 mTimeScale;
        // The weight of this candidate in a random choice among several.
        f32 mSelectionWeight;
    };

    struct tContextSwitch
    {
        // Under a selector node: the context's index in mContexts. Under a context node: the
        // value of the context the branch stands for (0xFFFFFFFF: never set).
        u32 mIndex;
        Array<Ptr<tContextSwitch>> mBranches;
        Array<Ptr<tAnimRef>> mLeaves;
    };

    struct tMapping
    {
        // The motion-map leaf this mapping serves.
        Ptr<tLoadInPlaceStringPtr> mName;
        // The selection tree's root, a selector node; null: nothing to play.
        Ptr<tContextSwitch> mRoot;
        // The contexts the tree reads: a change of one re-selects the leaf.
        Array<u32> mContextsIndexed;
    };

    tLoadInPlaceFileBase base;
    Array<tMapping> mMappings;
    Array<tContextRef> mContexts;

    // The first mapping of that name, or null.
    const tMapping* fFindMapping(const tStringPtr& name) const noexcept;
    // The same by the name's interned id (0: none).
    const tMapping* fFindMapping(u32 nameId) const noexcept;
    // The pack resource a candidate names, once the map has asked for its packs; else null.
    tResource* fPackResource(const tAnimRef& ref) const noexcept;

    // The checks loading makes (read after relocation only).
    bool fIsSound() const noexcept;
};

static_assert(sizeof(tAniMapFile::tContextRef) == 4);
static_assert(sizeof(tAniMapFile::tAnimRef) == 16 && offsetof(tAniMapFile::tAnimRef, mSelectionWeight) == 12);
static_assert(sizeof(tAniMapFile::tContextSwitch) == 20 &&
              offsetof(tAniMapFile::tContextSwitch, mBranches) == 4 &&
              offsetof(tAniMapFile::tContextSwitch, mLeaves) == 12);
static_assert(sizeof(tAniMapFile::tMapping) == 16 && offsetof(tAniMapFile::tMapping, mContextsIndexed) == 8);
static_assert(sizeof(tAniMapFile) == Rtti::FixedSize::tAniMapFile && alignof(tAniMapFile) == 4);
static_assert(offsetof(tAniMapFile, mMappings) == 96 && offsetof(tAniMapFile, mContexts) == 104);
} // namespace lip
} // namespace Ekr

EKR_RTTI_DECLARE(Ekr::lip::tAniMapFile)
EKR_RTTI_DECLARE(Ekr::lip::tAniMapFile::tContextRef)
EKR_RTTI_DECLARE(Ekr::lip::tAniMapFile::tAnimRef)
EKR_RTTI_DECLARE(Ekr::lip::tAniMapFile::tContextSwitch)
EKR_RTTI_DECLARE(Ekr::lip::tAniMapFile::tMapping)

namespace Ekr
{
namespace lip
{
inline constexpr u32 cAniMapFileVersion = 1;
inline const tLoadInPlaceFileType cAniMapFileType{Rtti::FixedId::tAniMapFile, cAniMapFileVersion,
                                                  cAniMapFileVersion, &Rtti::fDescriptorOf<tAniMapFile>};
} // namespace lip

// The anim map a resource holds once loaded, else null.
const lip::tAniMapFile* fLoadedAniMapFile(const tResource* resource) noexcept;
} // namespace Ekr
