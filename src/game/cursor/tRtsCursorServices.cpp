/*
 * Makes and removes the strategy cameras' cursors. Making one wraps a new cursor logic in its own
 * entity, spawns that below the root of the chosen scene and returns a handle to both; removing
 * one undoes those ties and empties the handle. A single shared object does the work, and the
 * scene it was last given decides where later cursors go.
 */
#include "game/cursor/tRtsCursorServices.hpp"

#include "game/camera/tRTSCameraCursor.hpp"
#include "game/cursor/tRtsCursorLogic.hpp"
#include "game/player/tPlayer.hpp"

#include "engine/app/tGameAppBase.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

namespace Gav
{
namespace
{
class tRtsCursorServices final : public tRTSCameraCursorServices
{
public:
    // Null means the application's scene graph, looked up afresh at each fMakeCursor; a scene set
    // here takes precedence over it.
    Ekr::tSceneGraph* mScene = nullptr;

    tRTSCursorHandle fMakeCursor(tPlayer* player, tRTSCamera& camera, bool giveToPlayer) override
    {
        const Ekr::tGameAppBase* const app = Ekr::tGameAppBase::fInstance();
        Ekr::tSceneGraph* const scene = mScene != nullptr ? mScene
                                        : app != nullptr  ? app->fSceneGraph()
                                                          : nullptr;
        if (player == nullptr || scene == nullptr)
        {
            // Without a player or a scene nothing has been allocated yet, so the caller gets an
            // empty handle.
            return {};
        }
        tRtsCursorLogic* const cursor = new tRtsCursorLogic(player, &camera);
        tRTSCursorHandle handle;
        handle.mEntity = new Ekr::tEntity();
        handle.mLogic = cursor;
        handle.mCursor = cursor;
        handle.mEntity->fAcquireLogic(cursor);
        handle.mEntity->fAttachAndSpawn(&scene->fRootEntity());
        if (giveToPlayer)
        {
            player->fSetCursor(handle.mEntity.fGetRawPtr());
        }
        return handle;
    }

    void fRemoveCursor(tPlayer* player, tRTSCursorHandle& cursor) override
    {
        // The player loses the cursor only if it is still this one; a cursor given to the player
        // since then stays in place.
        if (player != nullptr && cursor.mLogic && player->fCursorLogic() == cursor.mLogic.fGetRawPtr())
        {
            player->fSetCursor(nullptr);
        }
        if (tRtsCursorLogic* const logic = Ekr::fLogicCast<tRtsCursorLogic>(cursor.mLogic.fGetRawPtr()))
        {
            // The logic drops its camera before its entity is deleted, so it no longer refers to
            // the camera if another reference keeps it alive.
            logic->fDetachCamera();
        }
        if (cursor.mEntity)
        {
            cursor.mEntity->fDelete();
        }
        cursor = {};
    }
};
} // namespace

tRTSCameraCursorServices& fRtsCursorServices(Ekr::tSceneGraph* scene) noexcept
{
    static tRtsCursorServices sServices;
    // A call without an argument stores null here, which sends later cursors to the application's
    // scene.
    sServices.mScene = scene;
    return sServices;
}

void fInstallRtsCursorServices() noexcept
{
    tRTSCameraCursorServices::fInstallIfNone(fRtsCursorServices());
}
} // namespace Gav
