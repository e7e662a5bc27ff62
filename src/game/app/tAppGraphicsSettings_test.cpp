#include "game/app/tAppGraphicsSettings.hpp"

#include "engine/gfxscene/tGroundCoverCloud.hpp"

#include "platform/file/FileSystem.hpp"
#include "support/TempFolder.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
// The settings file of a folder: what it holds replaces the defaults, what it lacks or holds
// out of range keeps them, and a missing or broken file changes nothing.
TEST(tAppGraphicsSettings, TheFileReplacesTheDefaultsItHolds)
{
    TestSupport::tTempFolder folder("gavrolt-gfx");
    const Ekr::tFilePathPtr path(Platform::fHostFolderAsEnginePath(folder.fString()));

    tAppGraphicsSettings settings;
    EXPECT_FALSE(settings.fLoad(path)) << "no file";
    EXPECT_EQ(settings.mWidth, 1280u);
    EXPECT_EQ(settings.mHeight, 720u);
    EXPECT_EQ(settings.mFullScreen, 0u);

    folder.fWrite("gfxSettings.xml", "<GraphicsSettings Width=\"1920\" Height=\"99999\" FullScreen=\"1\" "
                                     "VSync=\"0\" ShadowQuality=\"7\"/>");
    EXPECT_TRUE(settings.fLoad(path));
    EXPECT_EQ(settings.mWidth, 1920u);
    EXPECT_EQ(settings.mHeight, 720u) << "no screen is that tall";
    EXPECT_EQ(settings.mFullScreen, 1u);
    EXPECT_EQ(settings.mVSync, 0u);
    EXPECT_EQ(settings.mShadowQuality, 1) << "no such quality";

    folder.fWrite("gfxSettings.xml", "<GraphicsSettings Width=");
    tAppGraphicsSettings broken;
    EXPECT_FALSE(broken.fLoad(path));
    EXPECT_EQ(broken.mWidth, 1280u);
}

// The grass distance: 3 (far) unless the file says otherwise within 0-3; applying it hands the
// ground cover its setting: 0 disables it (scale 1), 1 scales its distances by 0.25, 2 by 0.5,
// 3 by 1.
TEST(tAppGraphicsSettings, TheGrassDistanceReachesTheGroundCover)
{
    using Ekr::Gfx::tGroundCoverCloud;
    TestSupport::tTempFolder folder("gavrolt-gfx");
    const Ekr::tFilePathPtr path(Platform::fHostFolderAsEnginePath(folder.fString()));
    tAppGraphicsSettings settings;
    EXPECT_EQ(settings.mGrassDistance, 3);
    folder.fWrite("gfxSettings.xml", "<GraphicsSettings GrassDistance=\"4\"/>");
    ASSERT_TRUE(settings.fLoad(path));
    EXPECT_EQ(settings.mGrassDistance, 3) << "no such distance";
    struct tCase
    {
        const char* mFile;
        bool mDisabled;
        float mScale;
    };
    for (const tCase& c : {tCase{"<GraphicsSettings GrassDistance=\"0\"/>", true, 1.0f},
                           tCase{"<GraphicsSettings GrassDistance=\"1\"/>", false, 0.25f},
                           tCase{"<GraphicsSettings GrassDistance=\"2\"/>", false, 0.5f},
                           tCase{"<GraphicsSettings GrassDistance=\"3\"/>", false, 1.0f}})
    {
        folder.fWrite("gfxSettings.xml", c.mFile);
        ASSERT_TRUE(settings.fLoad(path));
        settings.fApply();
        EXPECT_EQ(tGroundCoverCloud::fDisabledBySettings(), c.mDisabled) << c.mFile;
        EXPECT_EQ(tGroundCoverCloud::fDistanceScale(), c.mScale) << c.mFile;
    }
    tAppGraphicsSettings().fApply();
}
} // namespace
} // namespace Gav
