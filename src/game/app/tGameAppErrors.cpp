// Errors the player must see: each kind has its message, the action it needs and whether the
// dialog may be cancelled; the UI script shows the dialog and answers through
// "ErrorDialogConfirm". And the players overlay of development builds.

#include "game/app/tGameApp.hpp"
#include "game/player/tPlayer.hpp"
#include "game/level/tLevelLogic.hpp"
#include "engine/user/tUser.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/script/tScriptFunction.hpp"
#include "engine/script/tScriptTable.hpp"
#include "engine/script/tScriptVm.hpp"

#include <ostream>
#include <sstream>

namespace Gav
{
using namespace Ekr;

namespace
{
// A plain pointer to the owning pointer, so no destructor releases the text at process exit. It
// stays null until fUpdateDebugOverlay first runs with the statistics switched on.
Ekr::Gui::tTextPtr* gDebugOverlay = nullptr;

// One row per kind. The row's position is its key, so inserting or reordering rows changes which
// error each kind shows.
struct tErrorKind
{
    // Kinds 6 and 7 share a message; the kind number passed along with the dialog still tells them
    // apart.
    const char* mMessage;
    bool mCanCancel;
    // Permits the in-level mark but does not set it alone: fShowError also looks at the current
    // game mode.
    bool mInLevelMarkAllowed;
};

// By kind, from 1.
constexpr tErrorKind cErrorKinds[] = {
    {"error_couldntsaveprofile", true, true},
    {"error_couldntloadlevel", false, false},
    {"error_couldntloadmenu", false, false},
    {"error_corruptsavefile", false, false},
    {"error_missingsavefile", false, false},
    {"error_couldntsavefile", false, true},
    {"error_couldntsavefile", false, true},
    {"error_profiledeviceremoved", true, true},
    {"error_rewindlistdeviceremoved", false, true},
    {"error_corruptdlc", false, true},
    {"error_isntalleddlc", true, true},
};
// Follows the table's length: with its 11 rows, kind 11 is the last one accepted.
constexpr u32 cErrorKindCount = sizeof(cErrorKinds) / sizeof(cErrorKinds[0]);

tDevVarBool gStatsRender("Game_Stats_Render", false);
} // namespace

// Runs the action a kind needs first, then opens its dialog for the player found by user id. An
// unknown user or kind does neither.
void tGameApp::fShowError(u32 kind, u64 userId)
{
    tPlayer* const player = fPlayerByUserId(userId);
    // Kind 0 must be stopped here because the unsigned kind - 1 below would wrap. Kind 11 reads
    // index 10, the last row.
    if (player == nullptr || kind == 0 || kind > cErrorKindCount)
    {
        return;
    }
    const tErrorKind& row = cErrorKinds[kind - 1];
    switch (kind)
    {
        case cErrorCouldNotSaveProfile:
            // Once the player has declined this error in a level, later profile save failures stay
            // silent while the mark is set.
            if (mDismissedInLevel != 0)
            {
                return;
            }
            break;
        case cErrorCouldNotLoadLevel:
        case cErrorCorruptSave:
        case cErrorMissingSave:
            fLoadFrontEnd(0);
            break;
        case cErrorCouldNotLoadMenu:
            fExitGame();
            break;
        default:
            // Telling the level logic that saving failed, and forgetting the players' last
            // rewind waves, wait for the level logic and the profile to carry them.
            break;
    }
    const tGameMode& mode = mCurrentLevelLoadInfo.mGameMode;
    // For example, kind 1 gets the mark in an offline level, but not in the front end or a
    // networked game; kind 2 never gets it.
    const bool inLevel = row.mInLevelMarkAllowed && !mode.fIsFrontEnd() && !mode.fIsNetworked();
    fCreateModalDialog(row.mMessage, row.mCanCancel, player->fUserPtr(), kind, inLevel);
}

void tGameApp::fCreateModalDialog(const char* message, bool canCancel, tUser* user, u32 kind, bool inLevel)
{
    tScriptVm& vm = tScriptVm::fInstance();
    const tScriptFunction create(vm.fRootTable(), "CanvasCreateModalDialogBox");
    if (create.fIsNull())
    {
        return;
    }
    // Without a user the dialog goes to the front end player, if there is one.
    if (user == nullptr && fFrontEndPlayer() != nullptr)
    {
        user = fFrontEndPlayer()->fUserPtr();
    }
    HSQUIRRELVM sq = vm.fVm();
    tScriptTable options(sq);
    options.fSetInt("Value", static_cast<s32>(kind));
    // The table lies below key and value, hence index -3. The new slot consumes those two, and the
    // final pop removes the table, leaving the script stack as it was.
    sq_pushobject(sq, options.fGetObject());
    sq_pushstring(sq, "CanCancel", -1);
    sq_pushbool(sq, canCancel ? SQTrue : SQFalse);
    sq_newslot(sq, -3, SQFalse);
    sq_pop(sq, 1);
    create.fCall(message, user, static_cast<const tScriptObject&>(options), inLevel);
}

// Choice 0 declines and any other value accepts. The result is true on every path, including for a
// missing or remote user, whose answer is ignored.
bool tGameApp::fErrorDialogConfirm(u32 kind, s32 choice, const tUser* user)
{
    if (user == nullptr || !user->fIsLocal())
    {
        return true;
    }
    if (kind == cErrorCouldNotSaveProfile || kind == cErrorProfileDeviceRemoved)
    {
        if (choice != 0)
        {
            // Accepting retries the save only for a failed save; for a removed device it does
            // nothing more.
            if (kind == cErrorCouldNotSaveProfile)
            {
                if (tPlayer* const player = fGetPlayerByUser(user))
                {
                    player->fSaveProfile();
                }
            }
        }
        else if (mCurrentLevelLoadInfo.mMapType != 0)
        {
            // Read by fShowError, which then skips further profile save errors; the removed device
            // error is still shown.
            mDismissedInLevel = 1;
        }
    }
    else if (kind == cErrorDlcNotInstalled && choice != 0)
    {
        fExitGame();
    }
    return true;
}

void tGameApp::fShowFrontEndError(u32 kind)
{
    if (fFrontEndPlayer() != nullptr && fFrontEndPlayer()->fUserPtr() != nullptr)
    {
        fShowError(kind, fFrontEndPlayer()->fUserPtr()->fSteamId());
    }
}

// Writes nothing while no level is loaded.
void tGameApp::fDebugText(std::ostream& out)
{
    if (mCurrentLevel)
    {
        mCurrentLevel->fDebugText(out);
    }
}

Ekr::Gui::tText* tGameApp::fDebugOverlay() noexcept
{
    // Null until the overlay has been made; the caller gets a raw pointer and no ownership.
    return gDebugOverlay != nullptr ? gDebugOverlay->fGetRawPtr() : nullptr;
}

void tGameApp::fUpdateDebugOverlay()
{
    if (!gStatsRender)
    {
        return;
    }
    // Made on first use and kept for the life of the process, on the status canvas.
    if (gDebugOverlay == nullptr)
    {
        gDebugOverlay = new Ekr::Gui::tTextPtr(new Ekr::Gui::tText);
        (*gDebugOverlay)->fSetFont(fDevFont());
        if (fCore().mStatusCanvas.mCanvas)
        {
            fCore().mStatusCanvas.mCanvas->fAddChild(gDebugOverlay->fGetRawPtr());
        }
    }
    std::ostringstream text;
    fDebugOverlayText(text);
    Ekr::Gui::tText& overlay = **gDebugOverlay;
    overlay.fSetText(text.str(), 400.0f);
    overlay.fSetPosition(Math::tVec3f(400.0f, 40.0f, 0.0f));
    overlay.fSetRgba(Math::tVec4f(1.0f, 1.0f, 1.0f, 1.0f));
}
} // namespace Gav
