// The application's service set: what it installs as it starts and takes out as it goes.

#include "game/app/tGameAppServices.hpp"

#include "game/app/services/tGameFrontEnd3DSource.hpp"

#include "game/cursor/tRtsCursorServices.hpp"
#include "game/level/tPlayerActionNode.hpp"
#include "game/unit/tCargoNetSync.hpp"
#include "game/unit/trees/tNetSpawnedUnitSync.hpp"
#include "game/world/net/tNetUnitPathSync.hpp"

namespace Gav
{
// Each service object is made from the application, kept in a member and then handed to its
// registry, so a registry never holds an object this set doesn't own. The weapon services have
// their own pair of calls, fInstallWeaponServices and fRemoveWeaponServices, and the destructor
// takes them out too.
tGameAppServiceSet::tGameAppServiceSet(tGameApp& app) : mApp(app)
{
    fInstallLevelServices();

    fInstallUnitServices();
    fInstallRtsCursorServices();
    // The players' roots hold the units given to them in a spawned unit's tree, whose path
    // child is the world's.
    tNetSpawnedUnitSync::fInstallAsOwnUnitMaker();
    tNetUnitPathSync::fInstallAsPathMaker();

    mEndGameServices = std::make_unique<tGameEndGameServices>(app);
    tEndGameServices::fInstall(*mEndGameServices);
    mMenuServices = std::make_unique<tGameMenuServices>(app);
    tMenuServices::fInstall(*mMenuServices);
    mLobbyServices = std::make_unique<tGameLobbyServices>(app);
    tLobbyServices::fInstall(*mLobbyServices);
    mWeeklyWarServices = std::make_unique<tGameWeeklyWarServices>(app);
    tWeeklyWarService::fInstance().fSetHost(mWeeklyWarServices.get());
    mFrontEnd3DSource = std::make_unique<tGameFrontEnd3DSource>(app);
    tFrontEnd3DSource::fInstall(mFrontEnd3DSource.get());
}

tGameAppServiceSet::~tGameAppServiceSet()
{
    // The comparison tells whether the maker is still the one installed by the constructor. One
    // set by other code since then stays, and so do the path and dropped unit makers, which are
    // cleared on the same condition.
    if (tPlayerActionNode::fOwnUnitMaker() == &tNetSpawnedUnitSync::fMakeOwnUnitChild)
    {
        tPlayerActionNode::fSetOwnUnitMaker(nullptr);
        tNetSpawnedUnitSync::fSetPathMaker(nullptr, nullptr);
        tCargoNetSync::fSetDroppedUnitMaker(nullptr);
    }
    fRemoveWeaponServices();
    // Only this set's own source is taken out; a source installed over it is left in place.
    if (&tFrontEnd3DSource::fGet() == mFrontEnd3DSource.get())
    {
        tFrontEnd3DSource::fInstall(nullptr);
    }
    if (tWeeklyWarService::fInstance().fHost() == mWeeklyWarServices.get())
    {
        tWeeklyWarService::fInstance().fSetHost(nullptr);
        tWeeklyWarService::fInstance().fReset();
    }
    // From here down, the tests for null matter because fUninstall takes a reference. The
    // registries must let go of these objects here, before the members that own them are destroyed
    // after this body.
    if (mLobbyServices)
    {
        tLobbyServices::fUninstall(*mLobbyServices);
    }
    if (mMenuServices)
    {
        tMenuServices::fUninstall(*mMenuServices);
    }
    if (mEndGameServices)
    {
        tEndGameServices::fUninstall(*mEndGameServices);
    }
    if (mProjectileServices)
    {
        tProjectileServices::fUninstall(*mProjectileServices);
    }
    if (mWaveListServices)
    {
        tWaveListServices::fUninstall(*mWaveListServices);
    }
    if (mChargerServices)
    {
        tBatteryChargerServices::fUninstall(*mChargerServices);
    }
    if (mCharacterServices)
    {
        tCharacterServices::fUninstall(*mCharacterServices);
    }
    if (mProfileServices)
    {
        tProfileServices::fUninstall(*mProfileServices);
    }
    if (mWaveServices)
    {
        tWaveServices::fUninstall(*mWaveServices);
    }
    if (mTurretServices)
    {
        tTurretServices::fUninstall(*mTurretServices);
    }
    if (mUnitServices)
    {
        tUnitServices::fUninstall(*mUnitServices);
    }
    if (mLevelServices)
    {
        tLevelServices::fUninstall(*mLevelServices);
    }
}

// The object is made on the first call and reused by later ones, so installing again after a
// removal brings back the same object with whatever state it holds.
void tGameAppServiceSet::fInstallWeaponServices()
{
    if (!mWeaponServices)
    {
        mWeaponServices = std::make_unique<tGameWeaponServices>(mApp);
    }
    tWeaponServices::fInstall(*mWeaponServices);
}

// This takes the services out of the registry but keeps the object for the next install. The
// destructor calls it as well, so fUninstall can run again on an object that was already removed.
void tGameAppServiceSet::fRemoveWeaponServices()
{
    if (mWeaponServices)
    {
        tWeaponServices::fUninstall(*mWeaponServices);
    }
}
} // namespace Gav
