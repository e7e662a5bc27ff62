#include "engine/app/tEntityStatsProbe.hpp"

#include "engine/app/tGameAppBase.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Ekr
{
namespace
{
class tProbeApp : public tGameAppBase
{
public:
    tProbeApp() { fSceneGraphRef() = new tSceneGraph(); }
    ~tProbeApp() override { fSceneGraphRef().fRelease(); }
    void fConfigureApp(tApplicationInfo&, s32&) override {}
    void fMainPackage() override {}
    void fDebugText(std::ostream& out) override { out << "the application"; }
};

// Off: nothing is drawn and no text is made. On: the probe position and the application's
// description without a probe entity; with one, its box and its own description.
TEST(tEntityStatsProbe, TheOverlayFollowsItsSwitchAndTheProbe)
{
    tProbeApp app;
    // The text, once made, lasts the process: a repeated run finds the one made before.
    const Gui::tText* const madeBefore = tEntityStatsProbe::fOverlayText();
    tEntityStatsProbe::fDrawOverlay();
    EXPECT_EQ(tEntityStatsProbe::fOverlayText(), madeBefore);
    EXPECT_EQ(tEntityStatsProbe::fProbeLogic(), nullptr);

    tScopedDevVar render("Debug_EntityStats_Render", "true");
    tEntityStatsProbe::fSetProbePosition(Math::tVec3f(1.0f, 2.5f, -3.0f));
    tEntityStatsProbe::fDrawOverlay();
    ASSERT_NE(tEntityStatsProbe::fOverlayText(), nullptr);
    EXPECT_EQ(tEntityStatsProbe::fOverlayText()->fText(), "Probe Position: (1, 2.5, -3)\nthe application");
    EXPECT_EQ(tEntityStatsProbe::fOverlayText()->fPosition(), Math::tVec3f(740.0f, 40.0f, 0.0f));
    EXPECT_EQ(app.fCore().mDebugGeometry.fCounts().mBoxes, 0u);

    const tRefCounterPtr<tEntity> entity(new tEntity());
    tEntityStatsProbe::fSelectEntity(entity.fGetRawPtr());
    EXPECT_EQ(tEntityStatsProbe::fProbeEntity().fGetRawPtr(), entity.fGetRawPtr());
    tEntityStatsProbe::fDrawOverlay();
    EXPECT_EQ(app.fCore().mDebugGeometry.fCounts().mBoxes, 1u);
    EXPECT_NE(tEntityStatsProbe::fOverlayText()->fText().find("Entity (0x"), std::string::npos);
    tEntityStatsProbe::fClear();
    EXPECT_FALSE(tEntityStatsProbe::fProbeEntity());
}
} // namespace
} // namespace Ekr
