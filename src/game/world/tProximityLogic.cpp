/*
 * Polls a proximity query over the entity's shape and hands what changed to two script functions.
 * Spawning gives the query its shape and joins the think list; each think step while enabled
 * updates the query and then reports from what it holds. The query's refresh callback only
 * advances a counter, and comparing that with the last refresh reported keeps one refresh from
 * being reported twice. Disabling sends an emptied query through the same report.
 */
#include "game/world/tProximityLogic.hpp"

#include "engine/scene/world/tEntityQueryFilter.hpp"
#include "engine/scene/shapes/tShapeEntity.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptFunction.hpp"
#include "engine/script/tScriptVm.hpp"

#include <algorithm>
#include <vector>

namespace Gav
{
const Ekr::tLogicClassToken tProximityLogic::cClassToken{"tProximityLogic"};

namespace
{
// A script function held as an object, called with the root table as "this"; anything but a
// function (script null included) is skipped.
template <typename tArg>
void fCallScript(const Ekr::tScriptObject& function, tArg* argument)
{
    const SQObjectType type = function.fGetObjectCopy()._type;
    if ((type != OT_CLOSURE && type != OT_NATIVECLOSURE) || !function.fIsLive())
    {
        return;
    }
    HSQUIRRELVM vm = function.fVm();
    // The root table is pushed only to take a handle to it and popped before the call, which
    // leaves the stack as it was.
    sq_pushroottable(vm);
    HSQOBJECT root;
    sq_getstackobj(vm, -1, &root);
    const Ekr::tScriptFunction callback(vm, root, function.fGetObject());
    sq_pop(vm, 1);
    callback.fCall(argument);
}
} // namespace

tProximityLogic::tProximityLogic() : mProximity(new Ekr::tProximity())
{
    // The lambda captures nothing and gets the logic back through the user pointer. It only
    // counts, so no script runs in the middle of a refresh.
    mProximity->fSetRefreshCallback(
        [](void* self, Ekr::tEntity*, Ekr::tProximity&, const Ekr::tProximity::tEntitySet&)
        { ++static_cast<tProximityLogic*>(self)->mRefreshes; },
        this);
}

tProximityLogic::~tProximityLogic() = default;

void tProximityLogic::fOnSpawn()
{
    // Joins the think list before the shape is looked for, so a logic without a shape thinks too;
    // its query is then not updated.
    fOnPause(0);
    Ekr::tEntity* owner = fOwnerEntity();
    Ekr::tShapeEntity* shape = owner != nullptr ? Ekr::fLogicCast<Ekr::tShapeEntity>(owner) : nullptr;
    if (shape == nullptr)
    {
        return;
    }
    // Rays pass through a trigger volume.
    shape->fSetTriggerVolume(true);
    shape->fAddProximityShape(*mProximity, owner->fWorldToObject());
    // The collision sets; none chosen means every set.
    mProximity->mSpatialSetIndices.clear();
    for (Ekr::u32 which = 0; which < 2; ++which)
    {
        const Ekr::s32 set = Ekr::tEntityQueryFilter::fRaySet(which);
        // A negative set is one not chosen: 3 and -1 give the list {3}, while -1 and -1 leave it
        // empty.
        if (set >= 0)
        {
            mProximity->mSpatialSetIndices.push_back(static_cast<Ekr::u32>(set));
        }
    }
    mProximity->mTrackNewEnts = true;
    // The query starts only once its shape and sets are in place.
    mProximity->fPause(false);
}

void tProximityLogic::fOnDelete()
{
    mProximity->fClear();
    mCountCallback = Ekr::tScriptObject();
    mNewEntityCallback = Ekr::tScriptObject();
    Ekr::tLogic::fOnDelete();
}

void tProximityLogic::fOnPause(Ekr::u32 pauseMask)
{
    // Any bit in the mask pauses; the bits are not told apart.
    fRunListInsertOrRemove(Ekr::cRunListThinkST, pauseMask != 0);
}

void tProximityLogic::fThinkST(Ekr::f32 dt)
{
    if (mEnabled == 0)
    {
        return;
    }
    if (mProximity->fShapes().fCount() != 0)
    {
        mProximity->fUpdate(dt, fOwnerEntity(), nullptr);
    }
    fReport();
}

void tProximityLogic::fReport()
{
    // Pruned before counting, so whatever this takes out shows in the count reported now.
    mProximity->fPrune();
    const Ekr::u32 count = mProximity->fEntityCount();
    // Only the number is compared: if one entity leaves and another enters between two reports, 2
    // stays 2 and this callback is not called, though the new entity is still reported below.
    if (count != mLastCount)
    {
        fCallScript(mCountCallback, this);
        mLastCount = count;
    }
    // The newly entered entities of a refresh are reported once, however many frames pass
    // until the next one.
    if (mReportedRefresh == mRefreshes)
    {
        return;
    }
    // Marked before the callbacks run, so a report started from inside one does not go over the
    // same entities again.
    mReportedRefresh = mRefreshes;
    // In logic-id (spawn) order: the set is ordered by address, which differs between runs.
    std::vector<Ekr::tEntityWeakPtr> entered;
    // Copied out as weak pointers first, because a callback may change the query or delete
    // entities while the list is being walked.
    for (const auto& entry : mProximity->fNewEntities().fMap())
    {
        if (Ekr::tEntity* entity = entry.second.fGetEntity())
        {
            entered.emplace_back(entity);
        }
    }
    // The entities were live when copied and no script runs before the sort ends, so the
    // comparison needs no null test.
    std::sort(entered.begin(), entered.end(),
              [](const Ekr::tEntityWeakPtr& a, const Ekr::tEntityWeakPtr& b)
              { return a.fGetEntity()->fLogicId() < b.fGetEntity()->fLogicId(); });
    for (const Ekr::tEntityWeakPtr& weak : entered)
    {
        // A callback may have deleted a later one.
        if (Ekr::tEntity* entity = weak.fGetEntity())
        {
            fCallScript(mNewEntityCallback, entity);
        }
    }
}

// Only the change from enabled to disabled reports: with 2 entities inside, the cleared query
// counts 0 against a last count of 2, which gives one count call. Enabling reports nothing by
// itself; the next think step does.
void tProximityLogic::fSetEnabled(bool enabled)
{
    if (!enabled && mEnabled != 0)
    {
        mProximity->fClear();
        // Marks the latest refresh as handled, so the report below can reach only the count
        // callback.
        mReportedRefresh = mRefreshes;
        fReport();
    }
    mEnabled = enabled ? 1 : 0;
}

namespace
{
Ekr::tProximity* fScriptProximity(tProximityLogic& logic)
{
    return &logic.fProximity();
}
Ekr::tScriptObject fScriptCountCallback(tProximityLogic& logic)
{
    return logic.mCountCallback;
}
void fScriptSetCountCallback(tProximityLogic& logic, const Ekr::tScriptObject& function)
{
    // Takes any script object; one that is not a function is skipped when its call comes up.
    logic.mCountCallback = function;
}
Ekr::tScriptObject fScriptNewEntCallback(tProximityLogic& logic)
{
    return logic.mNewEntityCallback;
}
void fScriptSetNewEntCallback(tProximityLogic& logic, const Ekr::tScriptObject& function)
{
    logic.mNewEntityCallback = function;
}
bool fScriptEnabled(tProximityLogic& logic)
{
    return logic.fEnabled();
}
void fScriptSetEnabled(tProximityLogic& logic, bool enabled)
{
    // Goes through the method, not the field, so that disabling from script also empties the query
    // and reports.
    logic.fSetEnabled(enabled);
}
} // namespace

void tProximityLogic::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fRootTable().fBind(
        "ProximityLogic",
        Ekr::tScriptDerivedClass<tProximityLogic, Ekr::tLogic, Ekr::tScriptCountedAlloc<tProximityLogic>>(vm.fVm())
            .fProp("Proximity", &fScriptProximity)
            .fProp("EntityCountChangedCallback", &fScriptCountCallback, &fScriptSetCountCallback)
            .fProp("NewEntCallback", &fScriptNewEntCallback, &fScriptSetNewEntCallback)
            .fProp("Enabled", &fScriptEnabled, &fScriptSetEnabled));
}
} // namespace Gav
