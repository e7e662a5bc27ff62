/*
 * Keeps a group of effect systems together and drives them with single calls, after a collector
 * has found them in a tree of entities. The collector marks and pauses what it finds, so a
 * gathered group stands still until the list resumes it. The marker keeps a removable system from
 * deleting itself while the list holds it, so it has to be cleared when the list lets go.
 */
#include "engine/fx/tFxSystemList.hpp"

namespace Ekr::Effects
{
void tFxSystemList::fAppend(tFxSystem* system)
{
    mSystems.fPushBack(tRefCounterPtr<tFxSystem>(system));
}

void tFxSystemList::fPauseAll(bool paused)
{
    for (u32 i = 0; i < mSystems.fCount(); ++i)
    {
        mSystems[i]->fPause(paused);
    }
}

void tFxSystemList::fResetAll()
{
    for (u32 i = 0; i < mSystems.fCount(); ++i)
    {
        mSystems[i]->fReset();
    }
}

void tFxSystemList::fSetEmissionPercentAll(f32 percent)
{
    for (u32 i = 0; i < mSystems.fCount(); ++i)
    {
        mSystems[i]->fSetEmissionPercent(percent);
    }
}

void tFxSystemList::fFinishUpAll()
{
    for (u32 i = 0; i < mSystems.fCount(); ++i)
    {
        mSystems[i]->fFinishUp();
    }
}

void tFxSystemList::fReleaseAll()
{
    for (u32 i = 0; i < mSystems.fCount(); ++i)
    {
        mSystems[i]->fSetCollected(false);
    }
    // A second pass, because dropping the last reference can destroy a system, and one listed
    // twice must still be held when its marker is written again.
    for (u32 i = 0; i < mSystems.fCount(); ++i)
    {
        mSystems[i].fRelease();
    }
    mSystems.fSetCount(0);
}

void tFxSystemList::fStopAll()
{
    // The release has to come last: it empties the list, and the other two calls would then reach
    // no system.
    fPauseAll(false);
    fFinishUpAll();
    fReleaseAll();
}

bool tFxSystemCollector::fVisit(tEntity& entity)
{
    tFxSystem* system = fLogicCast<tFxSystem>(&entity);
    if (system == nullptr)
    {
        return false;
    }
    if (mExtraGameTags != cNoGameTags)
    {
        system->fAddGameTags(mExtraGameTags);
    }
    system->fSetCollected(true);
    system->fPause(true);
    mList.fAppend(system);
    return false;
}

void tFxSystemCollector::fVisitTree(tEntity& root)
{
    fVisit(root);
    fVisitDescendants(root);
}

void tFxSystemCollector::fVisitDescendants(tEntity& entity)
{
    for (u32 i = 0; i < entity.fChildCount(); ++i)
    {
        fVisit(*entity.fChild(i));
    }
    for (u32 i = 0; i < entity.fChildCount(); ++i)
    {
        fVisitDescendants(*entity.fChild(i));
    }
}
} // namespace Ekr::Effects
