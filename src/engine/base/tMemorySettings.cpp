/*
 * Holds the one settings object, created on first use and shared by reference.
 */
#include "engine/base/tMemorySettings.hpp"

#include "engine/base/tNeverDestroyed.hpp"

namespace Ekr
{
tMemorySettings& fGetMemorySettings() noexcept
{
    static tNeverDestroyed<tMemorySettings> settings;
    return settings.fGet();
}
} // namespace Ekr
