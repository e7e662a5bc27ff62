#pragma once

// The plates level content hangs over a unit: for every local player, in that player's viewport
// alone, the name of the player controlling the unit and a team picture, side by side and
// turned to that player's camera. Each local player has a plate of its own (a world-space text
// and a billboard below the logic's entity). All plates hide while the game is paused or a
// scripted path camera flies (`fSetAllHidden`) and while "Player_NamePlate_AllowShow" is off.
// Main thread only.

#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "engine/scene/world/tLogic.hpp"
#include "game/level/units/tDerivedLogic.hpp"
#include "game/player/tPlayerWeakPtr.hpp"

#include <functional>
#include <string>
#include <vector>

namespace Ekr
{
class tScriptVm;
}

namespace Gav
{
class tPlayer;
class tUnitLogic;

class tPlayerNamePlateLogic : public tDerivedLogic<tPlayerNamePlateLogic, Ekr::tLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;
    static constexpr Ekr::u32 cTeamCount = 3;

    struct tPlate
    {
        tPlayerWeakPtr mViewer;
        Ekr::tEntityWeakPtr mText;
        Ekr::tEntityWeakPtr mPicture;
        // Half the length of the row of picture and name.
        Ekr::f32 mHalfLength = 0.0f;
    };

    // Visits the local players; the game's by default (its application's local players).
    using tLocalPlayers = std::function<void(const std::function<void(tPlayer&)>&)>;
    static void fSetLocalPlayers(tLocalPlayers localPlayers);

    // Hides every plate of every unit while set (pause, scripted path cameras).
    static void fSetAllHidden(bool hidden) noexcept;
    static bool fAllHidden() noexcept;

    // The player whose name the viewer's plate shows, null for none: the unit's controller (else
    // its driver) unless that is the viewer itself; without one, the viewer when
    // `ignoreUnderControl`. A unit of the viewer's enemy team in a round-based mode shows none.
    static const tPlayer* fNamedPlayer(const tPlayer& viewer, bool hasUnit, bool enemyInRound,
                                       const tPlayer* controller, bool ignoreViewport, bool ignoreUnderControl);
    // The team whose picture the viewer sees for a turret of that team (-1: not a turret), -1
    // for none: teams 0 to 2, to the turret's enemies only unless `ignoreTeam`.
    static Ekr::s32 fPictureTeam(Ekr::s32 turretTeam, const tPlayer& viewer, bool ignoreTeam);
    // Half the row's length: half the picture, half the scaled name and half the gap when both.
    static Ekr::f32 fHalfLength(bool picture, bool text, Ekr::f32 textWidth);
    // The name text's matrix below the logic's entity: the camera's unit axes scaled by the name
    // scale, moved along the row past the picture and across it to centre the line on it.
    static Ekr::Math::tMat3f fTextFrame(const Ekr::Math::tMat3f& cameraAxes, Ekr::f32 halfLength, bool picture,
                                        Ekr::f32 lineHeight);

    tPlayerNamePlateLogic();
    ~tPlayerNamePlateLogic() override;

    void fOnSpawn() override;
    void fOnDelete() override;
    void fOnPause(Ekr::u32 pauseMask) override;
    void fActST(Ekr::f32 step) override;
    void fPreRenderST(Ekr::f32 step) override;

    // "SetTeamTexturePath": a team above 2 or an unchanged path is ignored; otherwise every
    // plate's picture is made again.
    void fSetTeamTexturePath(Ekr::u32 team, const Ekr::tFilePathPtr& path);
    const Ekr::tFilePathPtr& fTeamTexturePath(Ekr::u32 team) const noexcept { return mTeamTextures[team]; }

    Ekr::u32 fPlateCount() const noexcept { return static_cast<Ekr::u32>(mPlates.size()); }
    const tPlate& fPlate(Ekr::u32 index) const noexcept { return mPlates[index]; }
    Ekr::tEntity* fWatchedEntity() const noexcept { return mWatched.fGetEntity(); }

    // Script class "PlayerNamePlateLogic".
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

private:
    tUnitLogic* fWatchedUnit() const;
    std::u16string fDisplayName(const tPlayer& viewer) const;
    Ekr::tFilePathPtr fPicturePath(const tPlayer& viewer) const;
    void fUpdateText(tPlate& plate);
    void fUpdatePicture(tPlate& plate);
    void fLayOut(tPlate& plate);
    // The logic's entity and all below it hidden while every plate is or showing is off.
    void fApplyVisibility();
    static void fDeletePart(Ekr::tEntityWeakPtr& part);

    Ekr::tEntityWeakPtr mWatched;
    std::vector<tPlate> mPlates;
    Ekr::tFilePathPtr mTeamTextures[cTeamCount];
};
} // namespace Gav
