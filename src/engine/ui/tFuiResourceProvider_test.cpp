// The Flash UI's resource provider: the movies' load lists, the texture cache with its use
// counts and pins, the error texture for every name that finds nothing, and paths that leave
// the data tree.

#include "engine/ui/tFuiResourceProvider.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/base/threads/tEventually_test.hpp"
#include "engine/gfx/screen/tScreen.hpp"
#include "engine/gfx/screen/tScreenCreateOpts.hpp"
#include "engine/gfx/screen/tScreenDrawing.hpp"
#include "engine/gfx/textures/TextureFormats.hpp"
#include "engine/gfx/textures/tTextureFile.hpp"
#include "engine/scene/render/tRenderScene.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "engine/ui/tFuiTest_test.hpp"
#include "platform/flash/FlashPlayer.hpp"
#include "platform/flash/RendererKit.hpp"
#include "texc/TextureWriter.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
namespace
{
// A scene with nothing in it: the screen's constructor takes a scene, and these tests need only
// the screen's default textures and its device.
class tNoScene final : public Gfx::tRenderScene
{
public:
    void fUpdateEyeGroups(const Math::tVec3f&) override {}
    void fPrepareForCamera(const Gfx::tCamera&) override {}
    void fAddVisibleRenderables(const Gfx::tViewport&, Gfx::tRenderableLists&) override {}
};

// A provider of its own over the fixture's depot and a screen with its default textures, and
// texture files of 16 x 8 texels written below "data".
class FuiResourceProvider : public tFuiTest
{
protected:
    // The base fixture goes first because its device and depot are what the screen and the
    // provider work on.
    void SetUp() override
    {
        tFuiTest::SetUp();
        // A fatal assertion in the base set-up returns only from that function, so the failure has
        // to be asked for here, before the device is used.
        if (HasFatalFailure())
        {
            return;
        }
        Gfx::fRegisterTextureFileClasses();
        tDevice::fInstance() = mDevice;
        Gfx::tScreenCreateOpts options;
        options.mWidth = 320;
        options.mHeight = 180;
        mScreen = new Gfx::tScreen(mDevice.fGetRawPtr(), &mScene, options);
        tFuiSystem::fInstance().fSetScreen(mScreen.fGetRawPtr());
        // This provider stands beside the one the system owns, so its ids and cache start empty in
        // each test. The system is built before it and its own provider has taken the instance
        // name, so movies do not reach this one.
        mProvider = std::make_unique<tFuiResourceProvider>(tFuiSystem::fInstance());
    }
    // Takes things down in the reverse order: the provider while the system still has its screen,
    // then the system, whose own provider also lets its textures go, and the screen and the device
    // last.
    void TearDown() override
    {
        mProvider.reset();
        tFuiSystem::fInstance().fShutdown();
        tFuiSystem::fInstance().fSetScreen(nullptr);
        // The screen is null when the set-up stopped early.
        if (mScreen)
        {
            mScreen->fShutdown();
            mScreen.fRelease();
        }
        tDevice::fInstance().fRelease();
        tFuiTest::TearDown();
    }

    // Writes one image with one mip, every byte 0x40. The 16 x 8 size matters more than the
    // texels: it differs from both error textures (32 x 32 and 1 x 1), and its unequal sides would
    // show a width and height that were swapped.
    void fWriteTexture(const std::string& path)
    {
        Tools::tTextureSource source;
        source.mType = 0;
        source.mSemantic = 0;
        source.mFormat = 1;
        source.mWidth = 16;
        source.mHeight = 8;
        source.mMipCount = 1;
        source.mImages.resize(1);
        source.mImages[0].emplace_back(Gfx::fTextureMipBytes(1, 16, 8, 0), u8{0x40});
        const std::vector<u8> bytes = Tools::fWriteTextureFile(source);
        fWriteRaw(path, std::string(bytes.begin(), bytes.end()));
    }
    // Handles are compared by address, so a test can tell the error texture itself from a file
    // that happens to look like it.
    Gfx::tTexturePlatformHandle* fDefault(u32 which) const
    {
        return mScreen->fDrawing().fDefaultTexture(which).fPlatformHandle();
    }

    // Declared before the screen, which keeps a pointer to it, so that it is destroyed after the
    // screen.
    tNoScene mScene;
    tRefCounterPtr<Gfx::tScreen> mScreen;
    std::unique_ptr<tFuiResourceProvider> mProvider;
};

TEST_F(FuiResourceProvider, LoadListsCountIdsAndReportDone)
{
    tFuiResourceProvider& provider = *mProvider;
    EXPECT_EQ(provider.fCreateResourceLoadList(tStringPtr("menu")), 0);
    EXPECT_EQ(provider.fCreateResourceLoadList(tStringPtr("menu")), 1);
    // Destroying answers 0 for a known id and for an unknown one, so only the count and the done
    // state below show what happened.
    EXPECT_EQ(provider.fDestroyResourceLoadList(0), 0);
    EXPECT_EQ(provider.fDestroyResourceLoadList(7), 0) << "an unknown id does nothing";
    EXPECT_EQ(provider.fCreateResourceLoadList(tStringPtr("hud")), 2) << "ids are never reused";
    // Three lists made and one destroyed leave two; the unknown id 7 took nothing away.
    EXPECT_EQ(provider.fLoadListCount(), 2u);

    EXPECT_EQ(provider.fResourceLoadListDone(1), 1) << "an empty list is done";
    EXPECT_EQ(provider.fResourceLoadListDone(0), 0) << "a destroyed list is unknown";
    EXPECT_EQ(provider.fResourceLoadListDone(99), 0);

    // Player pictures are not files; unsafe paths never reach the depot. Either way the list
    // stays done and the depot sees nothing.
    fWriteTexture("data/gamerpic_00.pngb");
    // Textures lie both above "data" and inside it, where a bad path could lead if it were let
    // through or merely trimmed. The list then stays empty because the path was refused, not
    // because no file was there.
    fWriteTexture("outside.pngb");
    fWriteTexture("data/outside.pngb");
    const u32 resources = mDepot.fResourceCount();
    // Both kinds of slash are tried. "gui/../../outside.png" goes down one level and up two, so it
    // ends one level above "data" although it does not start with "..".
    for (const char* path :
         {"gamerpic_00.png", "..\\outside.png", "gui/../../outside.png", "/outside.png", "c:\\outside.png"})
    {
        EXPECT_EQ(provider.fAddTextureFileToResourceLoadList(1, path), 0) << path;
        EXPECT_EQ(provider.fResourceLoadListDone(1), 1) << path;
    }
    EXPECT_EQ(mDepot.fResourceCount(), resources);

    // A real file makes the list wait until it has loaded.
    fWriteTexture("data/gui/logo.pngb");
    EXPECT_EQ(provider.fAddTextureFileToResourceLoadList(2, "gui\\logo.png"), 0);
    // One more resource in the depot shows that the path with a backslash was accepted and its
    // load asked for.
    EXPECT_EQ(mDepot.fResourceCount(), resources + 1);
    EXPECT_TRUE(fEventually(
        [&]
        {
            // The condition drives the depot itself: the load is carried on by these updates while
            // the test waits.
            mDepot.fUpdateLoads();
            return provider.fResourceLoadListDone(2) == 1;
        }));
}

TEST_F(FuiResourceProvider, MoviesReachTheSystemsProviderThroughTheDataStore)
{
    tFuiDataStore& store = tFuiDataStore::fGlobalInstance();
    tDataStoreResult first;
    tDataStoreResult second;
    ASSERT_TRUE(
        store.fExecute(tFuiResourceProvider::cInstanceName, "fCreateResourceLoadList", {"menu"}, first));
    ASSERT_TRUE(
        store.fExecute(tFuiResourceProvider::cInstanceName, "fCreateResourceLoadList", {"menu"}, second));
    EXPECT_EQ(first.mKind, tDataStoreResult::cInt);
    // The system's provider outlives each test and its ids go on counting, so only the step
    // between two ids is certain, not their values.
    EXPECT_EQ(second.mInt, first.mInt + 1);
    tDataStoreResult done;
    ASSERT_TRUE(
        store.fExecute(tFuiResourceProvider::cInstanceName, "fResourceLoadListDone", {second.mInt}, done));
    EXPECT_EQ(done.mInt, 1);
    tDataStoreResult added;
    ASSERT_TRUE(store.fExecute(tFuiResourceProvider::cInstanceName, "fAddTextureFileToResourceLoadList",
                               {second.mInt, "gamerpic_00.png"}, added));
    EXPECT_EQ(added.mInt, 0);
    ASSERT_TRUE(
        store.fExecute(tFuiResourceProvider::cInstanceName, "fDestroyResourceLoadList", {second.mInt}, done));
    ASSERT_TRUE(
        store.fExecute(tFuiResourceProvider::cInstanceName, "fResourceLoadListDone", {second.mInt}, done));
    // The store answers for the destroyed list too: the call succeeds and its result is 0, as for
    // any unknown id.
    EXPECT_EQ(done.mInt, 0);
}

TEST_F(FuiResourceProvider, FileTexturesAreCountedAndPinsHoldThem)
{
    tFuiResourceProvider& provider = *mProvider;
    fWriteTexture("data/gui/icon.pngb");
    fWriteTexture("data/gui/pinned.pngb");
    const tResourceId icon = tFuiResourceProvider::fTextureId("gui/icon.png");
    s32 width = 0;
    s32 height = 0;
    Gfx::tTexturePlatformHandle* const first = provider.fFindTexture("gui/icon.png", width, height);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, fDefault(Gfx::tScreenDrawing::cMagentaTexture));
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 8);
    // Another case and another slash give the same resource id, so this look-up adds a second use
    // to the entry instead of making a new one.
    EXPECT_EQ(provider.fFindTexture("GUI\\icon.png", width, height), first) << "one entry per file";
    // Two look-ups are two uses, and the use word holds the count times two: 2 x 2 + 0 = 4, the
    // low bit being clear without a pin.
    EXPECT_EQ(provider.fUseWord(icon), 4u);
    provider.fReleaseTexture(first);
    EXPECT_EQ(provider.fCachedCount(), 1u) << "one use left";
    provider.fReleaseTexture(first);
    EXPECT_EQ(provider.fCachedCount(), 0u);
    // Neither a handle whose entry has gone nor the error texture is in the cache, so giving them
    // back must change nothing.
    provider.fReleaseTexture(first);
    provider.fReleaseTexture(fDefault(Gfx::tScreenDrawing::cMagentaTexture));

    const tResourceId pinned = tFuiResourceProvider::fTextureId("gui/pinned.png");
    EXPECT_TRUE(provider.fAcquireTexture(pinned, true));
    Gfx::tTexturePlatformHandle* const handle = provider.fFindTexture("gui/pinned.png", width, height);
    // More releases than look-ups: if the pinned entry counted, it would run out here and leave
    // the cache.
    for (int i = 0; i < 3; ++i)
    {
        provider.fReleaseTexture(handle);
    }
    EXPECT_EQ(provider.fCachedCount(), 1u);
    EXPECT_EQ(provider.fUseWord(pinned), 1u) << "a pinned entry counts no uses";

    // The file does not exist, so the answer is null and the one cached entry is still the pinned
    // texture.
    EXPECT_FALSE(provider.fAcquireTexture(tFuiResourceProvider::fTextureId("gui/none.png"), false));
    EXPECT_EQ(provider.fCachedCount(), 1u) << "a texture that did not load is not cached";
}

TEST_F(FuiResourceProvider, NamesThatFindNothingGetTheErrorTexture)
{
    fWriteTexture("data/gamerpic_a_b.pngb");
    fWriteTexture("outside.pngb");
    fWriteTexture("data/outside.pngb");
    struct tCase
    {
        const char* mVariable;
        u32 mTexture;
        s32 mSize;
    };
    // The variable is read at each look-up, so both settings can be tried on the same provider.
    for (const tCase& error : {tCase{"true", Gfx::tScreenDrawing::cMagentaTexture, 32},
                               tCase{"false", Gfx::tScreenDrawing::cBlackTexture, 1}})
    {
        const tScopedDevVar obvious("Fui_UseObviousErrorTexture", error.mVariable);
        // In turn: no name, a player picture that is not loaded, a file that does not exist, a
        // path that climbs out and an absolute path.
        for (const char* name : {"", "gamerpic_00", "gui/missing.png", "..\\outside.png", "/outside.png"})
        {
            const u32 before = mDepot.fResourceCount();
            s32 width = 0;
            s32 height = 0;
            EXPECT_EQ(mProvider->fFindTexture(name, width, height), fDefault(error.mTexture))
                << name << " " << error.mVariable;
            EXPECT_EQ(width, error.mSize) << name;
            EXPECT_EQ(height, error.mSize) << name;
            // Only the last two names begin with '.' or '/'. The missing file is a proper path,
            // which the depot may be asked for, so its count is not checked.
            if (name[0] == '.' || name[0] == '/')
            {
                EXPECT_EQ(mDepot.fResourceCount(), before) << name << " reached the depot";
            }
        }
    }
    EXPECT_EQ(mProvider->fCachedCount(), 0u);

    // Three pieces: a file name, not a player picture.
    s32 width = 0;
    s32 height = 0;
    EXPECT_NE(mProvider->fFindTexture("gamerpic_a_b.png", width, height),
              fDefault(Gfx::tScreenDrawing::cMagentaTexture));
    // The width of the written file shows that the texture came from disk; the error texture would
    // give 32.
    EXPECT_EQ(width, 16);
}
// The Flash player's substitution through the system's own provider: a file texture stays cached
// while the movie holds it and until the end of the frame in which the movie let it go; a
// preloaded one stays for good.
TEST_F(FuiResourceProvider, SubstitutedFileTexturesLiveUntilTheFrameEnds)
{
    tFuiSystem& ui = tFuiSystem::fInstance();
    tFuiResourceProvider& own = ui.fResourceProvider();
    fWriteTexture("data/gui/portrait.pngb");
    fWriteTexture("data/gui/logo.pngb");
    s32 width = 0;
    s32 height = 0;
    void* release = nullptr;
    void* const texture =
        Platform::Flash::Test::fSubstituteTexture("gui/portrait.png", width, height, release);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 8);
    EXPECT_EQ(own.fCachedCount(), 1u);
    // The release only queues the wrapper and the provider's use, which is why the cache and the
    // kit still count one each below.
    Platform::Flash::Test::fReleaseTexture(release, texture);
    EXPECT_EQ(own.fCachedCount(), 1u) << "still valid in this frame";
    EXPECT_EQ(ui.fRendererKit()->fWrappedTextures(), 1u);
    // No screen is needed: the queued textures are let go before the screen is looked at.
    ui.fEndFrame(nullptr);
    EXPECT_EQ(own.fCachedCount(), 0u);
    EXPECT_EQ(ui.fRendererKit()->fWrappedTextures(), 0u);

    // A missing texture is substituted by the error texture, which is never counted.
    void* const error = Platform::Flash::Test::fSubstituteTexture("gui/none.png", width, height, release);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(width, 32);
    Platform::Flash::Test::fReleaseTexture(release, error);
    ui.fEndFrame(nullptr);

    ui.fPreloadTexture(tFilePathPtr("gui/logo.png"));
    // The word is 1, the pin bit alone with a count of 0; the look-up below must leave it so.
    EXPECT_EQ(own.fUseWord(tFuiResourceProvider::fTextureId("gui/logo.png")), 1u);
    EXPECT_NE(ui.fFindTexture("gui/logo.png", width, height), nullptr);
    EXPECT_EQ(own.fUseWord(tFuiResourceProvider::fTextureId("gui/logo.png")), 1u)
        << "pinned: no uses counted";
}
} // namespace
} // namespace Ekr
