/*
 * Turns a motion map into a tree of blend tracks on a skeleton and keeps its leaves playing what
 * the contexts select. fBuild walks the nodes, making a blend slot for an inner node and an anim
 * slot for a leaf; fInitialise then fills the leaves and sends the input values through.
 * Afterwards fReselect chooses animations anew from the contexts, fSetInput and the slots' fTick
 * move the weights between children, and the ends of one-shots travel from the leaves up to the
 * inputs. Slots refer to each other, to tracks and to file data by plain pointer, so neither the
 * slot arrays nor the files may go away or move.
 */
#include "engine/anim/motionmap/tMotionMapTree.hpp"

#include "engine/anim/files/tAnimPackFile.hpp"
#include "engine/anim/keyframe/tKeyFrameTrack.hpp"
#include "engine/anim/motionmap/tRandomChoiceTrack.hpp"
#include "engine/anim/skeleton/tAnimatedSkeleton.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/scene/files/SceneDepot.hpp"

#include <cmath>
#include <vector>

namespace Ekr::Anim
{
namespace
{
using lip::tAniMapFile;
using lip::tMotionMapFile;

// The seconds a slot without blend data uses for its times.
constexpr f32 cDefaultBlendTime = 0.2f;

// Inner nodes blend in at once; empty placeholders and random choices over 0.2 seconds (the
// description's defaults).
tAnimTrackDesc fInnerDesc()
{
    tAnimTrackDesc desc;
    desc.mBlendIn = 0.0f;
    return desc;
}

tAnimTrackPtr fEmptyTrack(f32 blendScale)
{
    // A blend track without children has nothing to play but still fills a child's place, so the
    // siblings keep their indices and the parent's weights reach the right ones.
    tAnimTrackList none;
    tAnimTrackPtr track(new tBlendTrack(none, tAnimTrackDesc()));
    track->fSetBlendScale(blendScale);
    return track;
}

u32 fNameId(const lip::Ptr<lip::tLoadInPlaceStringPtr>& name)
{
    return name.get() != nullptr ? name.get()->fStringId() : 0;
}

// A random time scale from the leaf's range, drawn from the objective generator (main thread).
f32 fRandomTimeScale(const tMotionMapFile::tAnimTrackData& data)
{
    // For a range of 0.8 to 1.2, a draw of 0.25 gives 0.9. Equal bounds give a fixed scale but
    // still use up a draw.
    const f32 r = tRandom::fObjectiveRand().fFloatZeroToOne();
    return data.mTimeScaleMin + r * (data.mTimeScaleMax - data.mTimeScaleMin);
}

// Depth first: the candidates of the first branch, in order, that yields any; else the node's
// own. `context` is the context a value node switches on, null for a selector node.
bool fSelectAnims(const tAniMapFile::tContextSwitch* node, const tMotionMapTree& tree,
                  const tMotionContext* context, tGrowableArray<const tAniMapFile::tAnimRef*>& out)
{
    // A null node adds nothing, so a caller can pass a null root.
    if (node == nullptr)
    {
        return false;
    }
    // Levels alternate. Under a selector a branch's index names a context; under a value node it
    // is the value that context must have. If the root's branch names context 2 and that holds 1,
    // its branch with index 1 is entered. A branch that returns false has added nothing to the
    // list, so the next one, or the node's own leaves, start clean.
    for (const lip::Ptr<tAniMapFile::tContextSwitch>& branch : node->mBranches)
    {
        if (context == nullptr)
        {
            if (fSelectAnims(branch.get(), tree, &tree.fContext(branch.get()->mIndex), out))
            {
                return true;
            }
        }
        else if (branch.get()->mIndex == static_cast<u32>(context->fValue()) &&
                 fSelectAnims(branch.get(), tree, nullptr, out))
        {
            return true;
        }
    }
    if (node->mLeaves.fCount() == 0)
    {
        return false;
    }
    for (const lip::Ptr<tAniMapFile::tAnimRef>& leaf : node->mLeaves)
    {
        out.fPushBack(leaf.get());
    }
    return true;
}

bool fSameSelection(const tGrowableArray<const tAniMapFile::tAnimRef*>& a,
                    const tGrowableArray<const tAniMapFile::tAnimRef*>& b)
{
    if (a.fCount() != b.fCount())
    {
        return false;
    }
    for (u32 i = 0; i < a.fCount(); ++i)
    {
        // Compares the pointers into the map file, in order: the same candidates in another order
        // count as a new selection.
        if (a[i] != b[i])
        {
            return false;
        }
    }
    return true;
}
} // namespace

// ---- Blend slots ----

tBlendSlot::tBlendSlot(tBlendTrack* track, const tMotionMapFile::tBlendTrackData* data, tBlendInput* input,
                       tBlendSlot* parent) noexcept
    : mTrack(track), mBlendData(data), mInput(input), mParent(parent)
{
}

bool tBlendSlot::fIsDigital() const noexcept
{
    return mBlendData != nullptr && mBlendData->mDigital != 0;
}

f32 tBlendSlot::fBlendInTime() const noexcept
{
    return mBlendData != nullptr ? mBlendData->mBlendInTime : cDefaultBlendTime;
}

f32 tBlendSlot::fBlendOutStart() const noexcept
{
    return mBlendData != nullptr ? mBlendData->mBlendOutStart : cDefaultBlendTime;
}

f32 tBlendSlot::fBlendOutTime() const noexcept
{
    return mBlendData != nullptr ? mBlendData->mBlendOutTime : cDefaultBlendTime;
}

void tBlendSlot::fSetInput(f32 value)
{
    if (mBlendData == nullptr)
    {
        return;
    }
    if (!fIsDigital())
    {
        // Taken as it comes, even outside 0 to 1; fApply does the clamping.
        mWeight = value;
        fApply();
        return;
    }
    // The threshold itself still counts as off. Only a change of state goes on from here, so
    // repeating a value neither restarts a one-shot nor begins a new transition.
    const u8 on = value > mBlendData->mDigitalThresold ? 1 : 0;
    if (on == mDigitalOn)
    {
        return;
    }
    mDigitalOn = on;
    if (on != 0 && mBlendData->mOneShot != 0)
    {
        mTrack->fReset();
    }
    // The weight itself moves in fTick.
    mTransitioning = 1;
}

void tBlendSlot::fTick(f32 dt)
{
    if (!fIsDigital() || mTransitioning == 0)
    {
        return;
    }
    // A reference holds the slot up even while its input is off. Either way the weight starts from
    // where it stands, so a change of direction halfway makes no jump.
    if (mDigitalOn != 0 || mReferenced != 0)
    {
        const f32 time = fBlendInTime();
        // With a time of 0.2 and ticks of 0.05 the weight grows by 0.25 each, full after four. A
        // time of 0 switches at once and avoids the division.
        mWeight = time == 0.0f ? 1.0f : mWeight + dt / time;
        if (mWeight >= 1.0f)
        {
            mWeight = 1.0f;
            mTransitioning = 0;
        }
    }
    else
    {
        const f32 time = fBlendOutTime();
        mWeight = time == 0.0f ? 0.0f : mWeight - dt / time;
        if (mWeight <= 0.0f)
        {
            mWeight = 0.0f;
            mTransitioning = 0;
        }
    }
    fApply();
}

void tBlendSlot::fApply()
{
    if (mBlendData == nullptr)
    {
        return;
    }
    // Maps the stretch from mACurve to mBCurve onto 0 to 1: with 0.2 and 0.6, a weight of 0.3
    // gives 0.25, so the children get 0.75 and 0.25. A start above the end reverses the direction.
    // Equal ends make a step, as the division gives an infinity on either side.
    f32 x = (mWeight - mBlendData->mACurve) / (mBlendData->mBCurve - mBlendData->mACurve);
    // Written so that a NaN becomes 1.
    x = x < 1.0f ? x : 1.0f;
    // Has to follow the upper clamp: taken first, it would turn a NaN into 0.
    x = x > 0.0f ? x : 0.0f;
    tAnimTrackList& children = mTrack->fChildren();
    const bool oneShot = mInput != nullptr && mInput->fOneShot();
    const f32 weights[2] = {1.0f - x, x};
    u32* const active[2] = {&mChild0Active, &mChild1Active};
    // A node with fewer than two children drives those it has.
    for (u32 i = 0; i < 2 && i < children.fCount(); ++i)
    {
        const u32 now = weights[i] > 0.0f ? 1 : 0;
        if (now != *active[i])
        {
            *active[i] = now;
            // Restarts a child only as its weight leaves 0; doing so on each call would hold it at
            // its first frame while the weight moves.
            if (now != 0 && oneShot)
            {
                children[i]->fReset();
            }
        }
        children[i]->fSetBlendScale(weights[i]);
    }
}

void tBlendSlot::fSetReferenced(u32 count)
{
    if (count == mReferenced)
    {
        return;
    }
    // Only marks the change; fTick finds the direction from both the count and the input. A count
    // that falls to 0 while the input is on therefore leaves the weight high.
    mTransitioning = 1;
    if (count != 0 && mBlendData != nullptr && mBlendData->mOneShot != 0)
    {
        mTrack->fReset();
    }
    mReferenced = static_cast<u8>(count);
}

void tBlendSlot::fSetChildTimeScale(f32 scale)
{
    // Reaches the same two children that fApply weights, or fewer if the node has fewer.
    tAnimTrackList& children = mTrack->fChildren();
    for (u32 i = 0; i < 2 && i < children.fCount(); ++i)
    {
        children[i]->fSetTimeScale(scale);
    }
}

void tBlendSlot::fRestart()
{
    mTrack->fReset();
}

void tBlendSlot::fReportOneShotEnd(tBlendSlot* start)
{
    // Climbs to the root because a leaf is one-shot as soon as a node above it is, so the input
    // concerned may sit several levels up. A null start reports nothing.
    for (tBlendSlot* slot = start; slot != nullptr; slot = slot->mParent)
    {
        if (slot->mInput != nullptr)
        {
            slot->mInput->fNotifyIfOneShot();
        }
    }
}

// ---- Anim slots ----

tAnimSlot::tAnimSlot(tMotionMapTree& tree, const tAniMapFile::tMapping* mapping,
                     const tMotionMapFile::tAnimTrackData* data, tBlendTrack& parentTrack,
                     tBlendSlot* parentSlot, bool oneShot, u32 childIndex) noexcept
    : mTree(tree), mMapping(mapping), mAnimData(data), mParentTrack(parentTrack), mParentSlot(parentSlot),
      mOneShot(oneShot ? 1 : 0), mChildIndex(childIndex)
{
}

void tAnimSlot::fReselect()
{
    // The 0 means not forced: a new track blends in over the parent slot's time.
    fEvaluate(tSelectParams{0, mTree.fRandomGroups()});
}

void tAnimSlot::fEvaluate(const tSelectParams& params)
{
    // Handed on to the new track, because the parent slot sets its children's scales only when its
    // own weight is applied, which may be much later.
    const f32 blendScale = mTrack ? mTrack->fBlendScale() : 1.0f;
    if (mMapping != nullptr)
    {
        tGrowableArray<const tAniMapFile::tAnimRef*> found;
        fSelectAnims(mMapping->mRoot.get(), mTree, nullptr, found);
        // An unchanged selection leaves the running track alone, so a context change that does not
        // matter here does not restart the animation.
        if (!fSameSelection(found, mSelection))
        {
            mSelection = found;
            mTrack = nullptr;
            if (found.fCount() != 0)
            {
                const tAnimTrackPtr track = fMakeTrack(params);
                if (track)
                {
                    track->fSetBlendScale(blendScale);
                    fPlace(track);
                }
            }
        }
    }
    // Reached without a mapping, without candidates, or when none of them is loaded. The
    // placeholder then counts as the track, so it is not replaced until the selection changes.
    if (!mTrack)
    {
        fPlace(fEmptyTrack(blendScale));
    }
}

tAnimTrackPtr tAnimSlot::fMakeTrack(const tSelectParams& params)
{
    std::vector<tRandomChoiceTrack::tChoice> choices;
    for (const tAniMapFile::tAnimRef* ref : mSelection)
    {
        const lip::tAnimPackFile* pack = fLoadedAnimPackFile(mTree.fAniMap().fPackResource(*ref));
        const lip::tKeyFrameAnimation* animation =
            pack != nullptr ? pack->fFind(fNameId(ref->mAnimName)) : nullptr;
        // A pack that is not loaded or lacks the name drops this candidate; the others still get
        // their chance.
        if (animation == nullptr)
        {
            continue;
        }
        tKeyFrameTrackDesc desc(animation);
        if (mOneShot != 0)
        {
            // The one-shot stops at its last frame, and with a blend-out of 0 it does not fade by
            // itself.
            desc.mFlags = ANIM_TRACK_CLAMP_TIME;
            desc.mBlendOutStart = mParentSlot != nullptr ? mParentSlot->fBlendOutStart() : cDefaultBlendTime;
            desc.mBlendOut = 0.0f;
        }
        // A forced evaluation shows its animation in full at once, so a new tree does not fade in
        // from nothing.
        desc.mBlendIn = params.mForced != 0      ? 0.0f
                        : mParentSlot != nullptr ? mParentSlot->fBlendInTime()
                                                 : cDefaultBlendTime;
        tAnimTrackPtr track(new tKeyFrameTrack(desc));
        track->fSetTimeScale(fRandomTimeScale(*mAnimData) * ref->mTimeScale);
        // Counts the candidates, not the loaded ones: if one of two is not loaded, the other still
        // goes into a random choice.
        if (mSelection.fCount() == 1)
        {
            return track;
        }
        choices.push_back({ref->mSelectionWeight, track});
    }
    if (choices.empty())
    {
        return {};
    }
    // Drawn from the skeleton's own generator, and only here, so a single candidate does not
    // advance it.
    const u32 seed = tRandom::fSeedFromDraw(mTree.fSkeleton().fRandomSeed().fFloatZeroToOne());
    // Leaves with the same group index share one counter in the tree's array, which must therefore
    // keep its place while the tracks live.
    u32* counter = params.mRandomGroupArray != nullptr && mAnimData->fInRandomGroup()
                       ? &params.mRandomGroupArray[mAnimData->mRandomGroupIndex]
                       : nullptr;
    return tAnimTrackPtr(new tRandomChoiceTrack(std::move(choices), tAnimTrackDesc(), mParentSlot, seed,
                                                counter, mAnimData->mRandomGroupStart != 0));
}

void tAnimSlot::fPlace(const tAnimTrackPtr& track)
{
    mTrack = track;
    // The index was fixed in fBuild, so children may be replaced but not inserted or removed
    // before it.
    mParentTrack.fChildren()[mChildIndex] = track;
    // Writing into the child list bypasses fPushTrack, so the track is told here; a key-frame
    // track settles its skeleton map in this call.
    track->fOnPushed(mTree.fSkeleton());
}

void tAnimSlot::fCheckOneShotEnd()
{
    if (mOneShot != 0 && mTrack && mTrack->fReachedEnd() && !mTrack->fEndReported())
    {
        tBlendSlot::fReportOneShotEnd(mParentSlot);
        // Kept on the track and not on the slot, so one track reports its end once and a newly
        // selected one can report its own.
        mTrack->fSetEndReported();
    }
}

// ---- The tree ----

tMotionMapTree::tMotionMapTree(const tMotionMapFile& motionMap, const tAniMapFile& aniMap,
                               tAnimatedSkeleton& skeleton)
    : mAniMap(aniMap), mSkeleton(&skeleton)
{
    // Contexts, inputs and child slots keep the addresses of these elements. Reserving the file's
    // counts up front keeps the arrays from moving while fBuild fills them.
    mAnimSlots.fReserve(motionMap.mNumAnimTracks);
    mBlendSlots.fReserve(motionMap.mNumStackTracks + motionMap.mNumBlendTracks);
    mRandomGroups.fSetCount(motionMap.mNumRandomGroups, 0u);
    // Added in file order, since mappings refer to contexts by index, and before fBuild, which
    // registers the leaves with them.
    for (const tAniMapFile::tContextRef& context : aniMap.mContexts)
    {
        fAddContext(context.mEnumTypeValue);
    }
    skeleton.fClearTracks();
    fBuild(motionMap.mRoot.get(), skeleton.fRootTrack(), true, nullptr, false);
    fInitialise();
}

tMotionMapTree::~tMotionMapTree() = default;

void tMotionMapTree::fHoldResources(const tResourcePtr& motionMap, const tResourcePtr& aniMap)
{
    // The slots point into both files, and the constructor gets them as bare references; holding
    // the resources keeps the data loaded as long as the tree.
    mMotionMapResource = motionMap;
    mAniMapResource = aniMap;
}

tRefCounterPtr<tMotionMapInstance> fBuildMotionMap(const tResourcePtr& motionMap, const tResourcePtr& aniMap,
                                                   tSceneSkeleton& skeleton)
{
    const lip::tMotionMapFile* motionMapFile = fLoadedMotionMapFile(motionMap.fGetRawPtr());
    const lip::tAniMapFile* aniMapFile = fLoadedAniMapFile(aniMap.fGetRawPtr());
    // Gives a null instance when either file is not loaded, before the skeleton's tracks are
    // touched.
    if (motionMapFile == nullptr || aniMapFile == nullptr)
    {
        return {};
    }
    // The animation system makes every skeleton the scene holds.
    tRefCounterPtr<tMotionMapTree> tree(
        new tMotionMapTree(*motionMapFile, *aniMapFile, static_cast<tAnimatedSkeleton&>(skeleton)));
    tree->fHoldResources(motionMap, aniMap);
    return tRefCounterPtr<tMotionMapInstance>(tree.fGetRawPtr());
}

tRefCounterPtr<tMotionMapInstance> fBuildMotionMapAt(const std::string& motionMapPath,
                                                     const std::string& aniMapPath, tSceneSkeleton& skeleton)
{
    tResourceDepot* depot = fSceneDepot();
    if (depot == nullptr)
    {
        return {};
    }
    // Queried, not loaded: the files come with the object's resources.
    return fBuildMotionMap(depot->fQuery(fResourceIdFromPath(tFilePathPtr(motionMapPath))),
                           depot->fQuery(fResourceIdFromPath(tFilePathPtr(aniMapPath))), skeleton);
}

void tMotionMapTree::fBuild(const tMotionMapFile::tTrack* node, tBlendTrack& parent, bool atRoot,
                            tBlendSlot* parentSlot, bool oneShot)
{
    // The top node goes through the skeleton's push; the ones below are simply appended to their
    // parent.
    const auto attach = [&](tAnimTrack* track)
    {
        if (atRoot)
        {
            mSkeleton->fPushTrack(track);
        }
        else
        {
            parent.fChildren().fPushBack(tAnimTrackPtr(track));
        }
    };
    if (node == nullptr)
    {
        // A missing node still takes up its place among the children.
        attach(fEmptyTrack(1.0f).fGetRawPtr());
        return;
    }
    if (node->fIsLeaf())
    {
        const tAniMapFile::tMapping* mapping = mAniMap.fFindMapping(fNameId(node->mAnim.get()->mName));
        // The child count is read before the place is added, so it is the index of this leaf.
        tAnimSlot* slot = mAnimSlots.fEmplaceBack(*this, mapping, node->mAnim.get(), parent, parentSlot,
                                                  oneShot, parent.fChildren().fCount());
        // The leaf's place; its track is put there when it is first selected.
        parent.fChildren().fPushBack(tAnimTrackPtr());
        if (mapping != nullptr)
        {
            for (const u32 context : mapping->mContextsIndexed)
            {
                fContext(context).fAddSlot(slot);
            }
        }
        return;
    }
    tAnimTrackList children;
    children.fReserve(node->mChildren.fCount());
    tRefCounterPtr<tBlendTrack> track(new tBlendTrack(children, fInnerDesc()));
    attach(track.fGetRawPtr());
    // Without blend data the slot ignores its input and leaves its children's weights alone, but
    // it still links the leaves to the nodes above.
    const tMotionMapFile::tBlendTrackData* data = node->fIsBlend() ? node->mBlend.get() : nullptr;
    tBlendInput* input = nullptr;
    if (data != nullptr)
    {
        const tStringPtr name = tStringPtr::fShareId(fNameId(data->mName));
        // Nodes with the same name share one input; the first one built decides whether it is
        // one-shot and digital.
        input = fFindBlendInput(name);
        if (input == nullptr)
        {
            input = &fAddBlendInput(name, data->mOneShot != 0, data->mDigital != 0);
        }
        track->fSetTimeScale(data->mTimeScale);
        // Passed down, so a single one-shot node makes all leaves below it one-shot.
        oneShot = oneShot || data->mOneShot != 0;
    }
    tBlendSlot* slot = mBlendSlots.fEmplaceBack(track.fGetRawPtr(), data, input, parentSlot);
    if (input != nullptr)
    {
        input->fAddSlot(slot);
    }
    // Children are added last first. With two of them, the file's second becomes child 0 with
    // weight 1 - x, and its first becomes child 1 with weight x.
    for (u32 i = node->mChildren.fCount(); i-- > 0;)
    {
        fBuild(node->mChildren[i].get(), *track, false, slot, oneShot);
    }
}

void tMotionMapTree::fInitialise()
{
    for (u32& group : mRandomGroups)
    {
        group = 0;
    }
    for (tAnimSlot& slot : mAnimSlots)
    {
        slot.fEvaluate(tSelectParams{1, fRandomGroups()});
    }
    for (u32 i = 0; i < fBlendInputCount(); ++i)
    {
        // Setting each input to its present value sends it through the slots. This has to follow
        // the selection above: the leaves' places are null until then, and fApply writes to the
        // children.
        fBlendInput(i).fSetValue(fBlendInput(i).fValue());
    }
}

void tMotionMapTree::fTick(f32 dt)
{
    tMotionMapInstance::fTick(dt);
    for (tAnimSlot& slot : mAnimSlots)
    {
        slot.fCheckOneShotEnd();
    }
}
} // namespace Ekr::Anim
