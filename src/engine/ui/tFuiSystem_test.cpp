/*
 * Drives the one tFuiSystem instance from start-up to the end of a frame and checks the result
 * through the Flash library's test counters and the device's recorded calls. Movies are loaded
 * into players, which sit in the preloaded or the active list, get ticked and drawn, and call
 * native functions registered by name. Objects let go inside a frame are destroyed only by
 * fEndFrame, which several tests rely on. Because the system is a single shared instance, tests
 * put back the global settings, screen, provider and HUD root they change. The later tests add a
 * screen and Flash canvases on top.
 */
#include "engine/ui/tFuiSystem.hpp"
#include "engine/ui/tFuiCanvas.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/gfx/allocators/tSliceAllocator.hpp"
#include "engine/ui/canvas/tCanvas.hpp"
#include "engine/gfx/screen/tScreen.hpp"
#include "engine/gfx/screen/tScreenCreateOpts.hpp"
#include "engine/scene/render/tRenderScene.hpp"
#include "engine/ui/tFuiFunction.hpp"
#include "engine/ui/tFuiTest_test.hpp"
#include "platform/flash/RendererKit.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
namespace
{
namespace Flash = Platform::Flash;

// A movie at ten frames a second whose functions call native functions.
constexpr const char* cCallingMovie = R"(
movie tMenuRoot
rate 10
frames 3
function tMenu.fHello
  call tTest.fHello 1 "two"
  call tTest.fNobody
end
function tMenu.fEcho
  call tTest.fEcho $*
end
function tMenu.fNoArgs
end
)";

class FuiSystem : public tFuiTest
{
protected:
    // The base set-up runs first, because the device and fWriteMovie come from that fixture. The
    // movie is written again for each test.
    void SetUp() override
    {
        tFuiTest::SetUp();
        fWriteMovie("gui/flash/menu.swf", cCallingMovie);
    }
    static tFilePathPtr fMenu() { return tFilePathPtr("gui/flash/menu.swf"); }
};

// A newly constructed record and the system's shared defaults must agree field by field. The byte
// limits are the 16384, 25600 and 1024KB seen in the memory report.
TEST(FuiLimits, TheDefaultRecord)
{
    const tFuiLimits fresh;
    const tFuiLimits& defaults = tFuiSystem::fDefaultLimits();
    for (const tFuiLimits* limits : {&fresh, &defaults})
    {
        EXPECT_EQ(limits->mRenderTargetHandles, 1);
        EXPECT_EQ(limits->mRenderTargetBytes, 16777216);
        EXPECT_EQ(limits->mTextureHandles, 200);
        EXPECT_EQ(limits->mTextureBytes, 26214400);
        EXPECT_EQ(limits->mVertexBufferHandles, 1000);
        EXPECT_EQ(limits->mVertexBufferBytes, 1048576);
        EXPECT_EQ(limits->mReserved[0], 0);
        EXPECT_EQ(limits->mReserved[1], 0);
    }
}

TEST_F(FuiSystem, StartUpGivesTheKitTheLimitsUnlessTheDefaultsAreForced)
{
    tFuiSystem& ui = tFuiSystem::fInstance();
    // No handle or byte limit here equals its default, so a kit that was still holding the
    // defaults would fail the checks below.
    const tFuiLimits game{10, 134217728, 400, 52428800, 2000, 2097152, {0, 0}};
    ui.fStartup(mDevice.fGetRawPtr(), game);
    // Asks the kit itself and not the system's copy. Kinds 0, 1 and 2 are render targets, textures
    // and vertex buffers, in the order of the record's pairs.
    const auto kitLimits = [&ui](u32 kind)
    {
        s32 handles = 0;
        s32 bytes = 0;
        ui.fRendererKit()->fResourceLimits(kind, handles, bytes);
        return std::pair<s32, s32>(handles, bytes);
    };
    ASSERT_NE(ui.fRendererKit(), nullptr);
    EXPECT_EQ(kitLimits(0), (std::pair<s32, s32>(10, 134217728)));
    EXPECT_EQ(kitLimits(1), (std::pair<s32, s32>(400, 52428800)));
    EXPECT_EQ(kitLimits(2), (std::pair<s32, s32>(2000, 2097152)));
    EXPECT_EQ(ui.fLimits().mTextureHandles, 400);
    {
        const tScopedDevVar forced("Fui_Limits_ForceUseDefaults", "true");
        // Starting again on the running system has to hand the limits over anew: the same game
        // record now yields 1 and 16777216 for render targets, not 10 and 134217728.
        ui.fStartup(mDevice.fGetRawPtr(), game);
        EXPECT_EQ(kitLimits(0), (std::pair<s32, s32>(1, 16777216)));
        EXPECT_EQ(kitLimits(2), (std::pair<s32, s32>(1000, 1048576)));
    }
    // The player's memory comes from the program: its first player takes some.
    const tFuiPlayerPtr player = ui.fCreatePlayer(fMenu());
    ASSERT_TRUE(player);
    EXPECT_GT(Flash::Test::fBytesInUse(), 0u);
}

// Geometry written into the shared allocators is sent at frame begins once the UI layer runs,
// whether or not a movie ever loads: the writes of every frame must not pile up unsent.
TEST_F(FuiSystem, StartingTheUiSendsTheAllocatorsWritesAtEachFrameBegin)
{
    // The switch is global, so its value is kept and put back for other tests. It is turned off
    // first, so that finding it on can only be the work of fStartup. EXPECT does not leave the
    // test, so the last line runs even when the check fails.
    const bool wasEnabled = Gfx::fPendingUploadsEnabled();
    Gfx::fSetPendingUploadsEnabled(false);
    tFuiSystem::fInstance().fStartup(mDevice.fGetRawPtr(), tFuiLimits());
    EXPECT_TRUE(Gfx::fPendingUploadsEnabled());
    Gfx::fSetPendingUploadsEnabled(wasEnabled);
}

TEST_F(FuiSystem, APreloadedPlayerIsReusedOnlyWithFlagZero)
{
    tFuiSystem& ui = tFuiSystem::fInstance();
    // Preloading creates and initialises the player but leaves it out of the active list; it waits
    // until a load with flag 0 takes it.
    ui.fPreloadMovie(fMenu());
    ASSERT_EQ(ui.fPreloadedPlayers().fCount(), 1u);
    const tFuiPlayerPtr preloaded = ui.fPreloadedPlayers()[0];
    EXPECT_EQ(Flash::Test::fInitializations(preloaded->fHandle()), 1u);

    const tFuiPlayerPtr fresh = ui.fLoadAndPlayMovie(fMenu(), 1);
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, preloaded) << "a non-zero flag makes a second player";
    EXPECT_EQ(ui.fPreloadedPlayers().fCount(), 1u) << "the preloaded one stays preloaded";
    EXPECT_EQ(Flash::Test::fInitializations(fresh->fHandle()), 1u);

    const tFuiPlayerPtr reused = ui.fLoadAndPlayMovie(fMenu(), 0);
    EXPECT_EQ(reused, preloaded);
    EXPECT_EQ(ui.fPreloadedPlayers().fCount(), 0u);
    // The fresh player and the reused one. Reuse moves the preloaded player from one list to the
    // other, so it is counted only here.
    EXPECT_EQ(ui.fActivePlayers().fCount(), 2u);
    EXPECT_EQ(Flash::Test::fInitializations(preloaded->fHandle()), 1u) << "not initialised again";

    EXPECT_FALSE(ui.fLoadAndPlayMovie(tFilePathPtr("gui/flash/missing.swf"), 0));
}

TEST_F(FuiSystem, ALibraryPathLoadedTwiceMakesOneLibrary)
{
    tFuiSystem& ui = tFuiSystem::fInstance();
    EXPECT_TRUE(ui.fLoadLibrary(fMenu()));
    // The .swf and .swfb spellings name the same library. The second load reports success without
    // making another one.
    EXPECT_TRUE(ui.fLoadLibrary(tFilePathPtr("gui/flash/menu.swfb")));
    EXPECT_EQ(ui.fLibraryCount(), 1u);
    EXPECT_EQ(Flash::Test::fLiveLibraries(), 1u);
    EXPECT_FALSE(ui.fLoadLibrary(tFilePathPtr("gui/flash/missing.swf")));
    // Loads are not counted: after two successful loads a single unload removes the library, and
    // the next unload finds nothing.
    EXPECT_TRUE(ui.fUnloadLibrary(fMenu()));
    EXPECT_FALSE(ui.fUnloadLibrary(fMenu()));
    EXPECT_EQ(Flash::Test::fLiveLibraries(), 0u);
}

// A movie that makes no player is named with the reason in one warning line, however often a
// screen asks for it: one whose version word the player does not play (the movie form's version
// word follows its "FUIM" magic), one cut short at 100 bytes (its file's own records end inside
// the header) and one that is not there. Nothing is played, as a library neither.
TEST_F(FuiSystem, AMovieThatMakesNoPlayerIsNamedWithTheReasonOnce)
{
    std::vector<u8> image;
    std::string error;
    ASSERT_TRUE(Tools::fCompileMovieSource(cCallingMovie, image, error)) << error;
    std::string versionFour(image.begin(), image.end());
    const std::size_t magic = versionFour.find("FUIM");
    ASSERT_NE(magic, std::string::npos);
    // Guards the patch below: should the version byte move or change its value, the test stops
    // here instead of damaging some other part of the image.
    ASSERT_EQ(versionFour[magic + 4], 3) << "the movie form's version";
    versionFour[magic + 4] = 4;
    fWriteRaw("data/gui/flash/version4.swfb", versionFour);
    fWriteRaw("data/gui/flash/cut100.swfb", std::string(image.begin(), image.begin() + 100));
    // The same bytes under another name, so that the refusal as a library is counted apart from
    // the refusal as a movie.
    fWriteRaw("data/gui/flash/libversion4.swfb", versionFour);

    tFuiSystem& ui = tFuiSystem::fInstance();
    tLogCapture log;
    // With two rounds, version4 is asked for four times, twice through fCreatePlayer and twice
    // through fLoadAndPlayMovie, yet only one line may appear.
    for (int time = 0; time < 2; ++time)
    {
        EXPECT_FALSE(ui.fCreatePlayer(tFilePathPtr("gui/flash/version4.swf")));
        EXPECT_FALSE(ui.fLoadAndPlayMovie(tFilePathPtr("gui/flash/version4.swf"), 1));
        EXPECT_FALSE(ui.fLoadAndPlayMovie(tFilePathPtr("gui/flash/cut100.swf"), 1));
        EXPECT_FALSE(ui.fLoadAndPlayMovie(tFilePathPtr("gui/flash/absent.swf"), 1));
        EXPECT_FALSE(ui.fLoadLibrary(tFilePathPtr("gui/flash/libversion4.swf")));
    }
    EXPECT_EQ(ui.fActivePlayers().fCount(), 0u);
    EXPECT_EQ(Flash::Test::fLivePlayers(), 0u);
    EXPECT_EQ(Flash::Test::fLiveLibraries(), 0u);
    const std::string text = log.fText();
    // Counts how often a text occurs in the log. The expected texts include the line end, so
    // nothing may follow the reason.
    const auto lines = [&text](const std::string& line)
    {
        std::size_t count = 0;
        for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        {
            ++count;
        }
        return count;
    };
    EXPECT_EQ(lines("WARNING: movie file data\\gui\\flash\\version4.swfb refused: a movie version this "
                    "player does not play\n"),
              1u)
        << text;
    // A cut movie is refused by the load-in-place reader, which names it once with its reason.
    EXPECT_EQ(lines("WARNING: load-in-place file data\\gui\\flash\\cut100.swfb refused: truncated\n"), 1u)
        << text;
    // The shorter text would also catch a second line about the cut file that has another
    // beginning or gives another reason.
    EXPECT_EQ(lines("cut100.swfb refused"), 1u) << text;
    EXPECT_EQ(lines("WARNING: cannot load gui\\flash\\absent.swfb: not found; the screen that plays it "
                    "shows nothing\n"),
              1u)
        << text;
    EXPECT_EQ(lines("WARNING: movie library file data\\gui\\flash\\libversion4.swfb refused: a movie "
                    "version this player does not play\n"),
              1u)
        << text;
}

TEST_F(FuiSystem, AnUnreadyPlayerTicksOnlyWhenForced)
{
    tFuiSystem& ui = tFuiSystem::fInstance();
    const tFuiPlayerPtr player = ui.fLoadAndPlayMovie(fMenu(), 1);
    ASSERT_TRUE(player);
    ui.fTick();
    EXPECT_EQ(Flash::Test::fTicks(player->fHandle()), 0u) << "no frame is due yet";
    {
        // The value is the number of ticks to force: 2 ticks the player twice although no frame is
        // due.
        const tScopedDevVar forced("Fui_ForceTick", "2");
        ui.fTick();
        EXPECT_EQ(Flash::Test::fTicks(player->fHandle()), 2u);
    }
    // The forced ticks moved the next frame 0.3 s on: after 0.35 s one frame is due, after 0.55 s
    // two more, both caught up in one tick of the system.
    sNow += 0.35;
    ui.fTick();
    EXPECT_EQ(Flash::Test::fTicks(player->fHandle()), 3u);
    sNow += 0.2;
    ui.fTick();
    EXPECT_EQ(Flash::Test::fTicks(player->fHandle()), 5u);
}

TEST_F(FuiSystem, APlayerReleasedMidFrameGoesOnlyAtTheEndOfTheFrame)
{
    tFuiSystem& ui = tFuiSystem::fInstance();
    tFuiPlayerPtr player = ui.fLoadAndPlayMovie(fMenu(), 1);
    ASSERT_TRUE(player);
    // The handle is copied out because the player object cannot be asked once the last reference
    // here is gone.
    const Flash::tPlayer handle = player->fHandle();
    // Stopping takes the player off the active list, which would otherwise keep a reference to it.
    // The release below then drops the test's own reference, but destruction still waits for
    // fEndFrame, here called without a screen.
    player->fStop();
    EXPECT_EQ(ui.fActivePlayers().fCount(), 0u);
    player.fRelease();
    EXPECT_EQ(Flash::Test::fLivePlayers(), 1u) << "still alive inside the frame";
    ui.fEndFrame(nullptr);
    EXPECT_EQ(Flash::Test::fLivePlayers(), 0u);
    EXPECT_EQ(Flash::Test::fCallsOf(handle).back(), "Destroy");
}

TEST_F(FuiSystem, ResumingAnActivePlayerDoesNotListItTwice)
{
    tFuiSystem& ui = tFuiSystem::fInstance();
    const tFuiPlayerPtr player = ui.fLoadAndPlayMovie(fMenu(), 1);
    // The player is already active after loading, so both calls find it listed and must leave the
    // count at 1. Pausing takes it off the list, and only then does resuming add it again.
    ui.fSetMoviePaused(player.fGetRawPtr(), false);
    ui.fSetMoviePaused(player.fGetRawPtr(), false);
    EXPECT_EQ(ui.fActivePlayers().fCount(), 1u);
    ui.fSetMoviePaused(player.fGetRawPtr(), true);
    EXPECT_EQ(ui.fActivePlayers().fCount(), 0u);
    ui.fSetMoviePaused(player.fGetRawPtr(), false);
    EXPECT_EQ(ui.fActivePlayers().fCount(), 1u);
}

TEST_F(FuiSystem, MoviesCallTheFirstRegistrationAndUnknownNamesChangeNothing)
{
    tFuiSystem& ui = tFuiSystem::fInstance();
    // The registered lambdas capture nothing, so they report through statics. These keep their
    // values between runs in one process and are therefore reset below.
    static u32 sFirst = 0;
    static u32 sSecond = 0;
    static tFuiPlayer* sCaller = nullptr;
    static s32 sNumber = 0;
    static std::string sText;
    sFirst = sSecond = 0;
    // The first registration wins, so one left from an earlier run would shadow the function
    // registered next. The result does not matter here.
    ui.fUnregisterFunction("tTest.fHello");
    EXPECT_TRUE(ui.fRegisterFunction("tTest.fHello",
                                     [](Fui::tFuiFuncParams& params)
                                     {
                                         ++sFirst;
                                         sCaller = params.fPlayer();
                                         sNumber = params.fNextInt();
                                         sText = params.fNextString();
                                     }));
    EXPECT_FALSE(ui.fRegisterFunction("tTest.fHello", [](Fui::tFuiFuncParams&) { ++sSecond; }));
    EXPECT_FALSE(ui.fUnregisterFunction("tTest.fAbsent"));
    // Taken after the registration and compared after the movie has run: tMenu.fHello also calls
    // tTest.fNobody, which must not add an entry.
    const u32 functions = static_cast<u32>(ui.fNativeFunctions().fCount());

    const tFuiPlayerPtr player = ui.fLoadAndPlayMovie(fMenu(), 1);
    ASSERT_TRUE(player->fCallFunction(tFuiCallDesc{tStringPtr("tMenu.fHello"), {}}));
    EXPECT_EQ(sFirst, 1u);
    EXPECT_EQ(sSecond, 0u);
    EXPECT_EQ(sCaller, player.fGetRawPtr());
    EXPECT_EQ(sNumber, 1);
    EXPECT_EQ(sText, "two");
    EXPECT_EQ(ui.fNativeFunctions().fCount(), functions) << "the unknown call registered nothing";

    // A movie no player of the lists owns still reaches the function, with a reader that fails.
    const tFuiPlayerPtr unlisted = ui.fCreatePlayer(fMenu());
    ASSERT_TRUE(unlisted->fCallFunction(tFuiCallDesc{tStringPtr("tMenu.fHello"), {}}));
    EXPECT_EQ(sFirst, 2u);
    EXPECT_EQ(sCaller, nullptr);
    EXPECT_EQ(sNumber, 0);
    EXPECT_EQ(sText, "");

    EXPECT_TRUE(ui.fUnregisterFunction("tTest.fHello"));
    // The movie's own function exists, so the call still succeeds; only the native call inside it
    // now reaches nothing, and the count stays at 2.
    ASSERT_TRUE(player->fCallFunction(tFuiCallDesc{tStringPtr("tMenu.fHello"), {}}));
    EXPECT_EQ(sFirst, 2u);
}

TEST_F(FuiSystem, CallsByPathCarryTheirArgumentsByKind)
{
    tFuiSystem& ui = tFuiSystem::fInstance();
    static std::vector<std::string> sSeen;
    sSeen.clear();
    ui.fUnregisterFunction("tTest.fEcho");
    ui.fRegisterFunction("tTest.fEcho",
                         [](Fui::tFuiFuncParams& params)
                         {
                             u32 word = 0;
                             f32 number = 0.0f;
                             bool flag = false;
                             std::string text;
                             // Each read moves on to the next argument, so the reads must follow
                             // the order in which the call adds them. The negative number comes
                             // out as an unsigned word and is cast back to give -3.
                             params.fNextPtr(word);
                             sSeen.push_back(std::to_string(static_cast<s32>(word)));
                             params.fNextFloat(number);
                             sSeen.push_back(std::to_string(number));
                             params.fNextInt(word);
                             sSeen.push_back(std::to_string(word));
                             params.fNextBool(flag);
                             sSeen.push_back(flag ? "true" : "false");
                             params.fNextStdString(text);
                             sSeen.push_back(text);
                             sSeen.push_back(params.fNextLocalizedString().fToCString());
                             // Read last, so that it speaks for all six reads before it.
                             sSeen.push_back(params.fIsValid() ? "valid" : "failed");
                         });
    const tFuiPlayerPtr player = ui.fLoadAndPlayMovie(fMenu(), 1);
    tFuiCallDesc call;
    call.mName = tStringPtr("tMenu.fEcho");
    // One argument of each kind. 4294967295 is the largest u32 and would come out changed if it
    // passed through a signed or an f32 value; 1.5 is exact in binary, so its printed form is
    // fixed. The 4 is the length of the wide text in characters.
    call.fS32(-3).fF32(1.5f).fU32(4294967295u).fBool(true).fString(tStringPtr("txt")).fWide(u"wide", 4);
    ASSERT_TRUE(player->fCallFunction(call));
    EXPECT_EQ(sSeen,
              (std::vector<std::string>{"-3", "1.500000", "4294967295", "true", "txt", "wide", "valid"}));

    tFuiCallDesc missing;
    missing.mName = tStringPtr("tMenu.fMissing");
    EXPECT_FALSE(player->fCallFunction(missing)) << "a path the movie does not define";
}

TEST_F(FuiSystem, AFastNameHoldsOneReferenceToItsPlayer)
{
    tFuiSystem& ui = tFuiSystem::fInstance();
    const tFuiPlayerPtr player = ui.fLoadAndPlayMovie(fMenu(), 1);
    const tFuiPlayerPtr other = ui.fLoadAndPlayMovie(fMenu(), 1);
    // The test and the active list hold references too, so the fast name's share is measured as a
    // difference.
    const s32 before = player->fRefCount();
    tFuiFunctionWith<0> function;
    const Flash::tFastName name = function.fCreate("tMenu.fNoArgs", player.fGetRawPtr());
    EXPECT_NE(name, 0u);
    // Creating the same name for the same player again gives the same value and takes no second
    // reference: the count is still only one above the start.
    EXPECT_EQ(function.fCreate("tMenu.fNoArgs", player.fGetRawPtr()), name);
    EXPECT_EQ(player->fRefCount(), before + 1);
    // Drops the calls recorded so far, so that the list below holds nothing but the fast call.
    Flash::Test::fClearCalls();
    function.fCall();
    EXPECT_EQ(fCallsOf(player), (std::vector<std::string>{"Call tMenu.fNoArgs 0"}));
    function.fCreate("tMenu.fNoArgs", other.fGetRawPtr());
    EXPECT_EQ(player->fRefCount(), before) << "the earlier player is let go";
    // Passing no player unbinds the function, and the fCall after it must do nothing rather than
    // use the name of the earlier player.
    function.fCreate("tMenu.fNoArgs", nullptr);
    function.fCall();
    EXPECT_EQ(fCallsOf(other), std::vector<std::string>()) << "without a player nothing is called";
}

// The UI's textures by name, with their release counted.
class tTestTextures final : public tFuiTextureProvider
{
public:
    // Gives the address of a member as the texture and of another as its view, so the test can
    // tell them apart by pointer. An unknown name returns null and leaves the outputs as they
    // were.
    void* fFindTexture(std::string_view name, s32& width, s32& height, void*& view) override
    {
        if (name != "portrait")
        {
            return nullptr;
        }
        width = 64;
        height = 32;
        view = &mView;
        return &mTexture;
    }
    void fReleaseTexture(void* texture) override
    {
        // What comes back must be the texture pointer from fFindTexture, not its view and not the
        // kit's wrapper.
        EXPECT_EQ(texture, &mTexture);
        ++mReleased;
    }
    int mView = 0;
    int mTexture = 0;
    u32 mReleased = 0;
};

TEST_F(FuiSystem, SubstitutedTexturesStayUntilTheEndOfTheFrame)
{
    tFuiSystem& ui = tFuiSystem::fInstance();
    tTestTextures textures;
    // The provider is a local object while the system lives on, so it is unset before the test
    // ends, and only after the last fEndFrame has given its textures back.
    ui.fSetTextureProvider(&textures);
    Flash::tRendererKit& kit = *ui.fRendererKit();
    s32 width = 0;
    s32 height = 0;
    void* release = nullptr;
    EXPECT_EQ(Flash::Test::fSubstituteTexture("other", width, height, release), nullptr);
    void* const texture = Flash::Test::fSubstituteTexture("portrait", width, height, release);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 32);
    // Two pointers come out of a substitution: the kit's wrapped texture as the result, and the
    // provider's own texture as the thing to release. Both are needed to release it.
    EXPECT_EQ(release, &textures.mTexture);
    EXPECT_EQ(kit.fWrappedTextures(), 1u);

    // Released by the movie in the middle of a frame: both stay until its end.
    Flash::Test::fReleaseTexture(release, texture);
    EXPECT_EQ(kit.fWrappedTextures(), 1u);
    EXPECT_EQ(textures.mReleased, 0u);
    ui.fEndFrame(nullptr);
    EXPECT_EQ(kit.fWrappedTextures(), 0u);
    EXPECT_EQ(textures.mReleased, 1u);

    // A texture the kit cannot wrap is not substituted, and goes back at the frame's end.
    kit.fFailWraps(1);
    EXPECT_EQ(Flash::Test::fSubstituteTexture("portrait", width, height, release), nullptr);
    EXPECT_EQ(textures.mReleased, 1u);
    ui.fEndFrame(nullptr);
    EXPECT_EQ(textures.mReleased, 2u);
    ui.fSetTextureProvider(nullptr);

    // Without string tables a text field's id translates to nothing: a null text of length 0.
    std::string translation = "x";
    EXPECT_TRUE(Flash::Test::fTranslate("MENU_TITLE", translation));
    EXPECT_EQ(translation, "");
}

// A scene with nothing in it.
class tEmptyScene final : public Gfx::tRenderScene
{
public:
    void fUpdateEyeGroups(const Math::tVec3f&) override {}
    void fPrepareForCamera(const Gfx::tCamera&) override {}
    void fAddVisibleRenderables(const Gfx::tViewport&, Gfx::tRenderableLists&) override {}
};

// Drawing on a screen of the recording device: the order of the context's calls, the draws the
// player counts, and the end of the frame.
class FuiSystemDrawing : public FuiSystem
{
protected:
    void SetUp() override
    {
        FuiSystem::SetUp();
        Gfx::tScreenCreateOpts options;
        options.mWidth = 1280;
        options.mHeight = 720;
        mScreen = new Gfx::tScreen(mDevice.fGetRawPtr(), &mScene, options);
        // The screen is set before any movie is loaded, since players are fitted to it when they
        // load.
        tFuiSystem::fInstance().fSetScreen(mScreen.fGetRawPtr());
    }
    void TearDown() override
    {
        // The order matters: the UI shuts down while the screen still exists, then lets go of it,
        // and only then is the screen shut down and released. The base fixture goes last.
        tFuiSystem::fInstance().fShutdown();
        tFuiSystem::fInstance().fSetScreen(nullptr);
        mScreen->fShutdown();
        mScreen.fRelease();
        FuiSystem::TearDown();
    }
    // Reduces the recorded calls to three kinds, in their order and without arguments, so that
    // tests compare the sequence and not handles or other calls.
    std::vector<std::string> fContextCalls()
    {
        std::vector<std::string> calls;
        for (const std::string& call : Platform::D3d11::fRecordedCalls())
        {
            for (const char* kind : {"ClearState", "OMSetRenderTargets", "ClearDepthStencilView"})
            {
                if (call.find(kind) != std::string::npos)
                {
                    calls.push_back(kind);
                }
            }
        }
        return calls;
    }
    // The screen is given this object's address, so the scene must outlive it. Members are
    // destroyed in reverse order, so mScreen, declared after it, goes first.
    tEmptyScene mScene;
    tRefCounterPtr<Gfx::tScreen> mScreen;
};

TEST_F(FuiSystemDrawing, PlayersAreFittedToTheScreenAndDrawnInsideTheKitsFrame)
{
    tFuiSystem& ui = tFuiSystem::fInstance();
    const tFuiPlayerPtr player = ui.fLoadAndPlayMovie(fMenu(), 1);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->fRect().mRight - player->fRect().mLeft, 1280.0f);
    EXPECT_EQ(player->fRect().mBottom - player->fRect().mTop, 720.0f);
    s32 width = 0;
    s32 height = 0;
    ASSERT_TRUE(Flash::Test::fDisplaySize(player->fHandle(), width, height));
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);

    Platform::D3d11::fClearRecordedCalls();
    ui.fBeginFrame();
    ui.fDraw(*mScreen, player.fGetRawPtr());
    EXPECT_TRUE(ui.fDrawnThisFrame());
    EXPECT_EQ(Flash::Test::fDraws(player->fHandle()), 1u);
    EXPECT_EQ(fContextCalls(), (std::vector<std::string>{"ClearState", "OMSetRenderTargets", "ClearState",
                                                         "OMSetRenderTargets"}))
        << "state cleared around the drawing, the targets bound again, the screen's state re-applied";
    player->mDrawEnabled = 0;
    ui.fDraw(*mScreen, player.fGetRawPtr());
    EXPECT_EQ(Flash::Test::fDraws(player->fHandle()), 1u) << "not drawn while disabled";

    Platform::D3d11::fClearRecordedCalls();
    ui.fEndFrame(mScreen.fGetRawPtr());
    EXPECT_EQ(ui.fRendererKit()->fFramesEnded(), 1u);
    EXPECT_FALSE(ui.fRendererKit()->fInFrame());
    EXPECT_EQ(fContextCalls(),
              (std::vector<std::string>{"ClearState", "OMSetRenderTargets", "ClearDepthStencilView"}));
    // Enabled again, so that the flag cannot be why the next draw is not counted. That draw goes
    // straight to the player, past the system, after fEndFrame has closed the kit's frame.
    player->mDrawEnabled = 1;
    Flash::fPlayerDraw(player->fHandle());
    EXPECT_EQ(Flash::Test::fDraws(player->fHandle()), 1u) << "outside the kit's frame nothing counts";

    // A frame without drawing ends nothing.
    ui.fBeginFrame();
    ui.fEndFrame(mScreen.fGetRawPtr());
    EXPECT_EQ(ui.fRendererKit()->fFramesEnded(), 1u);
}

TEST_F(FuiSystemDrawing, GroupRenderingDrawsEveryEnabledPlayerUnlessTheHudIsHidden)
{
    tFuiSystem& ui = tFuiSystem::fInstance();
    const tScopedDevVar grouped("Fui_GroupRendering", "true");
    const tFuiPlayerPtr first = ui.fLoadAndPlayMovie(fMenu(), 1);
    const tFuiPlayerPtr second = ui.fLoadAndPlayMovie(fMenu(), 1);
    second->mDrawEnabled = 0;
    // With group rendering on, a null player stands for all active players, of which only those
    // with mDrawEnabled set are drawn.
    ui.fDraw(*mScreen, nullptr);
    EXPECT_EQ(Flash::Test::fDraws(first->fHandle()), 1u);
    EXPECT_EQ(Flash::Test::fDraws(second->fHandle()), 0u);

    Gui::tCanvasFramePtr parent(new Gui::tCanvasFrame);
    Gui::tCanvasFramePtr hud(new Gui::tCanvasFrame);
    parent->fAddChild(hud.fGetRawPtr());
    ui.fSetHudRoot(hud.fGetRawPtr());
    // Hides the parent and leaves the HUD root itself visible, so the check has to look up through
    // the ancestors.
    parent->fSetInvisible(true);
    ui.fDraw(*mScreen, nullptr);
    EXPECT_EQ(Flash::Test::fDraws(first->fHandle()), 1u) << "an ancestor of the HUD root is hidden";
    parent->fSetInvisible(false);
    {
        const tScopedDevVar off("Fui_IggyRender", "false");
        ui.fDraw(*mScreen, nullptr);
    }
    {
        const tScopedDevVar trailer("TrailerControls_Hud_Show", "false");
        ui.fDraw(*mScreen, nullptr);
    }
    EXPECT_EQ(Flash::Test::fDraws(first->fHandle()), 1u);
    ui.fDraw(*mScreen, nullptr);
    EXPECT_EQ(Flash::Test::fDraws(first->fHandle()), 2u);
    // Cleared while the frame still exists, because the system outlives the two local frames.
    ui.fSetHudRoot(nullptr);
}

TEST_F(FuiSystemDrawing, TheScreensFrameRunsTheHooks)
{
    tFuiSystem& ui = tFuiSystem::fInstance();
    const tScopedDevVar grouped("Fui_GroupRendering", "true");
    const tFuiPlayerPtr player = ui.fLoadAndPlayMovie(fMenu(), 1);
    tFuiPlayerPtr released = ui.fLoadAndPlayMovie(fMenu(), 1);
    released->fStop();
    released.fRelease();
    EXPECT_EQ(Flash::Test::fLivePlayers(), 2u);
    // Nothing here calls the system's frame functions directly: the draw and the late destruction
    // below both come from the screen's own rendering.
    mScreen->fRender({});
    EXPECT_EQ(Flash::Test::fDraws(player->fHandle()), 1u) << "drawn by the screen as a group";
    EXPECT_EQ(Flash::Test::fLivePlayers(), 1u) << "the released player went at the frame's end";
}

class tCanvasItems final : public Gui::tCanvasDrawTarget
{
public:
    void fAddScreenSpaceItem(const Gfx::tRenderRecord& item) override { mItems.push_back(item); }
    std::vector<Gfx::tRenderRecord> mItems;
};

// The screen-space items repeat the last frame while each is a Flash canvas whose movie would
// draw as it drew when last asked: the first asking knows nothing before it; a movie that stops
// drawing, one more canvas, or an item drawn by something else (asked twice: it tells nothing
// of its pixels) does not repeat. Drawn as a group, the active movies count, not the items.
TEST_F(FuiSystemDrawing, ScreenSpaceItemsRepeatWhileEachIsAMovieDrawingAsBefore)
{
    tFuiSystem& ui = tFuiSystem::fInstance();
    Gui::tCanvasFrame root;
    auto* canvas = new Gui::tFuiCanvas;
    root.fAddChild(canvas);
    canvas->fLoadAndPlayMovie(fMenu(), 1);
    ASSERT_TRUE(canvas->fMovie());
    tCanvasItems items;
    root.fAddToRenderList(items);
    ASSERT_EQ(items.mItems.size(), 1u);
    // Asking also records the state that the next asking is compared with, so the order and number
    // of these calls matter. A change therefore gives false once and true on the next call, as
    // long as nothing else changes.
    const auto repeats = [&ui](const std::vector<Gfx::tRenderRecord>& list)
    { return ui.fRepeatsLastFrame(list.data(), static_cast<u32>(list.size())); };
    EXPECT_FALSE(repeats(items.mItems)) << "nothing asked before";
    EXPECT_TRUE(repeats(items.mItems));
    EXPECT_TRUE(repeats(items.mItems));
    canvas->fMovie()->mDrawEnabled = 0;
    EXPECT_FALSE(repeats(items.mItems)) << "the movie no longer draws";
    EXPECT_TRUE(repeats(items.mItems));
    canvas->fMovie()->mDrawEnabled = 1;
    EXPECT_FALSE(repeats(items.mItems)) << "it draws again";

    auto* second = new Gui::tFuiCanvas;
    root.fAddChild(second);
    second->fLoadAndPlayMovie(fMenu(), 1);
    // fAddToRenderList appends, so without clearing, the first canvas would be listed twice.
    items.mItems.clear();
    root.fAddToRenderList(items);
    ASSERT_EQ(items.mItems.size(), 2u);
    EXPECT_FALSE(repeats(items.mItems)) << "one more movie";
    EXPECT_TRUE(repeats(items.mItems));

    std::vector<Gfx::tRenderRecord> other = items.mItems;
    // An empty record has no Flash canvas behind it, and one such item is enough to make the whole
    // list count as changed on every asking.
    other.push_back(Gfx::tRenderRecord());
    EXPECT_FALSE(repeats(other));
    EXPECT_FALSE(repeats(other)) << "an item drawn by something else";

    // The same list that could not repeat a moment ago now can, because its items are no longer
    // looked at. Switching the mode itself counts as a change, hence one false first.
    const tScopedDevVar grouped("Fui_GroupRendering", "true");
    EXPECT_FALSE(repeats(other)) << "the first asking as a group";
    EXPECT_TRUE(repeats(other)) << "the active movies, not the items";
    second->fMovie()->mDrawEnabled = 0;
    // The list is empty, so the false can only come from the second movie, which was just switched
    // off among the active ones.
    EXPECT_FALSE(repeats({}));
}

TEST_F(FuiSystem, AFlashCanvasPlaysOneMovieAndListsItWhileShown)
{
    tFuiSystem& ui = tFuiSystem::fInstance();
    Gui::tCanvasFrame root;
    auto* canvas = new Gui::tFuiCanvas;
    root.fAddChild(canvas);
    canvas->fPauseMovie(); // no movie: nothing
    canvas->fUnPauseMovie();
    tCanvasItems items;
    root.fAddToRenderList(items);
    EXPECT_TRUE(items.mItems.empty()) << "no movie";

    canvas->fLoadAndPlayMovie(fMenu(), 1);
    // Holding the first player keeps its memory in use, so the second one cannot get the same
    // address and the comparison of pointers below means something.
    const tFuiPlayerPtr first(canvas->fMovie());
    ASSERT_TRUE(first);
    canvas->fLoadAndPlayMovie(fMenu(), 1);
    ASSERT_TRUE(canvas->fMovie());
    EXPECT_NE(canvas->fMovie(), first.fGetRawPtr());
    ASSERT_EQ(ui.fActivePlayers().fCount(), 1u) << "the first movie stopped";
    EXPECT_EQ(ui.fActivePlayers()[0].fGetRawPtr(), canvas->fMovie());

    canvas->fSetAlpha(0.0f); // the world alpha does not hide a movie
    root.fAddToRenderList(items);
    ASSERT_EQ(items.mItems.size(), 1u);
    EXPECT_EQ(items.mItems[0].mBatch.fGetRawPtr(), Gui::tFuiCanvas::fSharedBatch());
    // Canvases share one batch, so the instance is what tells which canvas an item belongs to. The
    // cast matters because the base part may have another address than the canvas.
    EXPECT_EQ(items.mItems[0].mInstance, static_cast<Gfx::tRenderInstance*>(canvas));
    items.mItems.clear();
    // The first pass is hidden but enabled, the second shown but disabled, so each state alone
    // must keep the canvas off the list.
    for (const bool hidden : {true, false})
    {
        canvas->fSetInvisible(hidden);
        canvas->fSetDisabled(!hidden);
        root.fAddToRenderList(items);
    }
    EXPECT_TRUE(items.mItems.empty());
    canvas->fSetDisabled(false);
    // Unloading both clears the canvas's movie and takes it off the active list. The first movie,
    // still held here, was stopped earlier and does not count.
    canvas->fUnloadMovie();
    EXPECT_EQ(canvas->fMovie(), nullptr);
    EXPECT_EQ(ui.fActivePlayers().fCount(), 0u);
    canvas->fLoadAndPlayMovie(tFilePathPtr("gui/flash/missing.swf"), 1);
    EXPECT_EQ(canvas->fMovie(), nullptr) << "a movie not loaded gives none, silently";
}
} // namespace
} // namespace Ekr
