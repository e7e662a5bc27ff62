#pragma once

// A fresh, empty settings store for a test, in a folder of its own that is removed afterwards;
// the recorded broadcasts start empty too.

#include "platform/registry/Registry.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace Ekr
{
class tTempSettingsStore
{
public:
    tTempSettingsStore()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "gavrolt-store-XXXXXX").string();
        EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
        mFolder = pattern;
        Platform::fSetRegistryFolder(mFolder);
        Platform::fClearSettingChanges();
    }
    ~tTempSettingsStore()
    {
        Platform::fSetRegistryFolder("");
        Platform::fClearSettingChanges();
        std::error_code error;
        std::filesystem::remove_all(mFolder, error);
    }
    tTempSettingsStore(const tTempSettingsStore&) = delete;
    tTempSettingsStore& operator=(const tTempSettingsStore&) = delete;

    std::string mFolder;
};
} // namespace Ekr
