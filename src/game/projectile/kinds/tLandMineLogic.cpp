/*
 * Lets a fired shell settle on the ground, arm and wait, and limits how many such mines one owner
 * can have. fOnSpawn enters the mine in its owner's group in a process-wide table, where a full
 * group puts its oldest mine on a short fuse. Arming follows a ground hit, a forced shot or that
 * limit. A fuse that runs out on a co-render worker and a blast that reaches the mine both only
 * set the detonate bit, which fActST later turns into a hit.
 */
#include "game/projectile/kinds/tLandMineLogic.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/proximity/tProximity.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "game/unit/damage/tExplosionServices.hpp"
#include "game/unit/tUnitLogic.hpp"

#include <array>
#include <vector>

namespace Gav
{
using namespace Ekr;

namespace
{
tDevVarFloat gAtCapacityFuse("Gameplay_LandMine_AtCapacityDetonateTime", 1.0f);
tDevVarFloat gProximityRefresh("Gameplay_LandMine_ProximityRefresh", 1.0f);
constexpr u32 cTagGround = 0x1;

// An owner's live mines. The owner and the mines are held weakly: a group whose owner is gone
// is dropped before any look-up, so a new entity at the old address never finds it.
struct tMineGroup
{
    tEntityWeakPtr mOwner;
    std::array<tEntityWeakPtr, tLandMineLogic::cMaxMinesPerOwner> mMines;
    u32 mCount = 0;
};

// The process-wide table of groups, one per owner.
using tLandMineGroups = std::vector<tMineGroup>;

// Spawns run on the main thread, and so do all group changes.
tLandMineGroups& fGroups()
{
    // The table is never deleted, so it can still be used while other static objects are destroyed
    // at exit.
    static tLandMineGroups* groups = new tLandMineGroups();
    return *groups;
}

// Explosions detonate the mines they reach.
class tMineDetonator final : public tExplosionServices
{
public:
    bool fDetonateMine(tLogic& logic) override
    {
        if (tLandMineLogic* mine = fLogicCast<tLandMineLogic>(&logic))
        {
            mine->fDetonate();
            return true;
        }
        return false;
    }
};
} // namespace

const tLogicClassToken tLandMineLogic::cClassToken{"tLandMineLogic"};

tLandMineLogic::tLandMineLogic()
{
    // Being a function-local static, the detonator outlives the mine that installs it.
    static tMineDetonator sDetonator;
    tExplosionServices::fInstallIfNone(sDetonator);
}

bool tLandMineLogic::fDetectsUnitType(s32 unitType) const noexcept
{
    // The range test comes first because a shift by a negative or too large count is undefined.
    // With the default mask 0x403E, type 3 tests bit 0x8 and is detected, while type 0 tests bit
    // 0x1 and is not.
    return unitType >= 0 && unitType <= 14 && (mDetectedUnitTypes & (1u << unitType)) != 0;
}

void tLandMineLogic::fSetDetectsUnitType(s32 unitType, bool detects) noexcept
{
    if (unitType < 0 || unitType > 14)
    {
        return;
    }
    if (detects)
    {
        mDetectedUnitTypes |= 1u << unitType;
    }
    else
    {
        mDetectedUnitTypes &= ~(1u << unitType);
    }
}

bool tLandMineLogic::fProximityAccepts(const tUnitLogic& unit) const
{
    return fDetectsUnitType(unit.fUnitType());
}

u32 tLandMineLogic::fGroupMineCount(const tEntity* owner)
{
    for (const tMineGroup& group : fGroups())
    {
        // A null owner must not match, since a group whose owner is gone reads null as well.
        if (owner != nullptr && group.mOwner.fGet() == owner)
        {
            u32 live = 0;
            for (u32 i = 0; i < group.mCount; ++i)
            {
                live += group.mMines[i].fIsNull() ? 0 : 1;
            }
            return live;
        }
    }
    return 0;
}

// Groups whose owner is gone still count here until a later join sweeps them out.
u32 tLandMineLogic::fGroupCount()
{
    return static_cast<u32>(fGroups().size());
}

void tLandMineLogic::fJoinOwnerGroup()
{
    tEntity* owner = mShotData.fOwnerEntity();
    if (owner == nullptr || fOwnerEntity() == nullptr)
    {
        return;
    }
    tLandMineGroups& groups = fGroups();
    std::erase_if(groups, [](const tMineGroup& group) { return group.mOwner.fIsNull(); });
    tMineGroup* group = nullptr;
    for (tMineGroup& candidate : groups)
    {
        if (candidate.mOwner.fGet() == owner)
        {
            group = &candidate;
        }
    }
    if (group == nullptr)
    {
        // Growing the vector may move its groups, so the pointer is taken from the new element and
        // nothing is added after it.
        group = &groups.emplace_back();
        group->mOwner.fReset(owner);
    }
    // Takes entry i out; the later ones move down.
    const auto fRemove = [group](u32 i)
    {
        // With mines A, B, C and i = 0 the slots become B, C, C; the count drops to 2 and the
        // spare C is detached, so the order stays oldest first.
        for (u32 j = i; j + 1 < group->mCount; ++j)
        {
            group->mMines[j] = group->mMines[j + 1];
        }
        --group->mCount;
        group->mMines[group->mCount].fDetach();
    };
    // Mines gone leave their places, from the last to the first.
    for (u32 i = group->mCount; i-- > 0;)
    {
        // Going backwards, a removal shifts only entries that were already checked.
        if (group->mMines[i].fIsNull())
        {
            fRemove(i);
        }
    }
    if (group->mCount == cMaxMinesPerOwner)
    {
        tLandMineLogic* oldest = static_cast<tLandMineLogic*>(group->mMines[0].fGet());
        fRemove(0);
        const f32 fuse = gAtCapacityFuse.mValue;
        // The limit may shorten a fuse but never lengthen it: with the default of 1, a timed mine
        // with 0.4 left keeps 0.4, while a proximity mine becomes a timed one with 1.
        if (!(oldest->mMineType == cMineTypeTimed && oldest->mMineValue <= fuse))
        {
            oldest->mMineType = cMineTypeTimed;
            oldest->mMineValue = fuse;
        }
        oldest->fArm();
    }
    group->mMines[group->mCount++].fReset(this);
}

void tLandMineLogic::fOnSpawn()
{
    fJoinOwnerGroup();
    tProjectileLogic::fOnSpawn();
    if (mForceFired)
    {
        fArm();
    }
}

void tLandMineLogic::fArm()
{
    if (fIsArmed())
    {
        return;
    }
    if (mMineType == cMineTypeProximity)
    {
        fSetProximityRadius(mMineValue);
        mProximity->fSetRefreshFrequency(gProximityRefresh.mValue);
    }
    mMineFlags |= cFlagArmed;
}

void tLandMineLogic::fActST(f32 frameTime)
{
    // Nothing here clears the detonate bit, so mDead keeps a finished mine from being hit again at
    // each step.
    if (fDetonateRequested() && !mDead)
    {
        fOnHit(nullptr);
    }
    tProjectileLogic::fActST(frameTime);
}

void tLandMineLogic::fCoRenderMT(f32 frameTime)
{
    tProjectileLogic::fCoRenderMT(frameTime);
    // The fuse runs only once armed, and a value below 0 means it has already run out. From 0.05
    // with frames of 1/30 it falls to about 0.017, then to -0.017, and the second frame sets the
    // bit.
    if (mMineType == cMineTypeTimed && fIsArmed() && mMineValue >= 0.0f)
    {
        mMineValue -= frameTime;
        if (mMineValue < 0.0f)
        {
            mMineFlags |= cFlagDetonate;
        }
    }
}

void tLandMineLogic::fOnHit(tEntity* entity)
{
    if (fIsArmed())
    {
        tProjectileLogic::fOnHit(entity);
        return;
    }
    // An unarmed mine uses up its bounces before it may settle, and what it settles on is judged
    // by mHitEntity, not by the argument.
    if (fTryBounce())
    {
        return;
    }
    const tEntity* hit = mHitEntity.fGetEntity();
    if (hit != nullptr && hit->fHasAnyGameTag(cTagGround))
    {
        fStopFlight();
        fIgnoreHit();
        fArm();
        return;
    }
    tProjectileLogic::fOnHit(entity);
}
} // namespace Gav
