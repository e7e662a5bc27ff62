/*
 * Makes the one table that all sync text handles share, on the first call.
 */
#include "engine/sync/tSyncStrPtr.hpp"

#include "engine/base/core/tNeverDestroyed.hpp"

namespace Ekr
{
tInternTable& fSyncStringTable() noexcept
{
    static tNeverDestroyed<tInternTable> table("tSyncStrPtrStr", std::initializer_list<std::string_view>{""});
    return table.fGet();
}
} // namespace Ekr
