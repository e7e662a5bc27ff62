#pragma once

// The weapon services a test gives the answers it sets.

#include "game/services/tFakeService_test.hpp"
#include "game/weapon/desc/tWeaponServices.hpp"

#include <functional>

namespace Gav
{
class tFakeWeaponServices : public tFakeService<tWeaponServices>
{
public:
    using tFakeService::tFakeService;

    std::function<void(const Ekr::tFilePathPtr& path)> mPreloadUpgradeFile;
    std::function<void(tWeaponBank& bank, const tWeaponFireRecord& record)> mFireRecord;

    void fPreloadUpgradeFile(const Ekr::tFilePathPtr& path) override
    {
        mPreloadUpgradeFile ? mPreloadUpgradeFile(path) : fBase().fPreloadUpgradeFile(path);
    }
    void fOnFireRecord(tWeaponBank& bank, const tWeaponFireRecord& record) override
    {
        mFireRecord ? mFireRecord(bank, record) : fBase().fOnFireRecord(bank, record);
    }
};
} // namespace Gav
