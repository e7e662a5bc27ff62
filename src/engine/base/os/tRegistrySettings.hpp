#pragma once

// An object that keeps its settings in one key of the user's settings store: it names the key
// and writes itself into it or reads itself from it.

#include "engine/base/os/OsUtil.hpp"

#include <string>

namespace Ekr
{
class tRegistrySettings
{
public:
    virtual ~tRegistrySettings() = default;

    // The key's path below the user's root.
    virtual std::string fKeyPath() const = 0;
    virtual void fSaveTo(tRegKey key) const = 0;
    virtual void fLoadFrom(tRegKey key) = 0;

    // Open the key (making it when missing), write or read, close; false when the key cannot
    // be opened.
    bool fSave() const;
    bool fLoad();
};
} // namespace Ekr
