#include "game/app/tGameAppServices.hpp"

#include "game/app/tGameApp.hpp"
#include "game/controls/tGameController.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/player/tPlayer.hpp"

#include "engine/gfx/screen/tAppScreen.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav
{
namespace
{
const tGameApp* gControllerHost = nullptr;

const tPlayer* fPlayerOf(const void* owner) noexcept
{
    return static_cast<const tPlayer*>(owner);
}

// Controls changed: the root canvas frame and its canvases' scripts hear of it.
void fPostInputConfigChanged(tGameApp& app)
{
    if (!app.fScreen())
    {
        return;
    }
    const Ekr::u32 id = static_cast<Ekr::u32>(GAME_EVENT_INPUT_CONFIG_CHANGED);
    Ekr::Gui::tCanvasEvent event;
    event.mId = id;
    if (HSQUIRRELVM vm = Ekr::tScriptVm::fInstance().fVm())
    {
        Ekr::fPushScriptCopy(vm, Ekr::tLogicEvent(id));
        event.mScriptEvent = Ekr::tScriptObject(vm, SQInteger{-1});
        sq_pop(vm, 1);
    }
    app.fScreen()->fRootCanvas().fHandleCanvasEvent(event);
}

// The data tree's "keybindings.xml" as text; the depot keeps it once it was asked for.
bool fDefaultBindingsText(tGameApp& app, std::string& text)
{
    Ekr::tResourcePtr resource;
    app.fAddResource(resource,
                     Ekr::fResourceIdFromPath(Ekr::tFilePathPtr(tGameController::cBindingsFileName)), true);
    const Ekr::tLoadInPlaceResourceBuffer* const buffer =
        resource && resource->fIsLoaded() ? resource->fBuffer() : nullptr;
    if (buffer == nullptr || buffer->fData() == nullptr)
    {
        return false;
    }
    text.assign(reinterpret_cast<const char*>(buffer->fData()), buffer->fSize());
    return true;
}
} // namespace

void fInstallControllerHooks(tGameApp& app)
{
    gControllerHost = &app;
    tGameControllerHooks& hooks = tGameController::fHooks();
    hooks = tGameControllerHooks();
    // The primary player is the first local player, the front end's player; a player made while
    // the list is still empty is about to become it.
    hooks.mIsPrimaryOwner = [&app](const void* owner)
    {
        const tPlayer* const player = fPlayerOf(owner);
        return player == app.fFrontEndPlayer() ||
               (app.fPlayers().fCount() == 0 && app.fPlayerIndex(player) < 0);
    };
    hooks.mPlayerIndex = [&app](const void* owner) { return app.fPlayerIndex(fPlayerOf(owner)); };
    hooks.mScreenSize = [&app](Ekr::s32& width, Ekr::s32& height)
    {
        if (!app.fScreen())
        {
            return false;
        }
        const Ekr::Math::tRect rect = app.fScreen()->fComputeUnsafeRect();
        width = static_cast<Ekr::s32>(rect.mRight - rect.mLeft);
        height = static_cast<Ekr::s32>(rect.mBottom - rect.mTop);
        return true;
    };
    hooks.mPostInputConfigChanged = [&app] { fPostInputConfigChanged(app); };
    // The game's UI data store has no movie of its own yet, so the mode's notice reaches no
    // movie; the hook stops it from piling up as a recorded call.
    hooks.mCallMovie = [](const char*, Ekr::f64) {};
    hooks.mDefaultBindingsText = [&app](std::string& text) { return fDefaultBindingsText(app, text); };
    hooks.mUserSettingsFolder = tGameApp::fUserFolder();
}

void fRemoveControllerHooks(const tGameApp& app)
{
    if (gControllerHost == &app)
    {
        gControllerHost = nullptr;
        tGameController::fHooks() = tGameControllerHooks();
    }
}
} // namespace Gav
