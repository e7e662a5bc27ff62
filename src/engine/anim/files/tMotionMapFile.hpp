#pragma once

// The compiled motion map (".momapb", compiled from ".momap"): the shape of one animated
// object's animation network, a tree whose leaves name animations (the anim-map file says which)
// and whose inner nodes blend their first two children under a named input or stack them all.
// Used where it lies in the loaded image; the motion-map instance builds live tracks from it.
//
// Loading refuses a tree the instance cannot build safely: a node reached twice (a cycle or a
// shared child), a missing child, a tree deeper than cMaxDepth, a random group index past the
// group count, or node counts other than the tree's (the instance sizes its arrays from them
// once and never grows them).

#include "engine/resource/lip/tLoadInPlaceFileBase.hpp"
#include "engine/resource/lip/tLoadInPlaceReferences.hpp"

namespace Ekr
{
class tResource;

namespace lip
{
struct tMotionMapFile
{
    static constexpr u16 cNoRandomGroup = 0xFFFF;
    // The deepest tree loading accepts (the root is at depth 1).
    static constexpr u32 cMaxDepth = 256;

    struct tAnimTrackData
    {
        // The leaf's name: the anim-map mapping of the same name says what it plays.
        Ptr<tLoadInPlaceStringPtr> mName;
        // Each track the leaf starts gets a random time scale in this range.
        f32 mTimeScaleMin;
        f32 mTimeScaleMax;
        // cNoRandomGroup: none.
        u16 mRandomGroupIndex;
        // The leaf that draws the group's variant; the group's other leaves follow it.
        u8 mRandomGroupStart;
        u8 mRandomGroupEnd;

        bool fInRandomGroup() const noexcept { return mRandomGroupIndex != cNoRandomGroup; }
    };

    struct tBlendTrackData
    {
        // The input's name: nodes with one name share one input, each with its own data here.
        Ptr<tLoadInPlaceStringPtr> mName;
        f32 mBlendInTime;
        f32 mBlendOutStart;
        f32 mBlendOutTime;
        // The input weights that map to blend positions 0 and 1.
        f32 mACurve;
        f32 mBCurve;
        f32 mTimeScale;
        // A digital input is on strictly above this. (The format's spelling.)
        f32 mDigitalThresold;
        u8 mDigital;
        u8 mOneShot;
        u8 mPad[2];
    };

    struct tTrack
    {
        Array<Ptr<tTrack>> mChildren;
        // Set on a leaf (which makes the node a leaf whatever else is set).
        Ptr<tAnimTrackData> mAnim;
        // Set on a blend node.
        Ptr<tBlendTrackData> mBlend;

        bool fIsLeaf() const noexcept { return mAnim.get() != nullptr; }
        bool fIsBlend() const noexcept { return !fIsLeaf() && mBlend.get() != nullptr; }
        bool fIsStack() const noexcept { return !fIsLeaf() && mBlend.get() == nullptr; }
    };

    tLoadInPlaceFileBase base;
    // Null: an empty root.
    Ptr<tTrack> mRoot;
    u32 mNumStackTracks;
    u32 mNumBlendTracks;
    u32 mNumAnimTracks;
    u32 mNumRandomGroups;

    // The checks loading makes (read after relocation only).
    bool fIsSound() const noexcept;
};

static_assert(sizeof(tMotionMapFile::tAnimTrackData) == 16 &&
              offsetof(tMotionMapFile::tAnimTrackData, mRandomGroupIndex) == 12 &&
              offsetof(tMotionMapFile::tAnimTrackData, mRandomGroupEnd) == 15);
static_assert(sizeof(tMotionMapFile::tBlendTrackData) == 36 &&
              offsetof(tMotionMapFile::tBlendTrackData, mDigitalThresold) == 28 &&
              offsetof(tMotionMapFile::tBlendTrackData, mOneShot) == 33);
static_assert(sizeof(tMotionMapFile::tTrack) == 16 && offsetof(tMotionMapFile::tTrack, mAnim) == 8 &&
              offsetof(tMotionMapFile::tTrack, mBlend) == 12);
static_assert(sizeof(tMotionMapFile) == Rtti::FixedSize::tMotionMapFile && alignof(tMotionMapFile) == 4);
static_assert(offsetof(tMotionMapFile, mRoot) == 96 && offsetof(tMotionMapFile, mNumStackTracks) == 100 &&
              offsetof(tMotionMapFile, mNumRandomGroups) == 112);
} // namespace lip
} // namespace Ekr

EKR_RTTI_DECLARE(Ekr::lip::tMotionMapFile)
EKR_RTTI_DECLARE(Ekr::lip::tMotionMapFile::tTrack)
EKR_RTTI_DECLARE(Ekr::lip::tMotionMapFile::tAnimTrackData)
EKR_RTTI_DECLARE(Ekr::lip::tMotionMapFile::tBlendTrackData)

namespace Ekr
{
namespace lip
{
inline constexpr u32 cMotionMapFileVersion = 2;
inline const tLoadInPlaceFileType cMotionMapFileType{Rtti::FixedId::tMotionMapFile, cMotionMapFileVersion,
                                                     cMotionMapFileVersion,
                                                     &Rtti::fDescriptorOf<tMotionMapFile>};
} // namespace lip

// The motion map a resource holds once loaded, else null.
const lip::tMotionMapFile* fLoadedMotionMapFile(const tResource* resource) noexcept;
} // namespace Ekr
