/*
 * Builds the one settings object on first call; callers share a changeable reference.
 */
#include "engine/base/memory/tMemorySettings.hpp"

#include "engine/base/core/tNeverDestroyed.hpp"

namespace Ekr
{
tMemorySettings& fGetMemorySettings() noexcept
{
    static tNeverDestroyed<tMemorySettings> settings;
    return settings.fGet();
}
} // namespace Ekr
