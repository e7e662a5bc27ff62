#pragma once

// The weapon services a test gives the answers it sets.

#include "game/weapon/desc/tWeaponServices.hpp"
#include "game/services/tFakeService_test.hpp"

namespace Gav
{
class tFakeWeaponServices : public tFakeService<tWeaponServices>
{
public:
    using tFakeService::tFakeService;

    tFakeAnswer<void(const Ekr::tFilePathPtr&)> mPreloadUpgradeFile;
    tFakeAnswer<void(tWeaponBank&, const tWeaponFireRecord&)> mFireRecord;

    void fPreloadUpgradeFile(const Ekr::tFilePathPtr& path) override
    {
        return fAnswer(
            mPreloadUpgradeFile, [&] { return fBase().fPreloadUpgradeFile(path); },
            [&] { return tWeaponServices::fPreloadUpgradeFile(path); }, path);
    }
    void fOnFireRecord(tWeaponBank& bank, const tWeaponFireRecord& record) override
    {
        return fAnswer(
            mFireRecord, [&] { return fBase().fOnFireRecord(bank, record); },
            [&] { return tWeaponServices::fOnFireRecord(bank, record); }, bank, record);
    }
};
} // namespace Gav
