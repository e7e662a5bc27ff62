#pragma once

// What the user profile asks of the game: the level tables that say which level opens a DLC (a
// table's row count and a row's DLC number), and the queue its saves run on. The application
// provides them; without it the tables are empty, so no level opens one, and there is no queue,
// so a profile is never saved.

#include "engine/base/core/Types.hpp"
#include "engine/resource/save/tSaveTask.hpp"
#include "game/services/tService.hpp"

namespace Gav
{
class tProfileServices : public tService<tProfileServices>
{
public:
    virtual ~tProfileServices() = default;

    virtual Ekr::u32 fLevelRowCount(Ekr::s32 /*table*/) const { return 0; }
    virtual Ekr::s32 fLevelDlcNumber(Ekr::s32 /*table*/, Ekr::s32 /*row*/) const { return 0; }

    // Whether saves can be queued; a profile asks before it makes its save.
    virtual bool fQueuesSaves() const { return false; }
    // Takes the save to run (holding it while it runs).
    virtual void fQueueSave(Ekr::tSaveTask* /*task*/) {}
    // Whether saves are queued or running now (work that must follow them waits).
    virtual bool fSavesBusy() const { return false; }
};
} // namespace Gav
