#pragma once

// A fresh, empty settings store for a test, in a temporary folder of its own that is removed
// afterwards; the recorded broadcasts start empty too.

#include "platform/registry/Registry.hpp"
#include "support/TempFolder.hpp"

#include <string>

namespace Ekr
{
class tTempSettingsStore
{
public:
    tTempSettingsStore()
    {
        Platform::fSetRegistryFolder(mFolder);
        Platform::fClearSettingChanges();
    }
    ~tTempSettingsStore()
    {
        Platform::fSetRegistryFolder("");
        Platform::fClearSettingChanges();
    }
    tTempSettingsStore(const tTempSettingsStore&) = delete;
    tTempSettingsStore& operator=(const tTempSettingsStore&) = delete;

private:
    TestSupport::tTempFolder mTemp{"gavrolt-store"};

public:
    const std::string mFolder = mTemp.fString();
};
} // namespace Ekr
