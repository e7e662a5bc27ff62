#pragma once

// A breakable that the level knows as a teleporter (script class "TeleporterLogic"). It names
// the path its units leave on ("ExitPathName") and, once destroyed, closes the waypoints named
// "DestroyedPathNameDisable" and then opens those named "DestroyedPathNameEnable". Unlike a
// plain breakable it leaves the waypoints of its own name alone.

#include "game/world/breakable/tBreakableLogic.hpp"

#include "engine/base/text/tStringPtr.hpp"

namespace Ekr
{
class tScriptVm;
}

namespace Gav
{
class tTeleporterLogic : public tDerivedLogic<tTeleporterLogic, tBreakableLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;

    // The breakable's spawn, then the level's teleporter list.
    void fOnSpawn() override;
    // Below the breakable's destroyed state nothing; at or above it the two named switches.
    void fOnDamageStateChanged() override;

    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    Ekr::tStringPtr mExitPathName;
    Ekr::tStringPtr mDisableOnDestroy;
    Ekr::tStringPtr mEnableOnDestroy;

private:
    static void fSetNamedWaypoints(const Ekr::tStringPtr& name, Ekr::u32 accessible);
};
} // namespace Gav
