#pragma once

// The current level as the player bot sees it: the build sites of the level (the platforms
// below the registered sites, large ones first), its alive lists, and the turrets of the
// player's hero loadout. A hero's loadout is the turret table of its upgrade file (the file
// the turret host lists for the hero's row): slot i is row i, its unit id naming the turret's
// scene (spawned through the turret host) and its value the price. Placing spawns the slot's
// turret on the platform standing upright at the platform's position, owned by the player: a
// player with an action node places it here and queues the placement for the peers, any other
// through its strategy cursor (none placed without one); in a networked level a player whose
// action node has not come yet places nothing.

#include "game/player/tPlayerBot.hpp"

namespace Gav
{

class tLevelPlayerBotWorld final : public tPlayerBotWorld
{
public:
    // The one the application hands to the bots.
    static const tLevelPlayerBotWorld& fInstance() noexcept;
    // Test units are spawned at once where the turret services can (the bot reads a test
    // unit's weapons right away), else as turrets spawn their replacements.

    // The loadout turret of the slot: its unit id, country and price; false for an empty slot.
    struct tLoadoutTurret
    {
        Ekr::tStringPtr mUnitId;
        Ekr::tStringPtr mCountry;
        Ekr::s32 mPrice = 0;
    };
    static bool fLoadoutTurret(tPlayer& player, Ekr::s32 slot, tLoadoutTurret& turret);
    // The price of the first slot of the player's loadout with the unit; 0 when none has it.
    static Ekr::s32 fLoadoutPrice(tPlayer& player, const Ekr::tStringPtr& unitId);
    // In a networked level, a player whose action node has not come yet: his placements travel
    // in it, so he may place nothing (his bot's builds and his own purchases wait).
    static bool fAwaitsActionNode(const tPlayer& player);
    // The slot's loadout turret spawned on the site (through the turret host), moved to the
    // placement, built from a site, owned by the player and the site's turret; null, with nothing
    // left on the site, for an empty slot or a scene that is no turret.
    static Ekr::tRefCounterPtr<Ekr::tEntity> fSpawnLoadoutTurret(tPlayer& player, Ekr::tEntity& site,
                                                                 Ekr::s32 slot,
                                                                 const Ekr::Math::tMat3f& placement);

    // The option's unit, spawned at once below the scene's root to be read: the loadout turret
    // of its slot (kind 0) or the hero's own unit (kind 1), with the price the option costs;
    // null without a hero configuration or a level, for an empty slot or a scene that spawns
    // nothing.
    static Ekr::tEntity* fSpawnTestUnit(tPlayer& player, const tPlayerBotOption& option, Ekr::s32& price);

    std::vector<tSite> fSites(Ekr::s32 team) const override;
    bool fMatchDecided() const override;
    bool fPurchasesCheckedElsewhere() const override;
    // The option's test unit read (size, price, weapons) and deleted; false without one.
    bool fReadOption(tPlayer& player, tPlayerBotOption& option) const override;
    void fAliveUnitPositions(Ekr::s32 team, Ekr::u32 type,
                             std::vector<Ekr::Math::tVec3f>& out) const override;
    void fHoldSite(Ekr::tEntity& site, tPlayer& player) const override;
    bool fSiteOccupied(Ekr::tEntity& site) const override;
    bool fSiteHeldBy(Ekr::tEntity& site, const tPlayer& player) const override;
    void fSiteShare(const tPlayer& player, Ekr::s32& place, Ekr::s32& count) const override;
    Ekr::tRefCounterPtr<Ekr::tEntity> fPlaceTurret(tPlayer& player, Ekr::tEntity& site,
                                                   Ekr::s32 slot) const override;
    bool fIsTurret(Ekr::tEntity& unit) const override;
    bool fTryToSell(tPlayer& player, Ekr::tEntity& turret) const override;
    bool fUpgradeTurret(tPlayer& player, Ekr::tEntity& site, Ekr::tEntity& turret,
                        bool unpaid) const override;
    bool fTakeOver(tPlayer& player, Ekr::tEntity& turret) const override;
    bool fTellTakeOverOfHeld(tPlayer& player, Ekr::tEntity& site) const override;
    bool fTellUnmadeBuilds(tPlayer& player, const std::vector<Ekr::tEntity*>& sites) const override;
    // An entity below the level's root carrying a hero bot for the player and the hero; null
    // outside a level.
    Ekr::tRefCounterPtr<Ekr::tEntity> fSpawnHeroBot(tPlayer& player, Ekr::tEntity& hero) const override;
    void fOnTeamUnitKilled(Ekr::tEntity& heroBot, Ekr::tEntity* dead, Ekr::tEntity* killer) const override;
};
} // namespace Gav
