#pragma once

// What characters ask of the game: the context-animation table ("DataTables/ContextAnims.tab")
// it keeps. The application provides it; without it there is no table, so no context box has a
// row.

#include "game/services/tService.hpp"

namespace Ekr::lip
{
struct tDataTable;
}

namespace Gav
{
class tCharacterServices : public tService<tCharacterServices>
{
public:
    virtual ~tCharacterServices() = default;

    // The table, null while none is loaded.
    virtual const Ekr::lip::tDataTable* fContextTable() const { return nullptr; }
};
} // namespace Gav
