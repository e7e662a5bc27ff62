#pragma once

// What the weapons ask of the application: the files an upgrade row names, which the
// application adds to its resource list, and the fire records of every bank, which a
// replicated weapon state would hear. These answers are the weapons' without it: no file is
// kept and nothing is reported.

#include "game/services/tService.hpp"

namespace Ekr
{
class tFilePathPtr;
}

namespace Gav
{
class tWeaponBank;
struct tWeaponFireRecord;

class tWeaponServices : public tService<tWeaponServices>
{
public:
    virtual ~tWeaponServices() = default;

    // A file an upgrade row or a script override names.
    virtual void fPreloadUpgradeFile(const Ekr::tFilePathPtr& /*path*/) {}
    // A bank fired a weapon, ended its fire or fired a lock-on volley.
    virtual void fOnFireRecord(tWeaponBank& /*bank*/, const tWeaponFireRecord& /*record*/) {}
};
} // namespace Gav
