#include "engine/base/os/tRegistrySettings.hpp"

namespace Ekr
{
bool tRegistrySettings::fSave() const
{
    const tRegKey key = OsUtil::fRegCurrentUserKey(fKeyPath().c_str(), nullptr);
    if (key == nullptr)
    {
        return false;
    }
    fSaveTo(key);
    OsUtil::fRegCloseKey(key);
    return true;
}

bool tRegistrySettings::fLoad()
{
    const tRegKey key = OsUtil::fRegCurrentUserKey(fKeyPath().c_str(), nullptr);
    if (key == nullptr)
    {
        return false;
    }
    fLoadFrom(key);
    OsUtil::fRegCloseKey(key);
    return true;
}
} // namespace Ekr
