/*
 * Drives the player through its public calls and checks both what they return and the record of
 * operations that the Flash::Test helpers read back. The fixture starts the player with a counting
 * allocator, a clock the tests move by hand and a callback that copies native calls out, then
 * checks after the shutdown that the memory came back. Movies are described as tMovieDesc, turned
 * into bytes by fWriteMovie and loaded from memory, so the writer and the loader are tested as a
 * pair. The MovieFile and RendererKit tests at the end need no started player and do without the
 * fixture.
 */
#include "platform/flash/FlashPlayer.hpp"

#include "platform/flash/MovieFile.hpp"
#include "platform/flash/RendererKit.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace Platform::Flash
{
namespace
{
// The program's allocator: malloc, with a switch that refuses every block.
struct tTestMemory
{
    bool mRefuse = false;
    // Blocks handed out and not yet given back. The count is unsigned, so one free too many wraps
    // it to a huge number, which also fails the tests' comparison with 0.
    std::size_t mBlocks = 0;
};

// The allocator keeps a pointer to memory, so memory must outlive the started player. The fixture
// holds it as a member and shuts the player down before it goes.
tAllocator fAllocator(tTestMemory& memory)
{
    tAllocator allocator;
    allocator.mUser = &memory;
    allocator.mAllocate = [](void* user, std::size_t size, std::size_t* granted) -> void*
    {
        tTestMemory& m = *static_cast<tTestMemory*>(user);
        // A refusal returns before the count goes up and leaves *granted unwritten, so a refused
        // block never needs a matching free.
        if (m.mRefuse)
        {
            return nullptr;
        }
        ++m.mBlocks;
        *granted = size;
        return std::malloc(size);
    };
    allocator.mFree = [](void* user, void* block)
    {
        --static_cast<tTestMemory*>(user)->mBlocks;
        std::free(block);
    };
    return allocator;
}

tMovieValue fNumber(double value)
{
    tMovieValue v;
    v.mKind = eValueKind::cNumber;
    v.mNumber = value;
    return v;
}
tMovieValue fText(const std::string& text)
{
    tMovieValue v;
    v.mKind = eValueKind::cText;
    v.mText = text;
    return v;
}
// Arguments count from 0: fArgument(0) is the first one passed to the movie function.
tMovieValue fArgument(std::uint32_t index)
{
    tMovieValue v;
    v.mKind = eValueKind::cArgument;
    v.mArgument = index;
    return v;
}
tMovieValue fVariable(const std::string& path)
{
    tMovieValue v;
    v.mKind = eValueKind::cVariable;
    // mText does two jobs: here it is the path of the variable to read, in fText it is the text
    // itself. The kind decides which.
    v.mText = path;
    return v;
}
// One value that grows to the whole argument list when the action runs: for a call with 2
// arguments, {fAll(), fVariable(...)} hands on 3.
tMovieValue fAll()
{
    tMovieValue v;
    v.mKind = eValueKind::cAllArguments;
    return v;
}
tMovieAction fCallAction(const std::string& native, std::vector<tMovieValue> values)
{
    return {eActionOp::cCallNative, native, std::move(values)};
}
tMovieAction fSetAction(const std::string& path, tMovieValue value)
{
    // The second field is the path to set, where fCallAction puts the native's name.
    return {eActionOp::cSet, path, {std::move(value)}};
}
// The length matters for an array: 4 gives the elements 0 to 3. The other kinds leave it at 0.
tMovieVariable fVariableOf(const std::string& path, eVariableKind kind, std::uint32_t length = 0)
{
    tMovieVariable v;
    v.mPath = path;
    v.mKind = kind;
    v.mLength = length;
    return v;
}

// A movie of three frames at 10 frames a second: frame 2 calls "Game.fFrame", its function
// "tRoot.fEcho" hands its arguments and a variable on to "Game.fEcho" and keeps its first
// argument, and "tRoot.fPin" stores its third argument into the pin its first one names.
tMovieDesc fTestMovie()
{
    tMovieDesc movie;
    movie.mRoot = "tRoot";
    movie.mFrameRate = 10.0f;
    movie.mFrameCount = 3;
    // The order counts: the start text below is given to mVariables[1], which has to remain
    // "store.name".
    movie.mVariables = {fVariableOf("store.count", eVariableKind::cNumber),
                        fVariableOf("store.name", eVariableKind::cText),
                        fVariableOf("store.pins", eVariableKind::cArray, 4),
                        fVariableOf("store.inner", eVariableKind::cObject)};
    movie.mVariables[1].mText = "start";
    movie.mFunctions = {
        {"tRoot.fEcho",
         0,
         {fCallAction("Game.fEcho", {fAll(), fVariable("store.name")}),
          fSetAction("store.count", fArgument(0))}},
        {"tRoot.fPin", 0, {fSetAction("store.pins[$0]", fArgument(2))}},
    };
    movie.mFrames = {{"", 2, {fCallAction("Game.fFrame", {fNumber(2.5), fText("two")})}}};
    // A menu clip holding a button over a rectangle, a bitmap and a text field.
    tDisplayObject menu;
    menu.mName = "menu";
    menu.mKind = eDisplayKind::cClip;
    menu.mWidth = 400.0f;
    menu.mHeight = 300.0f;
    menu.mFrameCount = 2;
    menu.mCut = true;
    tDisplayObject back;
    back.mName = "back";
    // A parent is given as a position in mObjects. 0 is menu, so menu must stay first in the list
    // built at the end.
    back.mParent = 0;
    back.mWidth = 400.0f;
    back.mHeight = 300.0f;
    back.mFill = 0xFF202020u;
    back.mRadius = 8.0f;
    tDisplayObject play;
    play.mName = "play";
    play.mParent = 0;
    play.mKind = eDisplayKind::cButton;
    play.mX = 100.0f;
    play.mY = 100.0f;
    play.mWidth = 200.0f;
    play.mHeight = 50.0f;
    play.mActions = {fSetAction("store.count", fNumber(7.0))};
    tDisplayObject picture;
    picture.mName = "picture";
    picture.mKind = eDisplayKind::cBitmap;
    picture.mResource = "gamerpic";
    picture.mWidth = 64.0f;
    picture.mHeight = 64.0f;
    tDisplayObject label;
    label.mName = "label";
    label.mParent = 0;
    label.mKind = eDisplayKind::cText;
    label.mVariable = "store.name";
    // The first and the last frame are both included, so 2 to 2 shows the label on one of its
    // parent's two frames.
    label.mFirstFrame = 2;
    label.mLastFrame = 2;
    movie.mObjects = {menu, back, play, picture, label};
    return movie;
}

// The newest operation recorded for the player; "" when there is none.
std::string fLastCallOf(tPlayer player)
{
    const std::vector<std::string> calls = Flash::Test::fCallsOf(player);
    return calls.empty() ? std::string() : calls.back();
}

// A native call copied out of the callback so that a test can look at it afterwards. mTexts runs
// parallel to mArguments, with "" for an argument that is not UTF-8 text. The copied arguments
// still carry the call's own pointers, so the tests read texts from mTexts instead.
struct tNativeCall
{
    tPlayer mPlayer;
    std::string mName;
    std::vector<tArgument> mArguments;
    std::vector<std::string> mTexts;
};

// Starts the player before each test and checks after it that every block came back. A test may
// shut the player down or start it again itself, as long as it uses fAllocator(mMemory) so that
// the count stays complete.
class FlashPlayer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fInit(fAllocator(mMemory)));
        // sNow is static and keeps the value an earlier test moved it to, so each test sets it
        // back before the clock is used.
        sNow = 100.0;
        fSetClock([](void*) { return sNow; }, nullptr);
        fSetExternalFunctionCallback(
            [](void* user, tPlayer player, const tCallRecord& call)
            {
                auto& calls = *static_cast<std::vector<tNativeCall>*>(user);
                // The name is copied by its length, so nothing here depends on a terminator after
                // it.
                tNativeCall copy{player, std::string(call.mName, call.mNameLength), {}, {}};
                for (std::int32_t i = 0; i < call.mArgumentCount; ++i)
                {
                    copy.mArguments.push_back(call.mArguments[i]);
                    copy.mTexts.push_back(
                        call.mArguments[i].mType == cTypeStringUtf8
                            ? std::string(static_cast<const char*>(call.mArguments[i].mPointer),
                                          call.mArguments[i].mLength)
                            : std::string());
                }
                calls.push_back(copy);
                return true;
            },
            &mNative);
        // The record does not belong to the fixture, so lines left by an earlier test are dropped
        // before this one compares anything.
        Flash::Test::fClearCalls();
    }
    void TearDown() override
    {
        // Some tests end with their own shutdown. A second one would be refused, so it is asked
        // for only while the player runs.
        if (fIsRunning())
        {
            fShutdown();
        }
        fSetClock(nullptr, nullptr);
        // This has to follow the shutdown: a running player still holds blocks.
        EXPECT_EQ(mMemory.mBlocks, 0u) << "every block goes back to the program";
    }

    // Writes the movie to bytes and creates a player from them. The bytes and the config go away
    // on return, so every use of the player afterwards also shows that it does not lean on the
    // caller's buffer. A refused movie gives tPlayer::cNone.
    tPlayer fCreate(const tMovieDesc& movie = fTestMovie())
    {
        const std::vector<std::uint8_t> bytes = fWriteMovie(movie);
        tPlayerConfig config;
        config.mFileName = "gui\\flash\\test.swfb";
        return fPlayerCreateFromMemory(bytes.data(), bytes.size(), config);
    }
    static tArgument fNumberArgument(double value)
    {
        tArgument argument;
        argument.mType = cTypeNumber;
        argument.mNumber = value;
        return argument;
    }

    // Seconds, moved by the tests. It is static because the clock callback captures nothing and is
    // given a null user pointer.
    static double sNow;
    tTestMemory mMemory;
    std::vector<tNativeCall> mNative;
};
double FlashPlayer::sNow = 0.0;

TEST_F(FlashPlayer, MemoryComesOnlyFromTheProgramAndGoesBackAtShutdown)
{
    const tPlayer player = fCreate();
    ASSERT_NE(player, tPlayer::cNone);
    EXPECT_GT(mMemory.mBlocks, 0u);
    // Two separate books are compared: mBlocks is counted by the test's allocator, fBytesInUse by
    // the player. Both must be above 0 now and back at 0 after the shutdown.
    EXPECT_GT(Flash::Test::fBytesInUse(), 0u);
    fShutdown();
    EXPECT_EQ(mMemory.mBlocks, 0u);
    EXPECT_EQ(Flash::Test::fBytesInUse(), 0u);

    // A program that refuses every block gets no player and no start.
    ASSERT_TRUE(fInit(fAllocator(mMemory)));
    // The switch is thrown after the start, so it is the creation that meets the refusal and not
    // fInit.
    mMemory.mRefuse = true;
    EXPECT_EQ(fCreate(), tPlayer::cNone);
    mMemory.mRefuse = false;
    fShutdown();
    // Now the start itself gets no memory and has to report it by returning false.
    mMemory.mRefuse = true;
    EXPECT_FALSE(fInit(fAllocator(mMemory)));
    mMemory.mRefuse = false;
}

TEST_F(FlashPlayer, UseAfterShutdownOrDestroyIsRefused)
{
    // Two players, because a handle can go stale in two ways: one is destroyed while the player
    // runs on, the other is taken down by the shutdown.
    const tPlayer destroyed = fCreate();
    const tPlayer kept = fCreate();
    fPlayerDestroy(destroyed);
    Flash::Test::fClearCalls();
    fPlayerTick(destroyed);
    fPlayerDraw(destroyed);
    EXPECT_EQ(fPlayerRootPath(destroyed), nullptr);
    EXPECT_EQ(fPlayerCreateFastName(destroyed, "tRoot.fEcho", -1), 0u);
    EXPECT_EQ(fPlayerCallFunction(destroyed, nullptr, 1, 0, nullptr), cErrorInvalidPlayer);
    // The whole list is compared, so each refused call must add exactly one line, in the order of
    // the calls, under the stale handle.
    EXPECT_EQ(
        Flash::Test::fCallsOf(destroyed),
        (std::vector<std::string>{"Refused fPlayerTick", "Refused fPlayerDraw", "Refused fPlayerRootPath",
                                  "Refused fPlayerCreateFastName", "Refused fPlayerCallFunction"}));

    const tValuePath* const root = fPlayerRootPath(kept);
    ASSERT_NE(root, nullptr);
    tValuePath store;
    // store keeps root as a bare parent pointer. The set after the shutdown still walks through
    // it, so the root element itself must remain readable once its player has gone.
    ASSERT_TRUE(fValuePathMakeNameRef(store, root, "store"));
    fShutdown();
    EXPECT_FALSE(fIsRunning());
    EXPECT_FALSE(fValueSetF64(store, "count", 1.0))
        << "the root path outlives the player but answers nothing";
    EXPECT_EQ(fPlayerCreateFastName(kept, "tRoot.fEcho", -1), 0u);
    fPlayerInitializeAndTick(kept);
    // The second shutdown concerns no single player, so its refusal is recorded under
    // tPlayer::cNone.
    fShutdown();
    EXPECT_EQ(fLastCallOf(tPlayer::cNone), "Refused fShutdown");
    EXPECT_EQ(fLastCallOf(kept), "Refused fPlayerInitializeAndTick");

    // A handle from before the shutdown never names a player of the next start.
    ASSERT_TRUE(fInit(fAllocator(mMemory)));
    const tPlayer next = fCreate();
    // The new player may take a place that an old one had, yet its handle must differ. A handle
    // made of the place alone would let kept reach the wrong player.
    EXPECT_NE(next, kept);
    EXPECT_NE(next, destroyed);
    fPlayerTick(kept);
    EXPECT_EQ(fLastCallOf(kept), "Refused fPlayerTick");
}

// A refused creation tells its caller why, in the words of the record's refusal line: a movie of
// another version (the word after the magic), one cut short, a creation made to fail, memory
// refused, and a player that is not started.
TEST_F(FlashPlayer, ARefusedCreationTellsWhy)
{
    std::vector<std::uint8_t> other = fWriteMovie(fTestMovie());
    // The version's low byte is stored first, at byte 4. This check stops the test if the layout
    // moves, since the next line would then damage some other field.
    ASSERT_EQ(other[4], cMovieVersion);
    other[4] = cMovieVersion + 1;
    const std::vector<std::uint8_t> good = fWriteMovie(fTestMovie());
    tPlayerConfig config;
    config.mFileName = "gui\\flash\\test.swfb";
    std::string why;
    EXPECT_EQ(fPlayerCreateFromMemory(other.data(), other.size(), config, &why), tPlayer::cNone);
    EXPECT_EQ(why, "a movie version this player does not play");
    EXPECT_EQ(Flash::Test::fCallsOf(tPlayer::cNone).back(),
              "CreateRefused gui\\flash\\test.swfb: a movie version this player does not play");
    // A library goes through the same version test and gives the same words, though its own
    // failure value is cNoLibrary.
    EXPECT_EQ(fLibraryCreateFromMemory("lib", other.data(), other.size(), 0, &why), cNoLibrary);
    EXPECT_EQ(why, "a movie version this player does not play");
    // Ten bytes include the start of the version but not the whole header, so the length is what
    // gets reported.
    EXPECT_EQ(fPlayerCreateFromMemory(good.data(), 10, config, &why), tPlayer::cNone);
    EXPECT_EQ(why, "the header is cut short");
    // Applies to the next creation alone: the one after it already fails for another reason, "out
    // of memory".
    Flash::Test::fFailCreations(1);
    EXPECT_EQ(fPlayerCreateFromMemory(good.data(), good.size(), config, &why), tPlayer::cNone);
    EXPECT_EQ(why, "the creation failed");
    mMemory.mRefuse = true;
    EXPECT_EQ(fPlayerCreateFromMemory(good.data(), good.size(), config, &why), tPlayer::cNone);
    mMemory.mRefuse = false;
    EXPECT_EQ(why, "out of memory");
    // Emptied first, so that the last refusal's words cannot be taken for something the successful
    // creation wrote.
    why.clear();
    const tPlayer made = fPlayerCreateFromMemory(good.data(), good.size(), config, &why);
    EXPECT_NE(made, tPlayer::cNone);
    EXPECT_EQ(why, "") << "a player made says nothing";
    fShutdown();
    EXPECT_EQ(fPlayerCreateFromMemory(good.data(), good.size(), config, &why), tPlayer::cNone);
    EXPECT_EQ(why, "the player is not started");
}

TEST_F(FlashPlayer, TicksFallDueAtTheMovieFrameRateAndRunFrameScripts)
{
    const tPlayer player = fCreate();
    EXPECT_FALSE(fPlayerReadyToTick(player)) << "not before it is initialised";
    fPlayerInitializeAndTick(player);
    fPlayerPlay(player);
    EXPECT_EQ(Flash::Test::fFrame(player), 1u);
    EXPECT_FALSE(fPlayerReadyToTick(player));
    // At 10 frames a second a tick falls due 0.1 seconds after the last. The steps reach 0.099 and
    // then 0.101, clear of the limit on both sides, so rounding in the double cannot decide the
    // result.
    sNow += 0.099;
    EXPECT_FALSE(fPlayerReadyToTick(player));
    sNow += 0.002;
    ASSERT_TRUE(fPlayerReadyToTick(player));
    fPlayerTick(player);
    EXPECT_FALSE(fPlayerReadyToTick(player)) << "the next frame is due a tenth of a second later";
    EXPECT_EQ(Flash::Test::fFrame(player), 2u);
    ASSERT_EQ(mNative.size(), 1u) << "frame 2's script";
    EXPECT_EQ(mNative[0].mName, "Game.fFrame");
    EXPECT_EQ(mNative[0].mPlayer, player);
    ASSERT_EQ(mNative[0].mArguments.size(), 2u);
    EXPECT_EQ(mNative[0].mArguments[0].mType, cTypeNumber);
    // 2.5 has an exact binary form, so comparing for equality is sound here.
    EXPECT_EQ(mNative[0].mArguments[0].mNumber, 2.5);
    EXPECT_EQ(mNative[0].mTexts[1], "two");

    // The last frame holds: no loop, no second run of frame 2.
    fPlayerTick(player);
    // These ticks run without asking fPlayerReadyToTick: a direct tick goes ahead whether or not
    // one is due. The first moves from frame 2 to 3, the second stays there.
    fPlayerTick(player);
    EXPECT_EQ(Flash::Test::fFrame(player), 3u);
    EXPECT_EQ(mNative.size(), 1u);
    // Counts the three fPlayerTick calls, including the one that moved no frame. The tick inside
    // fPlayerInitializeAndTick is not among them.
    EXPECT_EQ(Flash::Test::fTicks(player), 3u);

    // After a long pause the player catches up a few frames, not the whole pause.
    sNow += 60.0;
    std::uint32_t catchUp = 0;
    // 60 seconds at 10 frames a second would be 600 ticks. The limit of 100 ends the loop if the
    // backlog were kept, so that the test fails instead of running through all of it.
    while (fPlayerReadyToTick(player) && catchUp < 100)
    {
        fPlayerTick(player);
        ++catchUp;
    }
    EXPECT_EQ(catchUp, 1u) << "the backlog is dropped";
}

// A looping clip of three frames counts 1, 2, 3 and starts again at 1. A child shown on frames
// 2 to 2 (a one-frame prompt) is there on exactly that frame: the pointer over it finds it
// then, and only then.
TEST_F(FlashPlayer, ALoopingClipRestartsAtFrameOneAndAChildShowsThroughItsLastFrame)
{
    tMovieDesc movie;
    movie.mRoot = "tRoot";
    tDisplayObject clip;
    clip.mName = "spin";
    clip.mKind = eDisplayKind::cClip;
    clip.mWidth = 1280.0f;
    clip.mHeight = 720.0f;
    clip.mFrameCount = 3;
    clip.mLoop = true;
    tDisplayObject prompt;
    prompt.mName = "prompt";
    // Position 0 is the clip, so the prompt's frames are counted on the clip's own timeline, not
    // on the movie's.
    prompt.mParent = 0;
    prompt.mKind = eDisplayKind::cButton;
    prompt.mX = 100.0f;
    prompt.mY = 100.0f;
    prompt.mWidth = 200.0f;
    prompt.mHeight = 50.0f;
    prompt.mFirstFrame = 2;
    prompt.mLastFrame = 2;
    movie.mObjects = {clip, prompt};
    const tPlayer player = fCreate(movie);
    ASSERT_NE(player, tPlayer::cNone);
    fPlayerInitializeAndTick(player);
    fPlayerPlay(player);
    fPlayerSetDisplaySize(player, 1280, 720);
    // Asks through the public event call whether the prompt is there: (150, 120) lies inside its
    // box, which runs from 100 to 300 across and from 100 to 150 down. No other object in this
    // movie is a button, so a handled event means the prompt was hit.
    const auto promptUnderPointer = [player]
    {
        tEvent event;
        fMakeEventMouseMove(event, 150, 120);
        tEventResult result;
        fPlayerDispatchEvent(player, event, &result);
        return result.mHandled != 0;
    };
    // The frame is checked before the tick, so entry 0 is the frame that fPlayerInitializeAndTick
    // left. The step from the third entry to the fourth is the restart, and the second round shows
    // that the prompt comes back with it.
    const std::uint32_t frames[] = {1, 2, 3, 1, 2, 3};
    for (std::size_t i = 0; i < std::size(frames); ++i)
    {
        EXPECT_EQ(Flash::Test::fClipFrame(player, "spin"), frames[i]) << "tick " << i;
        EXPECT_EQ(promptUnderPointer(), frames[i] == 2) << "tick " << i;
        fPlayerTick(player);
    }
}

// A button takes the pointer on its box's left and top edges but not on its right and bottom
// ones: the box runs from x to x + width and from y to y + height, the far edges outside. The
// test movie's stage fills a 1280 x 720 display at scale 1, so pixels are stage units.
TEST_F(FlashPlayer, AButtonsBoxHoldsItsNearEdgesAndNotItsFarOnes)
{
    const tPlayer player = fCreate();
    ASSERT_NE(player, tPlayer::cNone);
    fPlayerInitializeAndTick(player);
    fPlayerSetDisplaySize(player, 1280, 720);
    // "play" stands at (100, 100), 200 x 50.
    struct tCase
    {
        std::int32_t mX;
        std::int32_t mY;
        bool mHit;
    };
    // The last pixels inside are 299 = 100 + 200 - 1 and 149 = 100 + 50 - 1; 300, 150 and 99 are
    // the first ones outside. The misses still lie on the 400 x 300 menu and its rectangle, so
    // they also show that neither of those takes the pointer.
    const tCase cases[] = {
        {100, 100, true},  {299, 149, true}, {300, 120, false},
        {150, 150, false}, {99, 120, false}, {150, 99, false},
    };
    for (const tCase& c : cases)
    {
        tEvent event;
        fMakeEventMouseMove(event, c.mX, c.mY);
        tEventResult result;
        fPlayerDispatchEvent(player, event, &result);
        EXPECT_EQ(result.mHandled != 0, c.mHit) << c.mX << ", " << c.mY;
    }
}

TEST_F(FlashPlayer, CallsByPathRunTheMovieFunctionAndUndefinedPathsFail)
{
    const tPlayer player = fCreate();
    fPlayerInitializeAndTick(player);
    const tFastName echo = fPlayerCreateFastName(player, "tRoot.fEcho", -1);
    ASSERT_NE(echo, 0u);
    // -1 has the name measured, and 11 is the length of "tRoot.fEcho". Both must lead to the same
    // id, since the id belongs to the name's text.
    EXPECT_EQ(fPlayerCreateFastName(player, "tRoot.fEcho", 11), echo) << "the same name twice";
    tArgument arguments[2] = {fNumberArgument(7.0), {}};
    arguments[1].mType = cTypeStringUtf8;
    arguments[1].mPointer = "seven";
    arguments[1].mLength = 5;
    // Drops the lines from the creation, so that the comparison below covers the whole record.
    Flash::Test::fClearCalls();
    EXPECT_EQ(fPlayerCallFunction(player, nullptr, echo, 2, arguments), cSuccess);
    ASSERT_EQ(mNative.size(), 1u);
    EXPECT_EQ(mNative[0].mName, "Game.fEcho");
    // fAll() gives 7 and "seven", and fVariable("store.name") adds the start text, so two
    // arguments arrive as three.
    ASSERT_EQ(mNative[0].mArguments.size(), 3u) << "every argument, then the variable";
    EXPECT_EQ(mNative[0].mArguments[0].mNumber, 7.0);
    EXPECT_EQ(mNative[0].mTexts[1], "seven");
    EXPECT_EQ(mNative[0].mTexts[2], "start");
    double count = 0.0;
    ASSERT_TRUE(Flash::Test::fReadNumber(player, "store.count", count));
    EXPECT_EQ(count, 7.0) << "its first argument kept";

    // A name can be made for a function the movie does not have. The failure shows at the call, as
    // cErrorUndefinedEntity.
    const tFastName missing = fPlayerCreateFastName(player, "tRoot.fMissing", -1);
    EXPECT_EQ(fPlayerCallFunction(player, nullptr, missing, 0, nullptr), cErrorUndefinedEntity);
    // Each line ends with the count of arguments: 2 went into tRoot.fEcho and 3 came out to
    // Game.fEcho. The native line follows the call that caused it.
    EXPECT_EQ(Flash::Test::fCallsOf(player),
              (std::vector<std::string>{"Call tRoot.fEcho 2", "Native Game.fEcho 3",
                                        "CallUndefined tRoot.fMissing 0"}));

    // A pin set through an argument index; an index outside the array changes nothing.
    const tFastName pin = fPlayerCreateFastName(player, "tRoot.fPin", -1);
    const tArgument pinned[3] = {fNumberArgument(2.0), fNumberArgument(0.0), fNumberArgument(99.0)};
    EXPECT_EQ(fPlayerCallFunction(player, nullptr, pin, 3, pinned), cSuccess);
    // Index 4 is the first one past an array of 4. The action finds no target and is passed over,
    // while the call as a whole still succeeds.
    const tArgument outside[3] = {fNumberArgument(4.0), fNumberArgument(0.0), fNumberArgument(5.0)};
    EXPECT_EQ(fPlayerCallFunction(player, nullptr, pin, 3, outside), cSuccess);
    double value = 0.0;
    ASSERT_TRUE(Flash::Test::fReadNumber(player, "store.pins[2]", value));
    EXPECT_EQ(value, 99.0);
    // The last element is still undefined, so the index 4 was dropped and not pulled back to 3.
    EXPECT_EQ(Flash::Test::fTypeOf(player, "store.pins[3]"), cTypeUndefined);
}

// An add sums numbers into a number; a target holding no number (a text, an undefined
// element) takes the value, and a value that is no number is set as it is.
TEST_F(FlashPlayer, AddSumsIntoNumbersAndOtherwiseSets)
{
    tMovieDesc movie;
    movie.mRoot = "tRoot";
    movie.mVariables = {fVariableOf("v.n", eVariableKind::cNumber), fVariableOf("v.t", eVariableKind::cText),
                        fVariableOf("v.a", eVariableKind::cArray, 1),
                        fVariableOf("v.m", eVariableKind::cNumber)};
    // The start values are given by position: 0 is v.n, 1 is v.t and 3 is v.m. The array at 2 gets
    // none, so its element starts undefined.
    movie.mVariables[0].mNumber = 2.0;
    movie.mVariables[1].mText = "x";
    movie.mVariables[3].mNumber = 1.0;
    tMovieValue word;
    word.mKind = eValueKind::cText;
    word.mText = "word";
    // With argument 3, v.n goes from 2 to 5 and then to 8. v.t holds "x", so it takes the 8 that
    // v.n has by then, which depends on the actions' order. v.a[0] is undefined and takes 3. v.m
    // holds 1 but is given a text, so it becomes "word".
    movie.mFunctions = {{"tRoot.fAdd",
                         0,
                         {{eActionOp::cAdd, "v.n", {fArgument(0)}},
                          {eActionOp::cAdd, "v.n", {fArgument(0)}},
                          {eActionOp::cAdd, "v.t", {fVariable("v.n")}},
                          {eActionOp::cAdd, "v.a[0]", {fArgument(0)}},
                          {eActionOp::cAdd, "v.m", {word}}}}};
    const tPlayer player = fCreate(movie);
    ASSERT_NE(player, tPlayer::cNone);
    fPlayerInitializeAndTick(player);
    const tArgument three = fNumberArgument(3.0);
    EXPECT_EQ(
        fPlayerCallFunction(player, nullptr, fPlayerCreateFastName(player, "tRoot.fAdd", -1), 1, &three),
        cSuccess);
    const struct
    {
        const char* mPath;
        double mValue;
    } numbers[] = {{"v.n", 8.0}, {"v.t", 8.0}, {"v.a[0]", 3.0}};
    for (const auto& n : numbers)
    {
        double value = 0.0;
        EXPECT_TRUE(Flash::Test::fReadNumber(player, n.mPath, value)) << n.mPath;
        EXPECT_EQ(value, n.mValue) << n.mPath;
    }
    std::string text;
    // Reading it as a string shows that the variable changed its kind: it started as the number 1.
    EXPECT_TRUE(Flash::Test::fReadString(player, "v.m", text));
    EXPECT_EQ(text, "word");
    fPlayerDestroy(player);
}

// A display action reaches one of a row of objects by an index of its path: "plate[$0]" with
// argument 0 at 2 names "plate2", "plate[1]" names "plate1". An argument that is no whole number
// from 0 (missing, negative, a fraction, a text), or an object the row lacks, changes nothing.
TEST_F(FlashPlayer, ADisplayPathsIndexNamesOneOfARowOfObjects)
{
    tMovieDesc movie;
    movie.mRoot = "tRoot";
    for (const char* name : {"plate0", "plate1", "plate2"})
    {
        tDisplayObject plate;
        // The digit at the end of the name is what an index is matched with, so the names must run
        // from 0 without a gap for "plate[n]" to reach them.
        plate.mName = name;
        plate.mKind = eDisplayKind::cClip;
        plate.mFrameCount = 3;
        // The whole row starts hidden, so a call that reaches the wrong plate shows up as a
        // visible one.
        plate.mVisible = false;
        movie.mObjects.push_back(plate);
    }
    movie.mFunctions = {{"tRoot.fShow", 0, {{eActionOp::cSetProperty, "plate[$0].visible", {fNumber(1.0)}}}},
                        {"tRoot.fFirst", 0, {{eActionOp::cGoto, "plate[1]", {fArgument(0)}}}}};
    const tPlayer player = fCreate(movie);
    ASSERT_NE(player, tPlayer::cNone);
    fPlayerInitializeAndTick(player);
    const tFastName show = fPlayerCreateFastName(player, "tRoot.fShow", -1);
    tArgument text{};
    text.mType = cTypeStringUtf8;
    text.mPointer = "2";
    text.mLength = 1;
    // 3.0 is a proper index, but there is no plate3. The text "2" would name plate2 if it were
    // converted to a number, and it must not be.
    const tArgument refused[] = {fNumberArgument(-1.0), fNumberArgument(1.5), fNumberArgument(3.0), text};
    for (const tArgument& argument : refused)
    {
        // An action that finds no object is passed over, so the call itself still reports success.
        EXPECT_EQ(fPlayerCallFunction(player, nullptr, show, 1, &argument), cSuccess);
    }
    EXPECT_EQ(fPlayerCallFunction(player, nullptr, show, 0, nullptr), cSuccess);
    for (const char* name : {"plate0", "plate1", "plate2"})
    {
        EXPECT_FALSE(Flash::Test::fObjectVisible(player, name)) << name;
    }
    const tArgument two = fNumberArgument(2.0);
    EXPECT_EQ(fPlayerCallFunction(player, nullptr, show, 1, &two), cSuccess);
    EXPECT_TRUE(Flash::Test::fObjectVisible(player, "plate2"));
    EXPECT_FALSE(Flash::Test::fObjectVisible(player, "plate0") ||
                 Flash::Test::fObjectVisible(player, "plate1"));
    EXPECT_EQ(
        fPlayerCallFunction(player, nullptr, fPlayerCreateFastName(player, "tRoot.fFirst", -1), 1, &two),
        cSuccess);
    // In tRoot.fFirst the index is fixed at 1 and the argument is the frame to go to. So the
    // argument 2 moves plate1 to frame 2 and leaves plate2 on frame 1.
    EXPECT_EQ(Flash::Test::fClipFrame(player, "plate1"), 2u);
    EXPECT_EQ(Flash::Test::fClipFrame(player, "plate2"), 1u);
    fPlayerDestroy(player);
}

// An object's state as a test reads it: its place, scale and opacity as the movie's actions set
// them, its text (a call's UTF-16 text kept as UTF-8), and whether it shows: only while it, each of its
// parents and each clip frame it is drawn in allow it. A path that names nothing reads as no object.
TEST_F(FlashPlayer, AnObjectShowsOnlyWithItsParentsInItsClipsFrames)
{
    tMovieDesc movie;
    movie.mRoot = "tRoot";
    tDisplayObject clip;
    clip.mName = "plate";
    clip.mKind = eDisplayKind::cClip;
    clip.mFrameCount = 2;
    movie.mObjects.push_back(clip);
    tDisplayObject label;
    label.mName = "label";
    label.mKind = eDisplayKind::cText;
    label.mParent = 0;
    // The label is drawn on the clip's second frame alone, so moving the clip is enough to show
    // it; its own visibility is never touched in this test.
    label.mFirstFrame = 2;
    label.mLastFrame = 2;
    label.mText = "Ada";
    movie.mObjects.push_back(label);
    // Called with 40, it moves the plate to x 40, sets its opacity to a quarter and sends it to
    // frame 2, where the label is.
    movie.mFunctions = {{"tRoot.fPlace",
                         0,
                         {{eActionOp::cSetProperty, "plate.x", {fArgument(0)}},
                          {eActionOp::cSetProperty, "plate.alpha", {fNumber(0.25)}},
                          {eActionOp::cGoto, "plate", {fNumber(2.0)}}}},
                        {"tRoot.fHide", 0, {{eActionOp::cSetProperty, "plate.visible", {fNumber(0.0)}}}},
                        {"tRoot.fName", 0, {{eActionOp::cSetProperty, "plate.label.text", {fArgument(0)}}}}};
    const tPlayer player = fCreate(movie);
    ASSERT_NE(player, tPlayer::cNone);
    fPlayerInitializeAndTick(player);
    Flash::Test::tObjectState state;
    ASSERT_TRUE(Flash::Test::fObjectState(player, "plate.label", state));
    EXPECT_FALSE(state.mShown) << "its clip is on frame 1";
    EXPECT_EQ(state.mText, "Ada");
    const tArgument x = fNumberArgument(40.0);
    fPlayerCallFunction(player, nullptr, fPlayerCreateFastName(player, "tRoot.fPlace", -1), 1, &x);
    ASSERT_TRUE(Flash::Test::fObjectState(player, "plate.label", state));
    EXPECT_TRUE(state.mShown) << "its clip is on frame 2";
    ASSERT_TRUE(Flash::Test::fObjectState(player, "plate", state));
    EXPECT_EQ(state.mX, 40.0f);
    // No action sets y, so it must still be at its start value. 40, 0 and 0.25 are exact as floats
    // and can be compared directly.
    EXPECT_EQ(state.mY, 0.0f);
    EXPECT_EQ(state.mAlpha, 0.25f);
    EXPECT_TRUE(state.mShown);
    fPlayerCallFunction(player, nullptr, fPlayerCreateFastName(player, "tRoot.fHide", -1), 0, nullptr);
    ASSERT_TRUE(Flash::Test::fObjectState(player, "plate.label", state));
    // The label keeps its own visible flag and its clip is still on frame 2, so the parent's flag
    // alone hides it.
    EXPECT_FALSE(state.mShown) << "its clip is hidden";
    // A text set from a call, in either form of string, reads back as UTF-8.
    const std::u16string wide = u"Zo\u00eb";
    tArgument name{};
    name.mType = cTypeStringUtf16;
    name.mPointer = wide.data();
    // The length counts UTF-16 units, 3 here. The result has 4 bytes, because U+00EB becomes the
    // two bytes C3 AB in UTF-8. The argument points into wide, which must live until the call
    // returns.
    name.mLength = static_cast<std::uint32_t>(wide.size());
    fPlayerCallFunction(player, nullptr, fPlayerCreateFastName(player, "tRoot.fName", -1), 1, &name);
    ASSERT_TRUE(Flash::Test::fObjectState(player, "plate.label", state));
    EXPECT_EQ(state.mText, "Zo\xc3\xab");
    EXPECT_FALSE(Flash::Test::fObjectState(player, "plate.nothing", state));
    fPlayerDestroy(player);
}

TEST_F(FlashPlayer, ValuePathsWriteOnlyTheVariablesTheMovieDefines)
{
    // The movie is neither initialised nor ticked in this test: its variables can be reached as
    // soon as the player is created.
    const tPlayer player = fCreate();
    const tValuePath* const root = fPlayerRootPath(player);
    tValuePath store;
    tValuePath name;
    tValuePath pins;
    tValuePath pin;
    ASSERT_TRUE(fValuePathMakeNameRef(store, root, "store"));
    ASSERT_TRUE(fValuePathMakeNameRef(name, &store, "name"));
    // pin serves as the target of two attempts that must fail. It becomes a usable element further
    // down, when it is made from pins.
    EXPECT_FALSE(fValuePathMakeNameRef(pin, &store, "missing"));
    EXPECT_FALSE(fValuePathMakeNameRef(pin, nullptr, "store"));
    ASSERT_TRUE(fValuePathMakeNameRef(pins, &store, "pins"));
    ASSERT_TRUE(fValuePathMakeArrayRef(pin, &pins, 0));

    // A null subName means the node the path itself leads to. A name, as in the "count" set below,
    // picks a child of that node and saves building another element.
    EXPECT_TRUE(fValueSetStringUtf8(name, nullptr, "renamed", 7));
    std::string text;
    ASSERT_TRUE(Flash::Test::fReadString(player, "store.name", text));
    EXPECT_EQ(text, "renamed");
    EXPECT_TRUE(fValueSetStringUtf16(name, nullptr, u"wide", 4)) << "a leaf takes either kind";
    std::u16string wide;
    ASSERT_TRUE(Flash::Test::fReadWide(player, "store.name", wide));
    EXPECT_EQ(wide, u"wide");
    // The largest unsigned value. Had it passed through a signed 32-bit integer on the way, it
    // would read back as -1.
    EXPECT_TRUE(fValueSetU32(store, "count", 0xFFFFFFFFu));
    double count = 0.0;
    ASSERT_TRUE(Flash::Test::fReadNumber(player, "store.count", count));
    EXPECT_EQ(count, 4294967295.0);

    // One element visits the whole array by having its index changed, so no new path is needed for
    // each pin.
    for (std::int32_t i = 0; i < 4; ++i)
    {
        fValuePathSetArrayIndex(pin, i);
        EXPECT_TRUE(fValueSetS32(pin, nullptr, -i)) << i;
    }
    // Moving the index past the end reports nothing. The set that follows is what refuses it.
    fValuePathSetArrayIndex(pin, 4);
    EXPECT_FALSE(fValueSetS32(pin, nullptr, 1)) << "past the array's length";
    EXPECT_FALSE(fValueSetF64(store, nullptr, 1.0)) << "an object is no value";
    EXPECT_FALSE(fValueSetF64(store, "inner", 1.0));
    EXPECT_FALSE(fValueSetF64(store, "absent", 1.0));

    int data = 0;
    // Starts out non-null, so that the null seen after the failed read must have been written by
    // that read.
    void* read = &data;
    EXPECT_EQ(fValueGetUserData(name, nullptr, &read), cErrorValuePath);
    EXPECT_EQ(read, nullptr);
    // The variable held a text until now. Setting user data changes its kind, and the same read
    // that failed above succeeds.
    EXPECT_TRUE(fValueSetUserData(name, nullptr, &data));
    EXPECT_EQ(fValueGetUserData(name, nullptr, &read), cSuccess);
    EXPECT_EQ(read, &data);
}

TEST_F(FlashPlayer, DrawsCountOnlyInsideAFrameOfTheKit)
{
    const tPlayer player = fCreate();
    fPlayerInitializeAndTick(player);
    fPlayerDraw(player);
    EXPECT_EQ(Flash::Test::fDraws(player), 0u) << "no kit";
    int device = 0;
    // The address of an int is passed as the device. The kit may store the pointer in this test,
    // but nothing here may lead it to call into the device.
    tRendererKit* const kit =
        tRendererKit::fCreate(reinterpret_cast<D3d11::tDevice*>(&device), nullptr, 0, 0);
    fSetRendererKit(kit);
    // A kit alone is not enough: no render target has been set, so this draw does not count.
    fPlayerDraw(player);
    // Opens the frame, and fNoMoreDrawingThisFrame closes it. Of the five draws in this test, the
    // two between these calls are the ones counted.
    kit->fSetRenderTarget(nullptr, nullptr, nullptr, 320, 0);
    fPlayerDraw(player);
    fPlayerDraw(player);
    kit->fNoMoreDrawingThisFrame();
    fPlayerDraw(player);
    EXPECT_EQ(Flash::Test::fDraws(player), 2u);
    EXPECT_EQ(kit->fTileX(), 320);
    EXPECT_EQ(kit->fFramesEnded(), 1u);
    // The player lets go of the kit before the kit is destroyed, so that it never holds a pointer
    // to a dead one.
    fSetRendererKit(nullptr);
    tRendererKit::fDestroy(kit);
}

TEST_F(FlashPlayer, APlayerDestroyedInsideItsOwnCallbackGoesWhenTheCallReturns)
{
    static tPlayer sPlayer;
    sPlayer = fCreate();
    // Replaces the fixture's callback, so mNative records nothing from here on.
    fSetExternalFunctionCallback(
        [](void*, tPlayer player, const tCallRecord&)
        {
            fPlayerDestroy(player);
            // Still inside the script: the handle is refused at once.
            EXPECT_EQ(fPlayerCreateFastName(player, "tRoot.fEcho", -1), 0u);
            return true;
        },
        nullptr);
    fPlayerInitializeAndTick(sPlayer);
    const tFastName echo = fPlayerCreateFastName(sPlayer, "tRoot.fEcho", -1);
    const tArgument one = fNumberArgument(1.0);
    // The player was destroyed halfway through this call, yet the caller still gets cSuccess. The
    // script being run must therefore keep what it stands on until it returns.
    EXPECT_EQ(fPlayerCallFunction(sPlayer, nullptr, echo, 1, &one), cSuccess);
    // Destruction has two steps: the handle is refused at once, as the callback checked, and the
    // player is gone by the time the outer call is back.
    EXPECT_EQ(Flash::Test::fLivePlayers(), 0u);
    double count = 0.0;
    EXPECT_FALSE(Flash::Test::fReadNumber(sPlayer, "store.count", count)) << "its later actions did not run";

    // A shutdown asked inside a callback waits for the call to return.
    const tPlayer second = fCreate();
    fSetExternalFunctionCallback(
        [](void*, tPlayer, const tCallRecord&)
        {
            // fIsRunning answers false while still inside the callback, but the memory is not
            // compared with 0 until the outer call has returned.
            fShutdown();
            EXPECT_FALSE(fIsRunning());
            return true;
        },
        nullptr);
    const tFastName secondEcho = fPlayerCreateFastName(second, "tRoot.fEcho", -1);
    EXPECT_EQ(fPlayerCallFunction(second, nullptr, secondEcho, 1, &one), cSuccess);
    EXPECT_FALSE(fIsRunning());
    EXPECT_EQ(mMemory.mBlocks, 0u);
}

TEST_F(FlashPlayer, InputFontsLibrariesAndCallbacksAreRecordedOrDriven)
{
    const tPlayer player = fCreate();
    tEvent event;
    fMakeEventKey(event, cEventKeyDown, 65, 0);
    fPlayerDispatchEvent(player, event, nullptr);
    fMakeEventMouseMove(event, 12, -3);
    fPlayerDispatchEvent(player, event, nullptr);
    fMakeEventMouseWheel(event, -120);
    fPlayerDispatchEvent(player, event, nullptr);
    const std::vector<std::string> calls = Flash::Test::fCallsOf(player);
    // The creation and other calls stand earlier in the record, so the last three lines are taken.
    // After the event's type come the key, x, y and the wheel; a negative position or wheel step
    // must keep its sign.
    EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()),
              (std::vector<std::string>{"Event 10 65 0 0 0", "Event 7 0 12 -3 0", "Event 8 0 0 0 -120"}));

    Flash::Test::fClearCalls();
    // Four bytes are no font: FreeType refuses them and nothing is kept.
    const char font[4] = {1, 2, 3, 4};
    fFontInstallTruetype(font, sizeof(font), 0, "Font_Simple_Med", 15, 0);
    fFontRemove("Font_Simple_Med", 15, 0);
    const std::vector<std::uint8_t> bytes = fWriteMovie(fTestMovie());
    const tLibrary library = fLibraryCreateFromMemory("gui\\flash\\lib.swf", bytes.data(), bytes.size(), 0);
    EXPECT_NE(library, cNoLibrary);
    EXPECT_EQ(fLibraryCreateFromMemory("bad", "nope", 4, 0), cNoLibrary);
    fLibraryDestroy(library);
    // The second destroy of the same library must be refused and recorded, which is the last line
    // expected below.
    fLibraryDestroy(library);
    // The library's number is taken from the handle, so the test does not depend on which number
    // the player gives out.
    EXPECT_EQ(Flash::Test::fCallsOf(tPlayer::cNone),
              (std::vector<std::string>{"FontInstall Font_Simple_Med 4 0", "FontRefused Font_Simple_Med",
                                        "FontRemove Font_Simple_Med 0", "LibraryCreate gui\\flash\\lib.swf",
                                        "LibraryRefused bad", "LibraryDestroy " + std::to_string(library),
                                        "Refused fLibraryDestroy"}));

    // One address is both the texture and the pointer for its release. It is static because the
    // callbacks capture nothing and could not reach a local.
    static int sTexture = 0;
    fSetTextureSubstitutionCallbacks(
        [](void*, const char* name, std::int32_t* width, std::int32_t* height, void** release) -> void*
        {
            if (std::string(name) != "portrait")
            {
                return nullptr;
            }
            *width = 64;
            *height = 32;
            *release = &sTexture;
            return &sTexture;
        },
        [](void*, void* release, void*) { EXPECT_EQ(release, &sTexture); }, nullptr);
    std::int32_t width = 0;
    std::int32_t height = 0;
    void* release = nullptr;
    // For a name it does not know the callback returns null and writes none of its outputs, which
    // is why they are given start values above.
    EXPECT_EQ(Flash::Test::fSubstituteTexture("other", width, height, release), nullptr);
    EXPECT_EQ(Flash::Test::fSubstituteTexture("portrait", width, height, release), &sTexture);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 32);
    // Hands back the release pointer that came with the texture. The release callback checks that
    // it is the same one.
    Flash::Test::fReleaseTexture(release, &sTexture);

    // The callbacks are plain functions: their count lives on, set afresh for each run of the test.
    static int sFreed;
    sFreed = 0;
    fSetRuntimeTranslationFunction(
        [](void*, const char* source, std::uint32_t, char** text, std::uint32_t* length)
        {
            // The pointer leaves the callback, so the text needs storage that outlives it. As it
            // is static, the free callback has nothing to release and just counts.
            static char hello[] = "Hallo";
            *text = std::string(source) == "hello" ? hello : nullptr;
            *length = *text != nullptr ? 5 : 0;
            return true;
        },
        nullptr, [](void*, char*, std::uint32_t) { ++sFreed; }, nullptr);
    std::string translation;
    EXPECT_TRUE(Flash::Test::fTranslate("hello", translation));
    EXPECT_EQ(translation, "Hallo");
    // The callback answered true with a null text and length 0. That still counts as a
    // translation, to the empty string.
    EXPECT_TRUE(Flash::Test::fTranslate("unknown", translation));
    EXPECT_EQ(translation, "");
    EXPECT_EQ(sFreed, 2) << "the free callback hears of null texts too";
}

// Movies are outside input: damaged bytes make no player, never a crash or a hang.
TEST_F(FlashPlayer, DamagedMoviesAreRefused)
{
    const std::vector<std::uint8_t> good = fWriteMovie(fTestMovie());
    tMovieLayout layout;
    std::string error;
    ASSERT_TRUE(fCheckMovie(good.data(), good.size(), layout, &error)) << error;
    // Tries every shorter length from 0 to one byte less than the whole. Together with the extra
    // byte below, this pins the check to the movie's exact length.
    for (std::size_t cut = 0; cut < good.size(); ++cut)
    {
        EXPECT_FALSE(fCheckMovie(good.data(), cut, layout, nullptr)) << cut;
    }
    std::vector<std::uint8_t> longer = good;
    longer.push_back(0);
    EXPECT_FALSE(fCheckMovie(longer.data(), longer.size(), layout, nullptr)) << "a byte after the end";

    // An array far larger than the movie's bytes pay for.
    tMovieDesc huge;
    // The length is just a number in the file, so a few bytes could ask for 60000 elements. The
    // check must refuse it before a player sets memory aside for them.
    huge.mVariables = {fVariableOf("big", eVariableKind::cArray, 60000)};
    const std::vector<std::uint8_t> hugeBytes = fWriteMovie(huge);
    EXPECT_FALSE(fCheckMovie(hugeBytes.data(), hugeBytes.size(), layout, &error));

    tMovieDesc clash;
    clash.mVariables = {fVariableOf("a.b", eVariableKind::cNumber),
                        fVariableOf("a.b.c", eVariableKind::cNumber)};
    EXPECT_EQ(fCreate(clash), tPlayer::cNone) << "a variable below a number";

    // Random damage with a fixed seed: whatever a check lets through also plays safely.
    std::uint32_t seed = 12345;
    // A xorshift generator: the same seed gives the same damage on every run, so a failing round
    // can be repeated. The seed must not be 0, because shifts and xors would then give 0 for ever.
    const auto next = [&seed]
    {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    std::uint32_t played = 0;
    for (int round = 0; round < 2000; ++round)
    {
        std::vector<std::uint8_t> bytes = good;
        // From 1 to 4 bytes are overwritten. Light damage leaves many movies loadable, which the
        // playing part of the loop needs.
        const std::uint32_t changes = 1 + next() % 4;
        for (std::uint32_t c = 0; c < changes; ++c)
        {
            bytes[next() % bytes.size()] = static_cast<std::uint8_t>(next());
        }
        const tPlayer player = fPlayerCreateFromMemory(bytes.data(), bytes.size(), tPlayerConfig());
        // A refusal is a good result and needs no more work. A movie that gets through is taken
        // through ticks, a call and pointer events.
        if (player != tPlayer::cNone)
        {
            fPlayerInitializeAndTick(player);
            fPlayerPlay(player);
            fPlayerTick(player);
            // The damage may have hit the function's name or its actions, so what the call returns
            // is not checked. The test is that it returns at all.
            const tFastName echo = fPlayerCreateFastName(player, "tRoot.fEcho", -1);
            const tArgument one = fNumberArgument(1.0);
            fPlayerCallFunction(player, nullptr, echo, 1, &one);
            fPlayerSetDisplaySize(player, 1280, 720);
            for (const std::uint32_t type : {cEventMouseMove, cEventLeftDown, cEventLeftUp})
            {
                tEvent event;
                // Fills in the position, and the type is then overwritten. This gives a move, a
                // press and a release at one point, inside the play button's box where the damage
                // left it in place.
                fMakeEventMouseMove(event, 150, 120);
                event.mType = type;
                fPlayerDispatchEvent(player, event, nullptr);
            }
            // Destroyed in its own round, so that up to 2000 players do not pile up.
            fPlayerDestroy(player);
            ++played;
        }
    }
    // Keeps the test honest: if the check refused every damaged movie, the playing part would
    // never run and the loop would still pass.
    EXPECT_GT(played, 100u) << "damage to values leaves movies that still play";
}

// The display tree's parents come from the bytes: each must lead to the stage, within a depth.
TEST(MovieFile, DisplayTreesThatLieAreRefused)
{
    // Writes a movie with one object per link, where object i has links[i] as its parent. A link
    // is a position in the same list, or cNoParent for an object that stands on the stage.
    const auto parents = [](std::vector<std::uint32_t> links)
    {
        tMovieDesc movie;
        for (std::size_t i = 0; i < links.size(); ++i)
        {
            tDisplayObject object;
            object.mName = "o" + std::to_string(i);
            object.mParent = links[i];
            movie.mObjects.push_back(object);
        }
        return fWriteMovie(movie);
    };
    // A single chain, each object below the one before it, one longer than allowed. Dropping its
    // last link gives deepest, the longest chain that must still pass.
    std::vector<std::uint32_t> deep(cMaxDisplayDepth + 1, 0);
    for (std::uint32_t i = 0; i < deep.size(); ++i)
    {
        deep[i] = i == 0 ? cNoParent : i - 1;
    }
    std::vector<std::uint32_t> deepest(deep.begin(), deep.end() - 1);
    struct tCase
    {
        std::vector<std::uint32_t> mParents;
        // The expected words of the refusal; "" marks a tree that must be accepted.
        const char* mError;
    };
    // {0} is an object that is its own parent. In {cNoParent, 2, 1} the objects 1 and 2 point at
    // each other and never reach the stage, though object 0 does. With two objects, 5 is beyond
    // the list.
    const tCase cases[] = {
        {{cNoParent, 0, 1, 0}, ""},
        // A later object may be the parent.
        {{1, cNoParent}, ""},
        {deepest, ""},
        {{0}, "the display objects' parents make a cycle"},
        {{cNoParent, 2, 1}, "the display objects' parents make a cycle"},
        {{cNoParent, 5}, "a display object's parent is out of range"},
        {deep, "the display tree is too deep"},
    };
    for (const tCase& c : cases)
    {
        const std::vector<std::uint8_t> bytes = parents(c.mParents);
        tMovieLayout layout;
        std::string error;
        EXPECT_EQ(fCheckMovie(bytes.data(), bytes.size(), layout, &error), *c.mError == 0)
            << c.mParents.size();
        EXPECT_EQ(error, c.mError);
    }

    // A count of objects the bytes cannot hold is refused before anything is made for it.
    std::vector<std::uint8_t> lying = parents({cNoParent});
    // The one rectangle "o0": its name, parent, kind, place, visibility, colour, frames and shape.
    const std::size_t countAt = lying.size() - (4 + 2 + 4 + 1 + 24 + 1 + 32 + 8 + 24) - 4;
    // Byte 3 is the count's highest, so 1 becomes 0x7F000001 objects in a movie that holds one.
    lying[countAt + 3] = 0x7F;
    tMovieLayout layout;
    std::string error;
    EXPECT_FALSE(fCheckMovie(lying.data(), lying.size(), layout, &error));
    EXPECT_EQ(error, "the display-object count is larger than the movie");
}

// Frames count from 1: a frame script runs on a frame from 1 to the movie's frame count.
TEST(MovieFile, FrameScriptsStandOnFramesOneToTheCount)
{
    const struct
    {
        std::uint32_t mFrame;
        bool mValid;
    } cases[] = {{0, false}, {1, true}, {3, true}, {4, false}};
    for (const auto& c : cases)
    {
        tMovieDesc movie;
        movie.mFrameCount = 3;
        movie.mFrames = {{"", c.mFrame, {fSetAction("count", fNumber(1.0))}}};
        // The variable the script sets is declared, so that the frame number is the one thing that
        // can be wrong with the movie.
        movie.mVariables = {fVariableOf("count", eVariableKind::cNumber)};
        const std::vector<std::uint8_t> bytes = fWriteMovie(movie);
        tMovieLayout layout;
        std::string error;
        EXPECT_EQ(fCheckMovie(bytes.data(), bytes.size(), layout, &error), c.mValid) << c.mFrame;
        EXPECT_EQ(error, c.mValid ? "" : "a frame script's frame is out of range") << c.mFrame;
    }
}

TEST(MovieFile, PathsSplitIntoComponentsWithIndices)
{
    struct tCase
    {
        const char* mPath;
        // Whether "$n" may stand as an index. "pins[$3]" is tried both ways: it is valid when
        // arguments are allowed and refused when they are not.
        bool mArguments;
        bool mValid;
        std::uint32_t mCount;
    };
    // An index belongs to the name before it and adds no component, so "pins[$3]" counts 1.
    // Sixteen components, a to p, are the most a path may have, and the seventeenth is refused. An
    // empty name or an unclosed, empty or non-numeric index makes the whole path invalid.
    const tCase cases[] = {
        {"a.b.c", false, true, 3},
        {"dataStorePtr.tempArgumentPins[15]", false, true, 2},
        {"pins[$3]", true, true, 1},
        {"pins[$3]", false, false, 0},
        {"", false, false, 0},
        {"a..b", false, false, 0},
        {"a.", false, false, 0},
        {"a[", false, false, 0},
        {"a[]", false, false, 0},
        {"a[x]", false, false, 0},
        {"a[$64]", true, false, 0},
        {"a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p", false, true, 16},
        {"a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p.q", false, false, 0},
    };
    for (const tCase& c : cases)
    {
        tPathComponents components;
        EXPECT_EQ(fSplitPath(c.mPath, c.mArguments, components), c.mValid) << c.mPath;
        // A refused path has no count to rely on, so the count is compared for valid ones alone.
        if (c.mValid)
        {
            EXPECT_EQ(components.mCount, c.mCount) << c.mPath;
        }
    }
    tPathComponents pins;
    ASSERT_TRUE(fSplitPath("store.pins[$2]", true, pins));
    EXPECT_EQ(pins.mItems[1].mName, "pins");
    EXPECT_TRUE(pins.mItems[1].mIndexIsArgument);
    // With the flag set, 2 is the number of the argument that will hold the index, not the index
    // itself.
    EXPECT_EQ(pins.mItems[1].mIndex, 2u);
}
} // namespace
} // namespace Platform::Flash

namespace Platform::Flash
{
namespace
{
TEST(RendererKit, KeepsTheBooksOfItsKindsAndTextures)
{
    int device = 0;
    EXPECT_EQ(tRendererKit::fCreate(nullptr, nullptr, 0, 0), nullptr) << "no kit without a device";
    tRendererKit* const kit =
        tRendererKit::fCreate(reinterpret_cast<D3d11::tDevice*>(&device), nullptr, 0, 0);
    ASSERT_NE(kit, nullptr);
    // A limit of 2 handles is what makes the third wrap below fail.
    EXPECT_TRUE(kit->fSetResourceLimits(tRendererKit::cTextures, 2, 1024));
    EXPECT_FALSE(kit->fSetResourceLimits(3, 1, 1)) << "three kinds";
    EXPECT_FALSE(kit->fSetResourceLimits(tRendererKit::cRenderTargets, -1, 1));
    // Start at -1, so that the values read below must have been written by the kit.
    std::int32_t handles = -1;
    std::int32_t bytes = -1;
    kit->fResourceLimits(tRendererKit::cTextures, handles, bytes);
    EXPECT_EQ(handles, 2);
    EXPECT_EQ(bytes, 1024);

    // Used for their addresses alone: the first serves as a view to wrap, and the second is a
    // pointer the kit never gave out.
    int views[3] = {};
    D3d11::tView* const view = reinterpret_cast<D3d11::tView*>(&views[0]);
    EXPECT_EQ(kit->fWrapTexture(nullptr), nullptr);
    void* const first = kit->fWrapTexture(view);
    // The same view wrapped again uses a second handle: the limit counts wraps, not different
    // views.
    void* const second = kit->fWrapTexture(view);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(kit->fWrapTexture(view), nullptr) << "every texture handle in use";
    kit->fResourceUsage(tRendererKit::cTextures, handles, bytes);
    EXPECT_EQ(handles, 2);
    kit->fDestroyTexture(first);
    // The repeated destroy and the foreign pointer after it must both change nothing: the count
    // goes from 2 to 1, not lower.
    kit->fDestroyTexture(first);
    kit->fDestroyTexture(&views[1]);
    EXPECT_EQ(kit->fWrappedTextures(), 1u) << "a texture goes once; what the kit never made is ignored";
    // One of the two handles is free at this point, so the null that follows comes from the forced
    // failure and not from the limit. The wrap after it succeeds and takes that free handle.
    kit->fFailWraps(1);
    EXPECT_EQ(kit->fWrapTexture(view), nullptr);
    EXPECT_NE(kit->fWrapTexture(view), nullptr);
    tRendererKit::fDestroy(kit);
}
} // namespace
} // namespace Platform::Flash
