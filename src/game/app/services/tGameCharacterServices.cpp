#include "game/app/tGameAppServices.hpp"

#include "game/app/tGameApp.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"

namespace Gav
{
const Ekr::lip::tDataTable* tGameCharacterServices::fContextTable() const
{
    const Ekr::lip::tDataTableFile* file = mApp.fLevelTable(tGameApp::cContextAnimsTable);
    return file != nullptr && file->fTableCount() > 0 ? file->fTable(0) : nullptr;
}
} // namespace Gav
