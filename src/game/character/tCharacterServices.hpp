#pragma once

// What characters ask of the game: the context-animation table ("DataTables/ContextAnims.tab")
// it keeps, and a fresh hero for a player whose hero was destroyed. The application provides it;
// without it there is no table, so no context box has a row, and no hero comes back.

#include "game/services/tService.hpp"

namespace Ekr::lip
{
struct tDataTable;
}

namespace Ekr
{
class tEntity;
}

namespace Gav
{
class tPlayer;

class tCharacterServices : public tService<tCharacterServices>
{
public:
    virtual ~tCharacterServices() = default;

    // The table, null while none is loaded.
    virtual const Ekr::lip::tDataTable* fContextTable() const { return nullptr; }
    // A fresh hero unit for the player whose hero was destroyed; null when none comes.
    virtual Ekr::tEntity* fSpawnHeroUnit(tPlayer& /*player*/) { return nullptr; }
};
} // namespace Gav
