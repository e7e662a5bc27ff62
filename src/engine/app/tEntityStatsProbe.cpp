#include "engine/app/tEntityStatsProbe.hpp"

#include "engine/app/tGameAppBase.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/world/tEntity.hpp"

#include <sstream>

namespace Ekr
{
namespace
{
tDevVarBool gRender("Debug_EntityStats_Render", false);
// Read by the code that moves the probe position.
tDevVarFloat gDistance("Debug_EntityStats_Distance", 50.0f, 1.0f, 1000.0f, 1);

struct tProbeState
{
    tRefCounterPtr<tEntity> mEntity;
    Math::tVec3f mPosition{0.0f, 0.0f, 0.0f};
    Gui::tTextPtr mText;
};

// Kept for the life of the process.
tProbeState& fState()
{
    static tProbeState* const state = new tProbeState;
    return *state;
}

constexpr f32 cWrapWidth = 800.0f;
} // namespace

void tEntityStatsProbe::fDrawOverlay()
{
    tApplication* const application = tApplication::fInstance();
    tGameAppBase* const app =
        application != nullptr
            ? static_cast<tGameAppBase*>(application->fQueryDerived(tGameAppBase::fClassIdentity()))
            : nullptr;
    if (app == nullptr || !gRender)
    {
        return;
    }
    tProbeState& state = fState();
    if (state.mEntity)
    {
        app->fCore().mDebugGeometry.fAddBox(state.mEntity->fCombinedWorldSpaceBox(),
                                            Math::tVec4f(0.0f, 1.0f, 0.0f, 0.08f));
    }
    if (!state.mText)
    {
        state.mText = new Gui::tText;
        state.mText->fSetFont(app->fDevFont());
        if (app->fCore().mStatusCanvas.mCanvas)
        {
            app->fCore().mStatusCanvas.mCanvas->fAddChild(state.mText.fGetRawPtr());
        }
    }
    std::ostringstream text;
    const Math::tVec3f& p = state.mPosition;
    text << "Probe Position: (" << p.x << ", " << p.y << ", " << p.z << ")\n";
    if (state.mEntity)
    {
        state.mEntity->fDebugPrint(text);
    }
    else
    {
        app->fDebugText(text);
    }
    state.mText->fSetText(text.str(), cWrapWidth);
    state.mText->fSetPosition(Math::tVec3f(740.0f, 40.0f, 0.0f));
    state.mText->fSetRgba(Math::tVec4f(1.0f, 1.0f, 1.0f, 1.0f));
}

tRefCounterPtr<tEntity> tEntityStatsProbe::fProbeEntity()
{
    return fState().mEntity;
}

tLogic* tEntityStatsProbe::fProbeLogic()
{
    const tRefCounterPtr<tEntity>& entity = fState().mEntity;
    return entity ? entity->fLogic() : nullptr;
}

void tEntityStatsProbe::fSelectEntity(tEntity* entity)
{
    fState().mEntity = tRefCounterPtr<tEntity>(entity);
}

void tEntityStatsProbe::fClear()
{
    fState().mEntity.fRelease();
}

const Math::tVec3f& tEntityStatsProbe::fProbePosition() noexcept
{
    return fState().mPosition;
}

void tEntityStatsProbe::fSetProbePosition(const Math::tVec3f& position) noexcept
{
    fState().mPosition = position;
}

Gui::tText* tEntityStatsProbe::fOverlayText() noexcept
{
    return fState().mText.fGetRawPtr();
}
} // namespace Ekr
