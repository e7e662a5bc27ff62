#pragma once

// A build site: the pad a player places a turret on (script class "BuildSiteLogic"). It is a
// unit that cannot be destroyed: its team and type are those of the turret standing on it, and
// it takes damage only while one does. Players of the team that may use it are told when they
// come near (their nearby build site), and the level's placement menu highlights it while it is
// free. A site with a "capture" child can be captured (versus play): it starts neutral for team
// 2, using it while neutral spawns its capture zone, and the team that takes the zone owns it
// until its turret leaves. In round-based versus play the site carries a text over it for every
// local player ("Versus_Message_Build" while free, "Versus_Message_Service" once a turret stands
// on it), shown to a player while the site is free and that player looks through its strategy
// camera. Main thread only.

#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "game/hud/tRadialMenu.hpp"
#include "game/hud/world/tWorldSpaceControl.hpp"
#include "game/level/net/tNetSyncComponent.hpp"
#include "game/level/units/tDerivedLogic.hpp"
#include "game/level/units/tLevelBuildSite.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/unit/tUnitTints.hpp"
#include "game/world/tPlayerProximity.hpp"

#include <array>
#include <utility>
#include <vector>

namespace Ekr
{
class tScriptVm;
class tShapeEntity;
} // namespace Ekr

namespace Gav
{
class tCaptureZoneLogic;
class tPlayer;

class tBuildSiteLogic : public tDerivedLogic<tBuildSiteLogic, tUnitLogic>, public tLevelBuildSite
{
public:
    static const Ekr::tLogicClassToken cClassToken;
    // The logic on an entity (the level's face of it has a look-up of its own).
    using tDerivedLogic<tBuildSiteLogic, tUnitLogic>::fFromEntity;
    // The build-site logic of a platform: the platform's own, else that of the site it stands on
    // (the entity above it); null for none.
    static tBuildSiteLogic* fOfPlatform(Ekr::tEntity* platform) noexcept;

    // Ring states: the site's owner as the local player sees it.
    enum tRingState : Ekr::u32
    {
        cRingOwnTeam = 1,
        cRingOtherTeam = 2,
        cRingNeutral = 3
    };
    static constexpr Ekr::s32 cEnumStateGroup = 62;
    static constexpr Ekr::s32 cEnumOccupied = 19;
    static constexpr Ekr::f32 cProximityPeriod = 0.25f;
    // The offsets added to the ring's colour in each ring state.
    static const std::array<Ekr::Math::tVec4f, 4> cRingColours;

    tBuildSiteLogic();
    ~tBuildSiteLogic() override;

    void fOnSpawn() override;
    void fOnDelete() override;
    void fOnPause(Ekr::u32 pauseMask) override;
    void fActST(Ekr::f32 dt) override;

    // The turret's team and type while one stands on the site, else the site's own.
    Ekr::s32 fTeam() const noexcept override;
    Ekr::s32 fUnitType() const noexcept override;
    bool fTakesDamage() const noexcept override;

    tLevelBuildSite* fBuildSite() noexcept override { return this; }
    bool fIsFree() const override { return !fIsBusy(); }
    // The highlight layer of the site's tints shows while the site is highlighted.
    void fSetHighlighted(bool on) override;
    void fRefreshLook() override { ++mLookRefreshes; }
    bool fHighlighted() const noexcept { return mHighlighted; }
    Ekr::u32 fLookRefreshes() const noexcept { return mLookRefreshes; }

    // A unit stands on the site: the anchor's first child, or (a site without an anchor) the
    // turret that settled on it.
    bool fOccupied() const;
    Ekr::tEntity* fUnit() const;
    bool fIsBusy() const { return fOccupied() || mBuildingPlayer >= 0; }
    bool fCanTeamUse(Ekr::s32 team) const noexcept override { return mCapturable == 0 || mOwnerTeam == team; }

    // A turret settled on the site (the builder done), or left it (null; the builder kept, as a
    // replacement sells the old turret before it builds).
    void fSetTurret(Ekr::tEntity* turret);
    void fOnTurretPlaced(Ekr::tEntity* turret);
    void fOnTurretRemoved();
    // The marker's icon of a site of this size.
    Ekr::tFilePathPtr fSiteIcon() const;
    Ekr::tEntity* fTurret() const noexcept { return mTurret.fGetEntity(); }
    // The player building on the site, -1 for none.
    void fSetBuildingPlayer(Ekr::s32 player) noexcept { mBuildingPlayer = player; }
    Ekr::s32 fBuildingPlayer() const noexcept { return mBuildingPlayer; }

    // The site's capture zone below the level, at the site, for the player who used the site:
    // only on a neutral site that can be captured and has no zone yet. True when it came.
    bool fSpawnCaptureZone(tPlayer* player);
    bool fStartCapture(tPlayer& player) override { return fSpawnCaptureZone(&player); }
    // The zone spawned and not yet captured, once it has joined the level; null for none.
    const tCaptureZoneLogic* fCaptureZone() const noexcept { return mCaptureZone; }
    // The team takes the site: the players near it are offered it again by the new owner, and
    // every player with an in-game menu hears whether the site was captured or lost.
    void fSetOwnerTeam(Ekr::s32 team);
    // The build or upgrade menu of the site for the player, from the units' menu script.
    Gui::tRadialMenuPtr fMakeMenu(tPlayer& player);
    // The player pays the level's platform price for the site ("TryToUse"); by the player's
    // index among the game's players, as units are used.
    bool fTryToUse(tPlayer& player);
    bool fTryToUse(Ekr::s32 player) override;

    Ekr::s32 fSiteSize() const noexcept { return mSiteSize; }
    bool fCapturable() const noexcept { return mCapturable != 0; }
    Ekr::s32 fOwnerTeam() const noexcept { return mOwnerTeam; }
    Ekr::u32 fRingState() const noexcept { return mRingState; }
    Ekr::tEntity* fAnchor() const noexcept { return mAnchor; }
    Ekr::tShapeEntity* fCaptureArea() const noexcept { return mCaptureArea; }
    Ekr::tEntity* fCaptureRing() const noexcept { return mCaptureRing; }
    const tPlayerProximity& fProximity() const noexcept { return mProximity; }
    const std::vector<Ekr::tEntity*>& fStateGroup(Ekr::u32 state) const noexcept
    {
        return mStateGroups[state];
    }
    const Ekr::Math::tVec4f& fRingColour() const noexcept { return mRingColour; }
    // The site's two tint layers: the ownership colour (capturable sites; each ring state blends
    // its colour in anew) and the highlight. Their blend goes onto the ring as it changes.
    static constexpr Ekr::u32 cTintOwnership = 0;
    static constexpr Ekr::u32 cTintHighlight = 1;
    const tUnitTintStack& fTints() const noexcept { return mTints; }

    // The site's replicated state in a networked level (its use lock below it), kept with the
    // site; null offline.
    void fSetSyncComponent(const tNetSyncComponentPtr& component) { mSyncComponent = component; }
    tNetSyncComponent* fSyncComponent() const noexcept { return mSyncComponent.fGetRawPtr(); }

    // The level opens the site to a defender for the turn, or closes it: that user's versus text
    // is enabled (the control's projection shows it where the site is in view), or is hidden and
    // disabled.
    void fShowVersusText(const Ekr::tUser* user);
    void fHideVersusText(const Ekr::tUser* user);
    // The versus text over the site; null outside round-based versus play.
    Ekr::Gui::tWorldSpaceControl* fVersusText() const noexcept { return mVersusText.fGetRawPtr(); }
    // The HUD script whose "CanvasCreateControl" makes the versus text's canvases.
    static constexpr Ekr::u32 cVersusTextScript = 28;

    // "BuildSiteLogic" (base "UnitLogic"), with "OwnerTeam" (-1 while neutral) for the levels'
    // scripts.
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    Ekr::tFilePathPtr mCaptureZonePath;

private:
    // The players the proximity found entering and leaving, and a capture that completed.
    void fAnswerProximity();
    void fRefreshRingState();
    void fShowGroup(Ekr::u32 state, bool show);
    void fMakeVersusText();
    void fSetVersusText(const char* key);
    void fShowVersusTextToPlayers();

    Ekr::s32 mSiteSize = -1;
    Ekr::tEntity* mAnchor = nullptr;
    Ekr::s32 mBuildingPlayer = -1;
    Ekr::u32 mCapturable = 0;
    Ekr::tEntity* mCaptureRing = nullptr;
    Ekr::s32 mOwnerTeam = -1;
    Ekr::tShapeEntity* mCaptureArea = nullptr;
    Ekr::tRefCounterPtr<Ekr::tEntity> mOwnBox;
    tPlayerProximity mProximity;
    Ekr::u32 mRingState = 0;
    Ekr::u32 mPreviousRingState = 0;
    Ekr::Math::tVec4f mRingColour{0.0f, 0.0f, 0.0f, 0.0f};
    tUnitTintStack mTints;
    tCaptureZoneLogic* mCaptureZone = nullptr;
    Ekr::tRefCounterPtr<Ekr::tEntity> mCaptureZoneEntity;
    std::array<std::vector<Ekr::tEntity*>, 4> mStateGroups;
    Ekr::tEntityWeakPtr mTurret;
    bool mHighlighted = false;
    Ekr::u32 mLookRefreshes = 0;
    tNetSyncComponentPtr mSyncComponent;
    Ekr::Gui::tWorldSpaceControlPtr mVersusText;
    // The local players the versus text was made for, with their users.
    std::vector<std::pair<Ekr::u32, Ekr::tRefCounterPtr<Ekr::tUser>>> mVersusViewers;
};
} // namespace Gav
