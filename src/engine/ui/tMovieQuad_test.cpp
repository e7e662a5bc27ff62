// The canvases that show outside content: the movie quad (its video rectangle, its end report,
// what it does without a movie) and the gamer-picture frame (inert on this platform).

#include "engine/ui/tMovieQuad.hpp"

#include "engine/gfx/device/tRecordingDeviceTest_test.hpp"
#include "engine/script/tScriptTestVm_test.hpp"
#include "engine/ui/tGamerPictureQuad.hpp"
#include "platform/file/FileSystem.hpp"
#include "platform/video/VideoFile.hpp"
#include "platform/video/VideoPlayer.hpp"
#include "support/TempFolder.hpp"

#include <gtest/gtest.h>

namespace Ekr::Gui
{
namespace
{
// The engine's device on the recording back end, a script VM with the two classes, and movies
// below a fresh root folder.
class CanvasMovies : public Gfx::tRecordingDeviceTest
{
protected:
    void SetUp() override
    {
        Gfx::tRecordingDeviceTest::SetUp();
        tDevice::fInstance() = mDevice;
        Platform::fSetRootFolder(mTemp.fString());
        Platform::Video::Test::fReset();
        mScript.SetUp();
        tMovieQuad::fExportScriptInterface(mScript.fVm());
        tGamerPictureQuad::fExportScriptInterface(mScript.fVm());
        ASSERT_TRUE(mScript.fRun("::ends <- 0; function OnEnd() { ::ends += 1; }"));
    }
    void TearDown() override
    {
        mScript.TearDown();
        Platform::Video::Test::fReset();
        Platform::fSetRootFolder(".");
        tDevice::fInstance().fRelease();
        Gfx::tRecordingDeviceTest::TearDown();
    }
    // A movie of two solid frames at 30 per second.
    void fWriteMovie(const char* name)
    {
        Platform::Video::tVideoSource source;
        source.mHeader = {4, 2, 2, 30, 1, 0, 1};
        source.mFrames.assign(2,
                              {std::vector<u8>(8, 16), std::vector<u8>(2, 128), std::vector<u8>(2, 128), {}});
        std::string error;
        const std::vector<u8> bytes = Platform::Video::fWriteVideo(source, error);
        mTemp.fWrite(name, std::string(bytes.begin(), bytes.end()));
    }
    tScriptObject fClosure() { return mScript.fVm().fRootTable().fGetSlot("OnEnd"); }
    s32 fEnds() { return mScript.fEval<s32>("::ends"); }

    struct tScript : tScriptTestVm
    {
        void TestBody() override {}
        using tScriptTestVm::fEval;
        using tScriptTestVm::fRun;
        using tScriptTestVm::fVm;
        using tScriptTestVm::SetUp;
        using tScriptTestVm::TearDown;
    };
    tScript mScript;
    const TestSupport::tTempFolder mTemp{"gavrolt-movie-quads"};
};

TEST_F(CanvasMovies, TheVideoRectangleFollowsTheQuadInWholePixels)
{
    tCanvasFrame root;
    root.fSetPosition(Math::tVec3f(10.0f, 20.0f, 0.0f));
    auto* quad = new tMovieQuad;
    root.fAddChild(quad);
    quad->fSetMovie("missing.vid", 0);
    ASSERT_NE(quad->fPlayer(), nullptr);
    quad->fSetPosition(Math::tVec3f(0.4f, 0.6f, 0.0f));
    quad->fSetRect(Math::tVec2f(320.0f, 180.0f));
    // Top floor(20.6 + 0.5), left floor(10.4 + 0.5), and the size added.
    const tMoviePlayer::tRect& rect = quad->fPlayer()->fRect();
    EXPECT_EQ(rect.mTop, 21);
    EXPECT_EQ(rect.mLeft, 10);
    EXPECT_EQ(rect.mBottom, 201);
    EXPECT_EQ(rect.mRight, 330);
    EXPECT_EQ(quad->fLocalRect().mBottom, 180.0f);

    quad->fRefreshVideoRect(5, 6, -20, 10);
    EXPECT_EQ(quad->fPlayer()->fRect().mRight, 330) << "a negative width keeps the rectangle";
    quad->fRefreshVideoRect(5, 6, 20, 10);
    EXPECT_EQ(quad->fPlayer()->fRect().mRight, 25);
    EXPECT_EQ(quad->fPlayer()->fRect().mBottom, 16);

    // Drawn while shown, with or without alpha.
    struct tItems final : tCanvasDrawTarget
    {
        void fAddScreenSpaceItem(const Gfx::tRenderRecord& item) override { mItems.push_back(item); }
        std::vector<Gfx::tRenderRecord> mItems;
    } items;
    quad->fSetAlpha(0.0f);
    root.fAddToRenderList(items);
    ASSERT_EQ(items.mItems.size(), 1u);
    EXPECT_EQ(items.mItems[0].mBatch.fGetRawPtr(), tMovieQuad::fSharedBatch());
    quad->fSetInvisible(true);
    root.fAddToRenderList(items);
    EXPECT_EQ(items.mItems.size(), 1u);
}

TEST_F(CanvasMovies, TheEndIsReportedOncePerMovie)
{
    tMovieQuad quad;
    // No movie: nothing happens and nothing is read.
    quad.fPause(false);
    quad.fSetVolume(1.5f);
    EXPECT_EQ(quad.fVolume(), 0.0f);
    EXPECT_EQ(quad.fTotalTimeInSeconds(), 0.0f);
    quad.fSetOnFinished(fClosure());
    quad.fOnTick(0.1f);
    EXPECT_EQ(fEnds(), 0);

    // A movie that cannot open has finished: reported at the next tick, once.
    quad.fSetMovie("missing.vid", 0);
    quad.fOnTick(0.1f);
    quad.fOnTick(0.1f);
    EXPECT_EQ(fEnds(), 1);

    // A new movie reports its own end; cleared before it, nothing is called, and set again
    // after it, the next tick calls it.
    fWriteMovie("clip.vidb");
    quad.fSetMovie("clip.vid", 0);
    EXPECT_FLOAT_EQ(quad.fTotalTimeInSeconds(), 2.0f / 30.0f);
    quad.fSetVolume(3.0f);
    EXPECT_EQ(quad.fVolume(), 2.0f);
    quad.fOnTick(0.1f);
    EXPECT_EQ(fEnds(), 1) << "still playing";
    quad.fClearOnFinished();
    quad.fSetMovie("missing.vid", 0);
    quad.fOnTick(0.1f);
    EXPECT_EQ(fEnds(), 1);
    quad.fSetOnFinished(fClosure());
    quad.fOnTick(0.1f);
    EXPECT_EQ(fEnds(), 2);
}

TEST_F(CanvasMovies, ScriptsMakeBothClassesAndThePictureNeverArrives)
{
    ASSERT_TRUE(mScript.fRun("::quad <- ::Gui.MovieQuad(); ::quad.SetRect(64.0, 32.0);"
                             "::quad.OnFinished = OnEnd; ::quad.Volume = 0.5;"
                             "::length <- ::quad.TotalTimeInSeconds(); ::quad.ClearOnFinished();"
                             "::picture <- ::Gui.GamerPictureQuad(); ::picture.SetTexture(null, null, true);"
                             "::picture.UnsetTexture();"));
    EXPECT_EQ(mScript.fEval<f32>("::length"), 0.0f);
    EXPECT_TRUE(mScript.fEval<bool>("::quad.OnFinished == null"));

    tGamerPictureQuad picture;
    const u32 children = picture.fChildCount();
    picture.fUnsetTexture();
    EXPECT_EQ(picture.fPictureState(), tGamerPictureQuad::cPictureNone);
    EXPECT_EQ(picture.fChildCount(), children);
    picture.fRequestPicture(0, 0x0110000100000001ull, true);
    EXPECT_EQ(picture.fPictureState(), tGamerPictureQuad::cPictureRequested);
    for (int i = 0; i < 3; ++i)
    {
        picture.fOnTick(0.1f);
    }
    EXPECT_EQ(picture.fPictureState(), tGamerPictureQuad::cPictureRequested);
    picture.fUnsetTexture();
    EXPECT_EQ(picture.fPictureState(), tGamerPictureQuad::cPictureNone);
}
} // namespace
} // namespace Ekr::Gui
