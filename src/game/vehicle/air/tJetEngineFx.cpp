/*
 * Spawns an effect at each engine entity gathered from the aircraft. fInitialize fills the point
 * list and the paths that fStartEngineFx and fFireBoostFx read, so before it runs, and after
 * fRelease, both loop over nothing.
 */
#include "game/vehicle/air/tJetEngineFx.hpp"

#include "engine/fx/tFxSystem.hpp"
#include "engine/scene/world/tEntity.hpp"

namespace Gav
{
tJetEngineFx::tJetEngineFx() = default;
tJetEngineFx::~tJetEngineFx() = default;

void tJetEngineFx::fInitialize(Ekr::tEntity& root, const Ekr::tFilePathPtr& engineFx, const Ekr::tFilePathPtr& boostFx)
{
    mEngineFxPath = engineFx;
    mBoostFxPath = boostFx;
    static const Ekr::tStringPtr cEngine("jet_engine");
    Ekr::tGrowableArray<Ekr::tEntity*> engines;
    root.fAllChildrenWithName(cEngine, engines, true);
    for (Ekr::u32 i = 0; i < engines.fCount(); ++i)
    {
        // Points are appended to whatever the list already holds, so fRelease has to come before a
        // second fInitialize.
        mEngines.push_back(Ekr::tRefCounterPtr<Ekr::tEntity>(engines[i]));
    }
}

void tJetEngineFx::fStartEngineFx()
{
    if (mEngineFxPath.fEmpty())
    {
        return;
    }
    for (const Ekr::tRefCounterPtr<Ekr::tEntity>& point : mEngines)
    {
        Ekr::Effects::tFxSystem::fSpawnFxChildFromPath(*point, mEngineFxPath.fCStr(), -1, mEngineFxLocal != 0);
    }
}

void tJetEngineFx::fFireBoostFx()
{
    // One handle stands for all engines: each successful spawn below replaces it, so the last one
    // decides when the boost may fire again.
    if ((mBoostFx && !mBoostFx->fDone()) || mBoostFxPath.fEmpty())
    {
        return;
    }
    for (const Ekr::tRefCounterPtr<Ekr::tEntity>& point : mEngines)
    {
        if (Ekr::Effects::tFxSystem* fx =
                Ekr::Effects::tFxSystem::fSpawnFxChildFromPath(*point, mBoostFxPath.fCStr(), 1, mBoostFxLocal != 0))
        {
            mBoostFx = Ekr::tRefCounterPtr<Ekr::Effects::tFxSystem>(fx);
        }
    }
}

void tJetEngineFx::fRelease()
{
    mEngines.clear();
    mBoostFx.fRelease();
}
} // namespace Gav
