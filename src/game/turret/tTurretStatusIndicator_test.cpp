#include "game/turret/tTurretLogic.hpp"

#include "game/hud/base/tHudTestScripts_test.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Gav
{
namespace
{
class TurretStatusIndicator : public Gui::Testing::tHudTestScripts
{
protected:
    std::string fJoinedCalls()
    {
        std::string text;
        for (const std::string& call : fTakeCalls())
        {
            text += call + "|";
        }
        return text;
    }
};

// The status indicator keeps its own record and sends each change to its meter: a status icon
// shows the full bar, progress goes as it is, and hiding hides it. Without a meter (nobody sees
// it) only the record changes.
TEST_F(TurretStatusIndicator, EveryChangeReachesTheMeterWhenThereIsOne)
{
    const Ekr::tRefCounterPtr<Ekr::tEntity> owner(new Ekr::tEntity());
    tTurretStatusIndicator unseen({}, owner.fGetRawPtr());
    unseen.mMeter = Gui::tWorldSpaceMeter::fCreateOver(Gui::tWorldSpaceMeter::cTurretIndicatorScript,
                                                       owner.fGetRawPtr(), Ekr::Math::tVec3f(0.0f, 0.0f, 0.0f));
    ASSERT_FALSE(unseen.mMeter);
    unseen.fShowStatusIcon(Ekr::tFilePathPtr("gui/textures/upgrade.png"));
    unseen.fSetStatusProgress(0.5f);
    EXPECT_FLOAT_EQ(unseen.mProgress, 0.5f);
    unseen.fHideStatus();
    EXPECT_FALSE(unseen.mShown);

    fMakeUser(0);
    tTurretStatusIndicator status({}, owner.fGetRawPtr());
    status.mMeter = Gui::tWorldSpaceMeter::fCreateOver(Gui::tWorldSpaceMeter::cTurretIndicatorScript,
                                                       owner.fGetRawPtr(), Ekr::Math::tVec3f(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(status.mMeter);
    EXPECT_EQ(status.mMeter->fParent(), owner.fGetRawPtr());
    EXPECT_EQ(fJoinedCalls(), "");
    status.fShowStatusIcon(Ekr::tFilePathPtr("gui/textures/upgrade.png"));
    EXPECT_TRUE(status.mShown);
    // Paths keep their text in the game's form, with backslashes.
    EXPECT_EQ(fJoinedCalls(), R"(SetIcon(gui\textures\upgrade.png)|Show()|SetPercent(1.00)|)");
    status.fSetStatusProgress(0.25f);
    status.fSetStatusProgress(1.5f);
    EXPECT_EQ(fJoinedCalls(), "SetPercent(0.25)|SetPercent(1.50)|");
    status.fSetIcon(Ekr::tFilePathPtr());
    status.fHideStatus();
    EXPECT_FALSE(status.mShown);
    EXPECT_EQ(fJoinedCalls(), "SetIcon()|Hide()|");
    Gui::tWorldSpaceMeter::fRemove(status.mMeter);
    status.mMeter.fRelease();
}
} // namespace
} // namespace Gav
