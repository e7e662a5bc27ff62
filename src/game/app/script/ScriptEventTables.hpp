#pragma once

// The event records scripts build and read: the lobby's client-state message and the
// level-select status message (the context-animation record is the soldiers').

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/scene/events/tEventContext.hpp"
#include "game/world/tContextAnimEvent.hpp"

namespace Ekr
{
class tScriptVm;
}

namespace Gav
{
struct tClientStateChange
{
    static constexpr Ekr::s32 cMessageType = 7;
    enum : Ekr::s32
    {
        cDropped = 0,
        cReadyRequest = 1,
        cReady = 2,
        cUnreadyRequest = 3,
        cAllowUnready = 4,
        cMenuStateRequest = 5,
        cQuit = 6,
    };

    Ekr::s32 mType = cMessageType;
    Ekr::s32 mState = 0;

    // "ClientStateChange" with "Set" and "State", and the "CLIENTSTATE_" constants.
    static void fExportScriptInterface(Ekr::tScriptVm& vm);
};

struct tLevelSelectStatus
{
    static constexpr Ekr::s32 cMessageType = 8;

    Ekr::s32 mType = cMessageType;
    Ekr::s32 mSelectedLevel = 0;
    Ekr::s32 mSelectingMode = 0;
    Ekr::s32 mSelectedMode = 0;
    Ekr::s32 mCurrentDlc = 0;

    static void fExportScriptInterface(Ekr::tScriptVm& vm);
};

} // namespace Gav
