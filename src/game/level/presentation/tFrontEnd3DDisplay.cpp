/*
 * Fills three display cases from what the installed source answers and keeps visible the one that
 * mState names. Each build gathers entries in a local list and hands it to its case with a
 * selection; switching rebuilds the current case and then sets the visibility of all three. The
 * frame update sends the stick to the current case and ticks every case. Reward models do not pass
 * through the cases: they are spawned by the source and placed straight in the scene. The source
 * is fetched again in each method that needs it, so it has to be installed before the setup for
 * the cases to get items.
 */
#include "game/level/presentation/tFrontEnd3DDisplay.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/events/tLogicEvent.hpp"

#include <map>
#include <string>

namespace Gav
{
using namespace Ekr;

namespace
{
// These values are read at each placement, so a change shows with the next reward. Depth runs
// along the camera's z axis and the offset along its y axis, where a negative value lowers the
// model.
tDevVarFloat gBlindBoxCamDepth("Gameplay_BlindBoxReward_CamDepth", 6.0f);
tDevVarFloat gBlindBoxVerticalOffset("Gameplay_BlindBoxReward_VerticalOffset", -1.2f, -20.0f, 20.0f);
tDevVarFloat gHeroRewardCamDepth("Gameplay_HeroReward_CamDepth", 2.25f);
tDevVarFloat gHeroRewardVerticalOffset("Gameplay_HeroReward_VerticalOffset", -0.75f, -20.0f, 20.0f);

constexpr s32 cKindHero = tDisplayCaseItem::cKindHero;
constexpr s32 cKindBlindBox = tDisplayCaseItem::cKindBlindBox;
constexpr s32 cKindStoreHero = tDisplayCaseItem::cKindStoreHero;
// GAME_EVENT_REAPPLY_ONESHOT_MOTION_STATE: the purchase's motion on the model shown.
constexpr u32 cReapplyOneShotMotionEvent = 38;

// The default source: no player, no scene.
class tNoSource final : public tFrontEnd3DSource
{
public:
    // This answer alone stops the three case builds, the stick and the purchase. The reward paths
    // do not ask it; they end at the zero count and the missing hero scene below.
    bool fHasUser(s32) const override { return false; }
    void fHeroItems(s32, tGrowableArray<tHeroItem>&) const override {}
    void fHeroTableRows(tGrowableArray<tStringPtr>&) const override {}
    bool fCurrentHero(s32, tHeroItem&) const override { return false; }
    void fHeroSubItems(s32, const char*, tGrowableArray<tDisplayCaseItem>&) const override {}
    bool fHasStore(s32) const override { return false; }
    void fStoreOffers(s32, const char*, tGrowableArray<tOffer>&) const override {}
    tDataStoreObject fMakeStoreItem(s32, s32, const tOffer&) override { return {}; }
    bool fButtonHeld(s32, const char*, f32&) const override { return false; }
    u32 fBlindBoxRewardCount(s32) const override { return 0; }
    tFilePathPtr fBlindBoxRewardScene(s32, u32) const override { return {}; }
    bool fHeroRewardScene(s32, tFilePathPtr&) const override { return false; }
    tEntity* fSpawnReward(const tFilePathPtr&) override { return nullptr; }
    void fDisableIdle(tEntity&) override {}
    bool fNamedObject(const char*, Math::tMat3f&) const override { return false; }
    Math::tMat3f fCameraMatrix(s32) const override { return Math::tMat3f::cIdentity; }
    void fMoveTo(tEntity&, const Math::tMat3f&) override {}
    s32 fPurchase(s32, const tDisplayCaseItem&) override { return 0; }
};

// A reference is returned so that fInstall writes the same pointer fGet reads. As a local static
// it is ready at the first call, whatever the order in which files are initialised.
tFrontEnd3DSource*& fInstalled() noexcept
{
    static tFrontEnd3DSource* source = nullptr;
    return source;
}

// The case's slots stand around the anchor's "unitSpawnAnchor" and show the models to the
// game's default player; without either the case keeps only its items.
void fFill(tDisplayCase& shown, tEntity* anchor, const tGrowableArray<tDisplayCaseItem>& entries, s32 selection)
{
    shown.fSetItems(anchor, nullptr, entries.fBegin(), entries.fCount(), selection);
}
} // namespace

// There is always a source to call, so callers need no null check.
tFrontEnd3DSource& tFrontEnd3DSource::fGet() noexcept
{
    static tNoSource none;
    tFrontEnd3DSource* const installed = fInstalled();
    return installed != nullptr ? *installed : none;
}

// The pointer is only stored, not owned: whoever installs a source passes null before destroying
// it. Installing a second one replaces the first without remembering it.
void tFrontEnd3DSource::fInstall(tFrontEnd3DSource* source) noexcept
{
    fInstalled() = source;
}

// In the front end mState is left as it was, which is 7 on a new display. To show a case the
// caller sets the state and then calls fSwitchDisplay.
void tFrontEnd3DDisplay::fSetup(tEntity* anchor, s32 playerIndex, bool frontEnd)
{
    // The anchor and the player are stored first because the builds below read both from the
    // members.
    mOwner.fReset(anchor);
    mPlayerIndex = playerIndex;
    ++mRefreshes;
    if (!frontEnd)
    {
        mState = cStateInMatch;
        // State 7 has no case, so this call builds nothing and clears all three visibility flags.
        fSwitchDisplay(0);
        return;
    }
    fBuildHeroCase(-1);
    fBuildStuffCase(0);
    fBuildStoreCase(0);
}

// fSetState accepts any number, so a state without a case ends in the null answer and callers have
// to check for it.
tDisplayCase* tFrontEnd3DDisplay::fCurrentCase() noexcept
{
    switch (mState)
    {
        case cStateHeroSelect:
            return &mHeroCase;
        case cStateHeroStuff:
            return &mStuffCase;
        case cStateStore:
            return &mStoreCase;
        default:
            return nullptr;
    }
}

// What is kept is the index, not the item: if the source now lists other items, the same index may
// name a different one.
void tFrontEnd3DDisplay::fSwitchDisplay(s32 keepSelection)
{
    switch (mState)
    {
        case cStateHeroSelect:
            fBuildHeroCase(keepSelection != 0 ? mHeroCase.mCurrentIndex : -1);
            break;
        case cStateHeroStuff:
            fBuildStuffCase(keepSelection != 0 ? mStuffCase.mCurrentIndex : 0);
            break;
        case cStateStore:
            fBuildStoreCase(keepSelection != 0 ? mStoreCase.mCurrentIndex : 0);
            break;
        default:
            break;
    }
    const tDisplayCase* current = fCurrentCase();
    for (tDisplayCase* each : {&mHeroCase, &mStuffCase, &mStoreCase})
    {
        // This also runs when the build returned early, so a case that kept its old items is still
        // shown. Without a current case every comparison fails and all three are hidden.
        each->mVisible = each == current ? 1 : 0;
    }
}

// The state stays, so fCurrentCase still answers the hidden case and the next fSwitchDisplay shows
// it again.
void tFrontEnd3DDisplay::fHideAll() noexcept
{
    mHeroCase.mVisible = 0;
    mStuffCase.mVisible = 0;
    mStoreCase.mVisible = 0;
}

// The hero table gives the order and the player's items give the content. With rows A, B, C, D and
// items C, A, C the entries become A and the second C; rows without an item are skipped, and so
// are items whose hero is no row.
void tFrontEnd3DDisplay::fBuildHeroCase(s32 selection)
{
    tFrontEnd3DSource& source = tFrontEnd3DSource::fGet();
    if (!source.fHasUser(mPlayerIndex))
    {
        return;
    }
    // A later item of the same hero replaces the earlier one.
    tGrowableArray<tFrontEnd3DSource::tHeroItem> items;
    source.fHeroItems(mPlayerIndex, items);
    std::map<std::string, const tFrontEnd3DSource::tHeroItem*> byRow;
    for (const tFrontEnd3DSource::tHeroItem& item : items)
    {
        // The map points into items, so that list must not grow or shrink while the map is in use.
        byRow[std::string(item.mRowName.fView())] = &item;
    }
    tFrontEnd3DSource::tHeroItem current;
    const bool hasCurrent = source.fCurrentHero(mPlayerIndex, current);
    tGrowableArray<tStringPtr> rows;
    source.fHeroTableRows(rows);
    tGrowableArray<tDisplayCaseItem> entries;
    s32 chosen = 0;
    for (const tStringPtr& row : rows)
    {
        const auto found = byRow.find(std::string(row.fView()));
        if (found == byRow.end())
        {
            continue;
        }
        if (hasCurrent && row == current.mRowName)
        {
            // Taken before the push, the count is the index the entry is about to get. For entries
            // A, C and current hero C that is 1, although C is row 2 of the table. A current hero
            // without an item never gets here and leaves 0.
            chosen = static_cast<s32>(entries.fCount());
        }
        entries.fPushBack(tDisplayCaseItem{found->second->mItem, cKindHero, found->second->mModelPath});
    }
    fFill(mHeroCase, mOwner.fGetEntity(), entries, selection != -1 ? selection : chosen);
}

void tFrontEnd3DDisplay::fBuildStuffCase(s32 selection)
{
    tFrontEnd3DSource& source = tFrontEnd3DSource::fGet();
    tFrontEnd3DSource::tHeroItem hero;
    if (!source.fHasUser(mPlayerIndex) || !source.fCurrentHero(mPlayerIndex, hero))
    {
        return;
    }
    tGrowableArray<tDisplayCaseItem> entries;
    // The hero goes in first, which makes index 0 the default selection that fSetup and
    // fSwitchDisplay rely on.
    entries.fPushBack(tDisplayCaseItem{hero.mItem, cKindHero, hero.mModelPath});
    for (const char* list : {"vehicles", "turrets", "wave"})
    {
        // The source appends to the entries already gathered, so the order of the list names is
        // the order in the case.
        source.fHeroSubItems(mPlayerIndex, list, entries);
    }
    fFill(mStuffCase, mOwner.fGetEntity(), entries, selection);
}

void tFrontEnd3DDisplay::fBuildStoreCase(s32 selection)
{
    tFrontEnd3DSource& source = tFrontEnd3DSource::fGet();
    if (!source.fHasUser(mPlayerIndex) || !source.fHasStore(mPlayerIndex))
    {
        return;
    }
    tGrowableArray<tDisplayCaseItem> entries;
    tGrowableArray<tFrontEnd3DSource::tOffer> offers;
    source.fStoreOffers(mPlayerIndex, "boxes", offers);
    s32 number = 0;
    for (const tFrontEnd3DSource::tOffer& offer : offers)
    {
        // A box that is not available is passed over before it gets a number, so the numbers run
        // from 0 without gaps: of two boxes with only the second available, that one is number 0.
        if (offer.mAvailable)
        {
            entries.fPushBack(tDisplayCaseItem{source.fMakeStoreItem(cKindBlindBox, number, offer), cKindBlindBox,
                                               offer.mModelPath});
            ++number;
        }
    }
    // Only blind boxes are numbered: every store hero carries 0.
    offers.fSetCount(0);
    // The same list is used again and the source appends to it; had it not been emptied, the boxes
    // would return here as heroes.
    source.fStoreOffers(mPlayerIndex, "heroes", offers);
    // Availability is not looked at for heroes, so every hero offer gets an entry.
    for (const tFrontEnd3DSource::tOffer& offer : offers)
    {
        entries.fPushBack(
            tDisplayCaseItem{source.fMakeStoreItem(cKindStoreHero, 0, offer), cKindStoreHero, offer.mModelPath});
    }
    fFill(mStoreCase, mOwner.fGetEntity(), entries, selection);
}

void tFrontEnd3DDisplay::fUpdate(f32 frameTime)
{
    mTime += frameTime;
    tFrontEnd3DSource& source = tFrontEnd3DSource::fGet();
    f32 magnitude = 0.0f;
    if (source.fHasUser(mPlayerIndex))
    {
        // Right is asked first and left only when right is not held, so one frame never turns both
        // ways.
        if (source.fButtonHeld(mPlayerIndex, "RSTICKRIGHT", magnitude))
        {
            fTurnRight(magnitude);
        }
        else if (source.fButtonHeld(mPlayerIndex, "RSTICKLEFT", magnitude))
        {
            fTurnLeft(magnitude);
        }
    }
    for (tDisplayCase* each : {&mHeroCase, &mStuffCase, &mStoreCase})
    {
        // Hidden cases tick too, so their models can load before they are shown.
        each->fTick(frameTime);
    }
}

// The amount is a magnitude; the direction goes to fSpin as the flag and into mTurn as the sign,
// so 0.75 to the left is stored as -0.75. Without a current case mTurn keeps its last value.
void tFrontEnd3DDisplay::fTurnRight(f32 amount) noexcept
{
    if (tDisplayCase* const current = fCurrentCase())
    {
        mTurn = amount;
        current->fSpin(amount, true);
    }
}

void tFrontEnd3DDisplay::fTurnLeft(f32 amount) noexcept
{
    if (tDisplayCase* const current = fCurrentCase())
    {
        mTurn = -amount;
        current->fSpin(amount, false);
    }
}

void tFrontEnd3DDisplay::fRespawnDisplays(bool frontEnd)
{
    if (!frontEnd)
    {
        return;
    }
    const s32 state = mState;
    fSetup(mOwner.fGetEntity(), mPlayerIndex, frontEnd);
    mState = state;
    // The setup has rebuilt the cases without showing one; this makes the case of the state
    // visible. Passing 0 drops the old selection, so heroes return to the current hero and the
    // other cases to their first entry.
    fSwitchDisplay(0);
}

bool tFrontEnd3DDisplay::fStepNext() noexcept
{
    tDisplayCase* current = fCurrentCase();
    return current != nullptr && current->fNext();
}

bool tFrontEnd3DDisplay::fStepPrevious() noexcept
{
    tDisplayCase* current = fCurrentCase();
    return current != nullptr && current->fPrevious();
}

void tFrontEnd3DDisplay::fShowBlindBoxReward(s32 index)
{
    // Hiding comes before the checks, so the cases vanish even when the index is refused.
    fHideAll();
    tFrontEnd3DSource& source = tFrontEnd3DSource::fGet();
    // Negative values are refused before the cast, which would turn -1 into a huge unsigned
    // number. With a count of 1 only index 0 passes.
    if (mPlayerIndex < 0 || index < 0 || static_cast<u32>(index) >= source.fBlindBoxRewardCount(mPlayerIndex))
    {
        return;
    }
    tEntity* const model = source.fSpawnReward(source.fBlindBoxRewardScene(mPlayerIndex, static_cast<u32>(index)));
    if (model == nullptr)
    {
        return;
    }
    source.fDisableIdle(*model);
    fPlaceFacingCamera(*model, "blindBoxSpawnPt", gBlindBoxCamDepth.fValue(), gBlindBoxVerticalOffset.fValue());
}

void tFrontEnd3DDisplay::fActivateHeroPurchase()
{
    tFrontEnd3DSource& source = tFrontEnd3DSource::fGet();
    if (mState < cStateInMatch)
    {
        const tDisplayCase* const current = fCurrentCase();
        // The model is null when the state has no case or the middle slot holds no entity, for
        // instance while its model is still loading; then nothing is replayed.
        tEntity* const model =
            current != nullptr ? current->fSlot(tDisplayCase::cMiddleSlot).mEntity.fGetRawPtr() : nullptr;
        if (model != nullptr)
        {
            model->fHandleLogicEvent(tLogicEvent(cReapplyOneShotMotionEvent));
        }
        return;
    }
    tFilePathPtr scene;
    if (mPlayerIndex < 0 || !source.fHeroRewardScene(mPlayerIndex, scene))
    {
        return;
    }
    if (tEntity* const model = source.fSpawnReward(scene))
    {
        // The empty name skips the search for a named object, so this model is placed by the
        // camera every time.
        fPlaceFacingCamera(*model, "", gHeroRewardCamDepth.fValue(), gHeroRewardVerticalOffset.fValue());
    }
}

// The item comes from the case of the state whether or not that case is visible. The source's
// answer is passed on unchanged.
s32 tFrontEnd3DDisplay::fPurchaseCurrentItem()
{
    const tDisplayCaseItem* const item = fCurrentItem();
    tFrontEnd3DSource& source = tFrontEnd3DSource::fGet();
    if (item == nullptr || !source.fHasUser(mPlayerIndex))
    {
        return 0;
    }
    return source.fPurchase(mPlayerIndex, *item);
}

void tFrontEnd3DDisplay::fPlaceFacingCamera(tEntity& model, const char* name, f32 depth, f32 height)
{
    tFrontEnd3DSource& source = tFrontEnd3DSource::fGet();
    Math::tMat3f placed;
    // Null and the empty string both mean no name. When the object is found its matrix is used as
    // it is, and depth and height play no part; a name the level lacks falls through to the
    // camera.
    if (name != nullptr && *name != '\0' && source.fNamedObject(name, placed))
    {
        source.fMoveTo(model, placed);
        return;
    }
    source.fMoveTo(model, fFacingCamera(source.fCameraMatrix(mPlayerIndex), depth, height));
}

// Both offsets follow the camera's own axes, so they tilt with it. An unrotated camera at (1, 2,
// 3) with depth 6 and height -1.2 gives (1, 0.8, 9).
Math::tMat3f tFrontEnd3DDisplay::fFacingCamera(const Math::tMat3f& camera, f32 depth, f32 height) noexcept
{
    Math::tMat3f placed = camera;
    placed.fSetTranslation(camera.fTranslation() + camera.fZAxis() * depth + camera.fYAxis() * height);
    // Turning x and z round while y stays is a half turn about the up axis. Negating z alone would
    // mirror the model.
    placed.fSetXAxis(-camera.fXAxis());
    placed.fSetZAxis(-camera.fZAxis());
    return placed;
}
} // namespace Gav
