#include "game/app/tAppGraphicsSettings.hpp"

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
} // namespace
} // namespace Gav
