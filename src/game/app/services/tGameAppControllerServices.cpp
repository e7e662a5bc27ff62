#include "game/app/tGameAppServices.hpp"

#include "game/app/tGameApp.hpp"
#include "game/controls/tGameController.hpp"
#include "game/controls/tGameControllerServices.hpp"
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
const tPlayer* fPlayerOf(const void* owner) noexcept
{
    return static_cast<const tPlayer*>(owner);
}

// Controls changed: the root canvas frame and its canvases' scripts hear of it.
void fPostControlsChanged(tGameApp& app)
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
bool fReadDefaultBindings(tGameApp& app, std::string& text)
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

// The application as its players' controllers see it.
class tGameAppControllerServices final : public tGameControllerServices
{
public:
    explicit tGameAppControllerServices(tGameApp& app) noexcept : mApp(app) {}

    // The primary player is the first local player, the front end's player; a player made while
    // the list is still empty is about to become it.
    bool fIsPrimaryOwner(const void* owner) override
    {
        const tPlayer* const player = fPlayerOf(owner);
        return player == mApp.fFrontEndPlayer() || (mApp.fPlayers().fCount() == 0 && mApp.fPlayerIndex(player) < 0);
    }
    Ekr::s32 fPlayerIndex(const void* owner) override { return mApp.fPlayerIndex(fPlayerOf(owner)); }
    bool fScreenSize(Ekr::s32& width, Ekr::s32& height) override
    {
        if (!mApp.fScreen())
        {
            return false;
        }
        const Ekr::Math::tRect rect = mApp.fScreen()->fComputeUnsafeRect();
        width = static_cast<Ekr::s32>(rect.mRight - rect.mLeft);
        height = static_cast<Ekr::s32>(rect.mBottom - rect.mTop);
        return true;
    }
    void fPostInputConfigChanged() override { fPostControlsChanged(mApp); }
    // The game's UI data store has no movie of its own yet, so the mode's notice reaches no
    // movie.
    void fCallMovie(const char* /*function*/, Ekr::f64 /*value*/) override {}
    bool fDefaultBindingsText(std::string& text) override { return fReadDefaultBindings(mApp, text); }
    Ekr::tFilePathPtr fUserSettingsFolder() override { return tGameApp::fUserFolder(); }

    const tGameApp& fApp() const noexcept { return mApp; }

private:
    tGameApp& mApp;
};
} // namespace

void fInstallControllerServices(tGameApp& app)
{
    fInstallAppService<tGameControllerServices, tGameAppControllerServices>(app);
}

void fRemoveControllerServices(const tGameApp& app)
{
    fRemoveAppService<tGameControllerServices, tGameAppControllerServices>(app);
}
} // namespace Gav
