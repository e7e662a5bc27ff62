/*
 * Keeps one process-wide count in step with tracers entering and leaving the scene, and hangs
 * tracers under a projectile or deletes them from it. The count moves only in the spawn and delete
 * callbacks, guarded by a flag in the tracer.
 */
#include "game/projectile/tTracerEntity.hpp"

#include <atomic>

namespace Gav
{
using namespace Ekr;

namespace
{
std::atomic<s32> gLiveTracers{0};
} // namespace

const tLogicClassToken tTracerEntity::cClassToken{"tTracerEntity"};

void tTracerEntity::fOnSpawn()
{
    tEntity::fOnSpawn();
    if (!mCounted)
    {
        mCounted = true;
        gLiveTracers.fetch_add(1, std::memory_order_relaxed);
    }
}

void tTracerEntity::fOnDelete()
{
    // A tracer that was never spawned, or is deleted twice, takes nothing off the count.
    if (mCounted)
    {
        mCounted = false;
        gLiveTracers.fetch_sub(1, std::memory_order_relaxed);
    }
    tEntity::fOnDelete();
}

tTracerEntity* tTracerEntity::fAttach(tEntity& projectile, u32 type)
{
    tRefCounterPtr<tTracerEntity> tracer(new tTracerEntity(type));
    // Set before the spawn, so the tracer already has its start when fOnSpawn runs.
    tracer->mStart = projectile.fGetPosition();
    tracer->fAttachAndSpawn(&projectile);
    return tracer.fGetRawPtr();
}

u32 tTracerEntity::fStopAll(tEntity& projectile)
{
    // Collected first: deleting a child changes the list being walked.
    tGrowableArray<tRefCounterPtr<tEntity>> tracers;
    for (u32 i = 0; i < projectile.fChildCount(); ++i)
    {
        tEntity* child = projectile.fChild(i);
        if (child != nullptr && fLogicCast<tTracerEntity>(child) != nullptr)
        {
            tracers.fPushBack(tRefCounterPtr<tEntity>(child));
        }
    }
    for (const tRefCounterPtr<tEntity>& tracer : tracers)
    {
        tracer->fDelete();
    }
    return tracers.fCount();
}

s32 tTracerEntity::fLiveCount() noexcept
{
    return gLiveTracers.load(std::memory_order_relaxed);
}
} // namespace Gav
