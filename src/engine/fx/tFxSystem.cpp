#include "engine/fx/tFxSystem.hpp"

#include "engine/fx/tPausedFx.hpp"

#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Ekr::Effects
{
const tLogicClassToken tFxSystem::cClassToken{"Effects::tFxSystem"};

tLogic* tFxSystem::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tEntity::fQueryDerived(token);
}

void tFxSystem::fOnSpawn()
{
    tEntity::fOnSpawn();
    fRunListInsert(cRunListMoveST);
}

template <typename tVisit>
void tFxSystem::fForEachChildSystem(tVisit&& visit)
{
    for (u32 i = 0; i < fChildCount(); ++i)
    {
        if (tFxSystem* child = fLogicCast<tFxSystem>(fChild(i)))
        {
            visit(*child);
        }
    }
}

void tFxSystem::fPause(bool paused)
{
    mPaused = paused;
    fForEachChildSystem([paused](tFxSystem& child) { child.fPause(paused); });
}

void tFxSystem::fReset()
{
    mAlive = true;
    mFinishing = false;
    mTime = 0.0f;
    fForEachChildSystem([](tFxSystem& child) { child.fReset(); });
}

void tFxSystem::fFinishUp()
{
    mAlive = false;
    mLoop = false;
    mFinishing = true;
    fForEachChildSystem([](tFxSystem& child) { child.fFinishUp(); });
}

void tFxSystem::fUpdate(f32 step)
{
    if (mRemoveable && !mCollected)
    {
        fDelete();
        return;
    }
    if (!mPaused)
    {
        mTime += step;
    }
}
} // namespace Ekr::Effects

namespace Ekr::Effects
{
void tFxSystem::fExportScriptInterface(tScriptVm& vm)
{
    vm.fNamespace("Effects").fBind(
        "FxSystem", tScriptDerivedClass<tFxSystem, tEntity, tScriptNoConstructor<tFxSystem>>(vm.fVm())
                        .fFunc("Pause", &tFxSystem::fPause)
                        .fFunc("Reset", &tFxSystem::fReset)
                        .fFunc("FinishUp", &tFxSystem::fFinishUp)
                        .fFunc("SetLoop", &tFxSystem::fSetLoop)
                        .fFunc("Alive", &tFxSystem::fAlive)
                        .fFunc("Removeable", &tFxSystem::fRemoveable));
    vm.fNamespace("Effects").fBind(
        "PausedFx", tScriptDerivedClass<tPausedFx, tLogic, tScriptCountedAlloc<tPausedFx>>(vm.fVm())
                        .fFunc("Pause", &tPausedFx::fPause)
                        .fFunc("Reset", &tPausedFx::fReset));
}

void tFxSystem::fRegisterScriptExporter() noexcept
{
    tScriptVm::fSetEngineExporter(tScriptVm::cExportEffects, &fExportScriptInterface);
}
} // namespace Ekr::Effects
