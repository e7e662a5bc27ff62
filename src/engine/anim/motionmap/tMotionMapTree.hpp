#pragma once

// A motion map built on an animated skeleton: the motion-map file's tree becomes blend tracks
// on the skeleton's track stack (inner nodes) and leaf tracks chosen from the anim-map file by
// the current contexts. Blend slots move their node's two children under the node's input (the
// first child in the file shows at a full input: children are built last to first); anim slots
// re-select their leaf when a context they read changes and keep their track while the
// selection holds; one-shot leaves report their end to the goals listening on the inputs above.
//
// Every array is reserved from the files' checked counts and never grows, so the addresses the
// slots, inputs and contexts keep of one another hold for the instance's life.

#include "engine/anim/files/tAniMapFile.hpp"
#include "engine/anim/files/tMotionMapFile.hpp"
#include "engine/anim/tracks/tBlendTrack.hpp"
#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/scene/world/tMotionMapInstance.hpp"
#include "engine/scene/world/tSceneSkeleton.hpp"

#include <string>

namespace Ekr
{
namespace Anim
{
class tAnimatedSkeleton;
class tMotionMapTree;

class tBlendSlot : public tBlendInputSlot
{
public:
    tBlendSlot(tBlendTrack* track, const lip::tMotionMapFile::tBlendTrackData* data, tBlendInput* input,
               tBlendSlot* parent) noexcept;

    void fSetInput(f32 value) override;
    void fTick(f32 dt) override;
    void fSetReferenced(u32 count) override;
    void fSetChildTimeScale(f32 scale) override;
    void fRestart() override;
    // Moves the first two children to the weight through the node's curve.
    void fApply();
    // From `start` up to the root, every input with a one-shot flag tells its listeners.
    static void fReportOneShotEnd(tBlendSlot* start);

    // The node's times; 0.2 seconds without blend data.
    f32 fBlendInTime() const noexcept;
    f32 fBlendOutStart() const noexcept;
    f32 fBlendOutTime() const noexcept;

    tBlendTrack& fTrack() const noexcept { return *mTrack; }
    const lip::tMotionMapFile::tBlendTrackData* fData() const noexcept { return mBlendData; }
    tBlendInput* fInput() const noexcept { return mInput; }
    tBlendSlot* fParent() const noexcept { return mParent; }
    f32 fWeight() const noexcept { return mWeight; }
    bool fDigitalOn() const noexcept { return mDigitalOn != 0; }
    bool fTransitioning() const noexcept { return mTransitioning != 0; }
    u8 fReferenced() const noexcept { return mReferenced; }

private:
    bool fIsDigital() const noexcept;

    tRefCounterPtr<tBlendTrack> mTrack;
    const lip::tMotionMapFile::tBlendTrackData* mBlendData;
    u8 mReferenced = 0;
    u8 mDigitalOn = 0;
    u8 mTransitioning = 1;
    f32 mWeight = 0.0f;
    u32 mChild0Active = 0;
    u32 mChild1Active = 0;
    tBlendInput* mInput;
    tBlendSlot* mParent;
};

// What a leaf's selection is made with.
struct tSelectParams
{
    // The first selection after building: the new track blends in at once.
    u32 mForced = 0;
    // The random-group counters, or null.
    u32* mRandomGroupArray = nullptr;
};

class tAnimSlot : public tContextSlot
{
public:
    tAnimSlot(tMotionMapTree& tree, const lip::tAniMapFile::tMapping* mapping,
              const lip::tMotionMapFile::tAnimTrackData* data, tBlendTrack& parentTrack,
              tBlendSlot* parentSlot, bool oneShot, u32 childIndex) noexcept;

    // Re-selects after a context change.
    void fReselect() override;
    // Selects the leaf's animations; a changed selection (or no track yet) puts a new track in
    // the leaf's place.
    void fEvaluate(const tSelectParams& params);
    // Reports the end of a one-shot leaf's track once per end.
    void fCheckOneShotEnd();

    tAnimTrack* fTrack() const noexcept { return mTrack.fGetRawPtr(); }
    const lip::tAniMapFile::tMapping* fMapping() const noexcept { return mMapping; }
    const tGrowableArray<const lip::tAniMapFile::tAnimRef*>& fSelection() const noexcept
    {
        return mSelection;
    }
    bool fOneShot() const noexcept { return mOneShot != 0; }

private:
    tAnimTrackPtr fMakeTrack(const tSelectParams& params);
    void fPlace(const tAnimTrackPtr& track);

    tMotionMapTree& mTree;
    const lip::tAniMapFile::tMapping* mMapping;
    const lip::tMotionMapFile::tAnimTrackData* mAnimData;
    // The list the leaf's track sits in: the parent node's, or the skeleton root's.
    tBlendTrack& mParentTrack;
    tBlendSlot* mParentSlot;
    u32 mOneShot;
    u32 mChildIndex;
    tGrowableArray<const lip::tAniMapFile::tAnimRef*> mSelection;
    tAnimTrackPtr mTrack;
};

class tMotionMapTree : public tMotionMapInstance
{
public:
    // Both files loaded. The skeleton's track stack is cleared and the tree built on it.
    tMotionMapTree(const lip::tMotionMapFile& motionMap, const lip::tAniMapFile& aniMap,
                   tAnimatedSkeleton& skeleton);
    ~tMotionMapTree() override;

    // Ticks the inputs, then checks the one-shot leaves for ends.
    void fTick(f32 dt) override;

    tAnimatedSkeleton& fSkeleton() const noexcept { return *mSkeleton; }
    const lip::tAniMapFile& fAniMap() const noexcept { return mAniMap; }
    u32 fBlendSlotCount() const noexcept { return mBlendSlots.fCount(); }
    tBlendSlot& fBlendSlot(u32 i) noexcept { return mBlendSlots[i]; }
    u32 fAnimSlotCount() const noexcept { return mAnimSlots.fCount(); }
    tAnimSlot& fAnimSlot(u32 i) noexcept { return mAnimSlots[i]; }
    u32* fRandomGroups() noexcept { return mRandomGroups.fCount() != 0 ? mRandomGroups.fBegin() : nullptr; }

    // Keeps the resources of the files the tree reads loaded while it lives.
    void fHoldResources(const tResourcePtr& motionMap, const tResourcePtr& aniMap);

private:
    void fBuild(const lip::tMotionMapFile::tTrack* node, tBlendTrack& parent, bool atRoot,
                tBlendSlot* parentSlot, bool oneShot);
    // Counters to 0, every leaf selected (forced), every input given its value again.
    void fInitialise();

    // Declared first, released last: the slots' tracks read the files.
    tResourcePtr mMotionMapResource;
    tResourcePtr mAniMapResource;
    const lip::tAniMapFile& mAniMap;
    tGrowableArray<tBlendSlot> mBlendSlots;
    tGrowableArray<tAnimSlot> mAnimSlots;
    tGrowableArray<u32> mRandomGroups;
    tRefCounterPtr<tAnimatedSkeleton> mSkeleton;
};

// The tree of two loaded files on the skeleton (one the animation system made), holding both
// resources; null when either file is not loaded.
tRefCounterPtr<tMotionMapInstance> fBuildMotionMap(const tResourcePtr& motionMap, const tResourcePtr& aniMap,
                                                   tSceneSkeleton& skeleton);
// The animatable's builder: the same for two compiled paths of the scene's depot.
tRefCounterPtr<tMotionMapInstance> fBuildMotionMapAt(const std::string& motionMapPath,
                                                     const std::string& aniMapPath, tSceneSkeleton& skeleton);
} // namespace Anim
} // namespace Ekr
