#pragma once

// What the user profile's script asks of the game: the level tables that say which level opens a
// DLC (a table's row count and a row's DLC number). The application provides them; without it
// the tables are empty, so no level opens one.

#include "engine/base/core/Types.hpp"
#include "game/services/tService.hpp"

namespace Gav
{
class tProfileServices : public tService<tProfileServices>
{
public:
    virtual ~tProfileServices() = default;

    virtual Ekr::u32 fLevelRowCount(Ekr::s32 /*table*/) const { return 0; }
    virtual Ekr::s32 fLevelDlcNumber(Ekr::s32 /*table*/, Ekr::s32 /*row*/) const { return 0; }
};
} // namespace Gav
