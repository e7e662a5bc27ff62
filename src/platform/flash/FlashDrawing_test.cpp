// Movies drawn through the renderer kit on the OpenGL back end: shapes land where the stage,
// fitted into the display, puts them; hidden objects draw nothing; alpha blends over the target.

#include "platform/flash/FlashPlayer.hpp"
#include "platform/flash/FontStore.hpp"
#include "platform/flash/MovieFile.hpp"
#include "platform/flash/RendererKit.hpp"
#include "platform/gfx/GlTestDevice_test.hpp"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace Platform::Flash
{
namespace
{
tAllocator fMalloc()
{
    tAllocator allocator;
    allocator.mAllocate = [](void*, std::size_t size, std::size_t* granted) -> void*
    {
        *granted = size;
        return std::malloc(size);
    };
    allocator.mFree = [](void*, void* block) { std::free(block); };
    return allocator;
}

tDisplayObject fBox(const char* name, float x, float y, float w, float h, std::uint32_t fill)
{
    tDisplayObject box;
    box.mName = name;
    box.mX = x;
    box.mY = y;
    box.mWidth = w;
    box.mHeight = h;
    box.mFill = fill;
    return box;
}

// The area of a back buffer W x H a player's display takes: 16:9, centred, bars on the long
// sides (the engine's fit, computed here on its own).
struct tArea
{
    std::int32_t mLeft = 0;
    std::int32_t mTop = 0;
    std::int32_t mWidth = 0;
    std::int32_t mHeight = 0;
};
tArea fSixteenByNine(std::int32_t w, std::int32_t h)
{
    const float u = static_cast<float>(h) * 1.7777778f;
    tArea area;
    if (static_cast<float>(w) > u)
    {
        area.mWidth = static_cast<std::int32_t>(u + 0.5f);
        area.mHeight = h;
        area.mLeft = static_cast<std::int32_t>(static_cast<float>(w - area.mWidth) * 0.5f);
    }
    else
    {
        area.mWidth = w;
        area.mHeight = static_cast<std::int32_t>(static_cast<float>(w) / 1.7777778f + 0.5f);
        area.mTop = static_cast<std::int32_t>(static_cast<float>(h - area.mHeight) * 0.5f);
    }
    return area;
}

constexpr std::uint32_t cRed = 0xFF0000FFu;
constexpr std::uint32_t cBlue = 0xFFFF0000u;

class FlashDrawing : public D3d11::tGlTestDevice
{
protected:
    void SetUp() override
    {
        tGlTestDevice::SetUp();
        ASSERT_TRUE(mDevice);
        ASSERT_TRUE(fInit(fMalloc()));
        mKit = tRendererKit::fCreate(mDevice.fGet(), mContext.fGet(), 0, 0);
        ASSERT_NE(mKit, nullptr);
        mKit->fSetResourceLimits(tRendererKit::cTextures, 8, 1 << 20);
        fSetRendererKit(mKit);
        sKit = mKit;
        sReleased = 0;
        sSubstitute = [](void* user, const char* name, std::int32_t* width, std::int32_t* height,
                         void** release) -> void*
        {
            if (std::string(name) != "gamerpic")
            {
                return nullptr;
            }
            *width = 2;
            *height = 2;
            *release = user;
            return sKit->fWrapTexture(static_cast<D3d11::tView*>(user));
        };
        sRelease = [](void*, void*, void* texture)
        {
            ++sReleased;
            sKit->fDestroyTexture(texture);
        };
        fSetTextureSubstitutionCallbacks(sSubstitute, sRelease, nullptr);
    }

    void TearDown() override
    {
        fShutdown();
        tRendererKit::fDestroy(mKit);
        mPicture.fReset();
        mPictureTexture.fReset();
        tGlTestDevice::TearDown();
    }

    // A 2 x 2 texture of one colour, offered as "gamerpic".
    void fOfferPicture(std::uint32_t rgba)
    {
        const std::uint32_t texels[4] = {rgba, rgba, rgba, rgba};
        D3d11::tTexture2DDesc desc;
        desc.mWidth = 2;
        desc.mHeight = 2;
        desc.mFormat = D3d11::cFormatR8G8B8A8Unorm;
        desc.mBindFlags = D3d11::cBindShaderResource;
        const D3d11::tSubresourceData data{texels, 8, 0};
        D3d11::tTexture2D* texture = nullptr;
        ASSERT_EQ(mDevice->CreateTexture2D(desc, &data, &texture), D3d11::cOk);
        mPictureTexture = D3d11::tRef<D3d11::tTexture2D>::fAdopt(texture);
        D3d11::tView* view = nullptr;
        ASSERT_EQ(mDevice->CreateShaderResourceView(texture, nullptr, &view), D3d11::cOk);
        mPicture = D3d11::tRef<D3d11::tView>::fAdopt(view);
        fSetTextureSubstitutionCallbacks(sSubstitute, sRelease, view);
    }

    tPlayer fPlay(const tMovieDesc& movie)
    {
        const std::vector<std::uint8_t> bytes = fWriteMovie(movie);
        const tPlayer player = fPlayerCreateFromMemory(bytes.data(), bytes.size(), tPlayerConfig());
        fPlayerInitializeAndTick(player);
        return player;
    }

    // Clears the target to white and draws the player into the area.
    void fDrawInto(tPlayer player, const tArea& area)
    {
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        mContext->ClearRenderTargetView(mTargetView.fGet(), white);
        fPlayerSetDisplaySize(player, area.mWidth, area.mHeight);
        mKit->fSetRenderTarget(mTargetView.fGet(), mDepthView.fGet(), nullptr, area.mLeft, area.mTop);
        fPlayerDraw(player);
        mKit->fNoMoreDrawingThisFrame();
    }

    void fExpectNear(std::uint32_t x, std::uint32_t y, std::uint32_t expected, std::uint32_t tolerance = 0)
    {
        const std::uint32_t got = fPixel(x, y);
        for (int channel = 0; channel < 4; ++channel)
        {
            const int a = static_cast<int>(got >> (8 * channel) & 0xFF);
            const int b = static_cast<int>(expected >> (8 * channel) & 0xFF);
            EXPECT_LE(std::abs(a - b), static_cast<int>(tolerance))
                << "pixel " << x << "," << y << " channel " << channel << ": " << a << " for " << b;
        }
    }

    // The target as drawn against black text at size 20 on white from (4, 2) of the area: each
    // glyph's coverage where FreeType's metrics put it (first baseline an ascender below the box's
    // top, bitmaps at the pen plus their bearings, pens moving by the advances), computed here with
    // FreeType on its own. Tolerance: 3 of 255 per channel. Returns the target's pixels and how
    // many the text inks more than half.
    std::vector<std::uint32_t> fExpectBlackText(const std::vector<char>& font, const tArea& area,
                                                const std::string& text, int& inked)
    {
        std::vector<int> coverage(cSize * cSize, 0);
        FT_Library library = nullptr;
        FT_Face face = nullptr;
        EXPECT_EQ(FT_Init_FreeType(&library), 0);
        EXPECT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(font.data()),
                                     static_cast<FT_Long>(font.size()), 0, &face),
                  0);
        FT_Set_Pixel_Sizes(face, 0, 20);
        const int top = area.mTop + 2;
        const int baseline = top + static_cast<int>(std::lround(face->size->metrics.ascender / 64.0));
        float pen = 4.0f;
        for (const char c : text)
        {
            EXPECT_EQ(FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER), 0);
            const FT_GlyphSlot slot = face->glyph;
            const int x0 = static_cast<int>(std::round(pen)) + slot->bitmap_left;
            const int y0 = baseline - slot->bitmap_top;
            for (unsigned row = 0; row < slot->bitmap.rows; ++row)
            {
                for (unsigned column = 0; column < slot->bitmap.width; ++column)
                {
                    const int x = x0 + static_cast<int>(column);
                    const int y = y0 + static_cast<int>(row);
                    if (x >= 0 && y >= 0 && x < static_cast<int>(cSize) && y < static_cast<int>(cSize))
                    {
                        coverage[y * cSize + x] = slot->bitmap.buffer[row * slot->bitmap.pitch + column];
                    }
                }
            }
            pen += slot->advance.x / 64.0f;
        }
        FT_Done_Face(face);
        FT_Done_FreeType(library);

        std::vector<std::uint32_t> pixels;
        inked = 0;
        for (std::uint32_t y = 0; y < cSize; ++y)
        {
            for (std::uint32_t x = 0; x < cSize; ++x)
            {
                // Black at coverage a over white: 255 x (1 - a).
                const int grey =
                    static_cast<int>(std::lround(255.0 * (1.0 - coverage[y * cSize + x] / 255.0)));
                const std::uint32_t g = static_cast<std::uint32_t>(grey);
                fExpectNear(x, y, 0xFF000000u | g << 16 | g << 8 | g, 3);
                inked += coverage[y * cSize + x] > 128 ? 1 : 0;
                pixels.push_back(fPixel(x, y));
            }
        }
        return pixels;
    }

    tRendererKit* mKit = nullptr;
    D3d11::tRef<D3d11::tTexture2D> mPictureTexture;
    D3d11::tRef<D3d11::tView> mPicture;
    static tRendererKit* sKit;
    static int sReleased;
    static tSubstituteTexture sSubstitute;
    static tReleaseTexture sRelease;
};
tRendererKit* FlashDrawing::sKit = nullptr;
int FlashDrawing::sReleased = 0;
tSubstituteTexture FlashDrawing::sSubstitute = nullptr;
tReleaseTexture FlashDrawing::sRelease = nullptr;

// A 640 x 360 stage with a red box at (100, 50) of 200 x 100 under a hidden blue one, fitted to
// two back buffers. Whole pixels whose centres the box covers turn red; the others stay white.
TEST_F(FlashDrawing, ARectangleLandsWhereTheFittedStagePutsIt)
{
    tMovieDesc movie;
    movie.mStageWidth = 640.0f;
    movie.mStageHeight = 360.0f;
    movie.mObjects = {fBox("red", 100, 50, 200, 100, cRed), fBox("hidden", 100, 50, 200, 100, cBlue)};
    movie.mObjects[1].mVisible = false;
    const tPlayer player = fPlay(movie);
    ASSERT_NE(player, tPlayer::cNone);

    struct tCase
    {
        std::int32_t mBackWidth;
        std::int32_t mBackHeight;
    };
    for (const tCase& c : {tCase{64, 64}, tCase{64, 30}})
    {
        const tArea area = fSixteenByNine(c.mBackWidth, c.mBackHeight);
        // The stage fitted whole into the area, centred.
        const float scale = std::min(area.mWidth / 640.0f, area.mHeight / 360.0f);
        const float ox = area.mLeft + (area.mWidth - 640.0f * scale) * 0.5f;
        const float oy = area.mTop + (area.mHeight - 360.0f * scale) * 0.5f;
        const float left = ox + 100.0f * scale;
        const float right = ox + 300.0f * scale;
        const float top = oy + 50.0f * scale;
        const float bottom = oy + 150.0f * scale;
        fDrawInto(player, area);
        SCOPED_TRACE(std::to_string(c.mBackWidth) + "x" + std::to_string(c.mBackHeight));
        for (std::uint32_t y = 0; y < cSize; y += 1)
        {
            for (std::uint32_t x = 0; x < cSize; x += 1)
            {
                const float cx = x + 0.5f;
                const float cy = y + 0.5f;
                // Pixels within a quarter pixel of an edge may go either way.
                const bool nearEdge = std::abs(cx - left) < 0.25f || std::abs(cx - right) < 0.25f ||
                                      std::abs(cy - top) < 0.25f || std::abs(cy - bottom) < 0.25f;
                if (nearEdge)
                {
                    continue;
                }
                const bool inside = cx > left && cx < right && cy > top && cy < bottom;
                const std::uint32_t got = fPixel(x, y);
                ASSERT_EQ(got, inside ? cRed : 0xFFFFFFFFu) << x << "," << y;
            }
        }
    }
}

// A box of half alpha blends as src x a + dst x (1 - a); a bitmap shows the program's texture,
// which goes back to the program with the player.
TEST_F(FlashDrawing, AlphaBlendsAndBitmapsShowTheSubstitutedTexture)
{
    fOfferPicture(cBlue);
    tMovieDesc movie;
    movie.mStageWidth = 64.0f;
    movie.mStageHeight = 36.0f;
    tDisplayObject half = fBox("half", 0, 0, 32, 36, 0xFF00FF00u);
    half.mAlpha = 0.5f;
    tDisplayObject picture;
    picture.mName = "picture";
    picture.mKind = eDisplayKind::cBitmap;
    picture.mResource = "gamerpic";
    picture.mX = 40.0f;
    picture.mY = 10.0f;
    picture.mWidth = 16.0f;
    picture.mHeight = 16.0f;
    tDisplayObject missing = picture;
    missing.mName = "missing";
    missing.mResource = "nosuchpicture";
    missing.mX = 0.0f;
    movie.mObjects = {half, picture, missing};
    const tPlayer player = fPlay(movie);
    ASSERT_NE(player, tPlayer::cNone);
    fDrawInto(player, fSixteenByNine(64, 64));
    // Green at a = 0.5 over white: (0.5, 1, 0.5) in 8 bits, within one step of rounding.
    fExpectNear(8, 20, 0xFF80FF80u, 1);
    fExpectNear(47, 14 + 17, cBlue);
    fExpectNear(60, 14 + 17, 0xFFFFFFFFu);
    EXPECT_EQ(sReleased, 0);
    fPlayerDestroy(player);
    EXPECT_EQ(sReleased, 1) << "the one substituted texture goes back";
}
// A function of the movie sets a bitmap's texture by name: the bitmap shows the new one from the
// next draw and gives the one it showed back; an empty name shows nothing, as does a name the
// program substitutes nothing for; a value that is no text changes nothing.
TEST_F(FlashDrawing, ABitmapsTextureSetByNameShowsFromTheNextDraw)
{
    fOfferPicture(cBlue);
    tMovieDesc movie;
    movie.mStageWidth = 64.0f;
    movie.mStageHeight = 36.0f;
    tDisplayObject icon;
    icon.mName = "icon";
    icon.mKind = eDisplayKind::cBitmap;
    icon.mResource = "nosuchpicture";
    icon.mX = 40.0f;
    icon.mY = 10.0f;
    icon.mWidth = 16.0f;
    icon.mHeight = 16.0f;
    movie.mObjects = {icon};
    tMovieValue argument;
    argument.mKind = eValueKind::cArgument;
    argument.mArgument = 0;
    movie.mFunctions = {{"tRoot.fIcon", 0, {{eActionOp::cSetProperty, "icon.texture", {argument}}}}};
    const tPlayer player = fPlay(movie);
    ASSERT_NE(player, tPlayer::cNone);
    const tFastName setIcon = fPlayerCreateFastName(player, "tRoot.fIcon", -1);
    const auto fSet = [&](const tArgument& value)
    {
        tArgument copy = value;
        EXPECT_EQ(fPlayerCallFunction(player, nullptr, setIcon, 1, &copy), cSuccess);
    };
    const auto fText = [](const char* text)
    {
        tArgument value;
        value.mType = cTypeStringUtf8;
        value.mPointer = text;
        value.mLength = static_cast<std::uint32_t>(std::strlen(text));
        return value;
    };
    // The bitmap's middle: 47 across, 10 + 8 down the stage, 14 down the 64-pixel-high target.
    const tArea area = fSixteenByNine(64, 64);
    fDrawInto(player, area);
    fExpectNear(47, 14 + 17, 0xFFFFFFFFu);
    fSet(fText("gamerpic"));
    fDrawInto(player, area);
    fExpectNear(47, 14 + 17, cBlue);
    EXPECT_EQ(sReleased, 0);
    tArgument number;
    number.mType = cTypeNumber;
    number.mNumber = 3.0;
    fSet(number);
    fDrawInto(player, area);
    fExpectNear(47, 14 + 17, cBlue);
    EXPECT_EQ(sReleased, 0) << "a number is no texture's name";
    fSet(fText(""));
    EXPECT_EQ(sReleased, 1) << "the texture shown goes back as another is set";
    fDrawInto(player, area);
    fExpectNear(47, 14 + 17, 0xFFFFFFFFu);
    fSet(fText("gamerpic"));
    fDrawInto(player, area);
    fExpectNear(47, 14 + 17, cBlue);
    fSet(fText("otherpicture"));
    EXPECT_EQ(sReleased, 2);
    fDrawInto(player, area);
    fExpectNear(47, 14 + 17, 0xFFFFFFFFu);
    fPlayerDestroy(player);
    EXPECT_EQ(sReleased, 2) << "nothing more was substituted";
}

// The names of the native functions the movies call from now on, in order.
std::vector<std::string>& fRecordNativeCalls()
{
    static std::vector<std::string> calls;
    calls.clear();
    fSetExternalFunctionCallback(
        [](void*, tPlayer, const tCallRecord& call)
        {
            calls.emplace_back(call.mName, call.mNameLength);
            return true;
        },
        nullptr);
    return calls;
}

// A button under the pointer shows its over look, pressed its down look; a press and a release
// over it run its actions, as does Enter (or the gamepad's A, key 65) on the focused button. A
// press that starts off the button and ends on it is no click, nor is a key's release without
// its press (the press went to the screen before, or the release came twice).
TEST_F(FlashDrawing, ButtonsTakeThePointerAndTheKeys)
{
    const std::vector<std::string>& calls = fRecordNativeCalls();
    tMovieDesc movie;
    movie.mStageWidth = 64.0f;
    movie.mStageHeight = 36.0f;
    tDisplayObject play;
    play.mName = "play";
    play.mKind = eDisplayKind::cButton;
    play.mX = 8.0f;
    play.mY = 8.0f;
    play.mWidth = 16.0f;
    play.mHeight = 8.0f;
    play.mFill = cRed;
    play.mOver = cBlue;
    play.mDown = 0xFF00FF00u;
    tMovieAction action;
    action.mOp = eActionOp::cCallNative;
    action.mTarget = "tFrontEnd.fPlay";
    play.mActions = {action};
    movie.mObjects = {play};
    const tPlayer player = fPlay(movie);
    const tArea area = fSixteenByNine(64, 64);
    const auto send = [player](std::uint32_t type, std::int32_t x, std::int32_t y, std::uint32_t key = 0)
    {
        tEvent event;
        if (type == cEventMouseMove)
        {
            fMakeEventMouseMove(event, x, y);
        }
        else if (type == cEventKeyDown || type == cEventKeyUp)
        {
            fMakeEventKey(event, type, key, 0);
        }
        else
        {
            fMakeEventMouseButton(event, type);
        }
        fPlayerDispatchEvent(player, event, nullptr);
    };
    // The button's middle, in the target.
    const std::uint32_t x = 16;
    const std::uint32_t y = static_cast<std::uint32_t>(area.mTop) + 12;
    fPlayerSetDisplaySize(player, area.mWidth, area.mHeight);

    send(cEventKeyUp, 0, 0, 13);
    EXPECT_TRUE(calls.empty()) << "Enter let go, never pressed here";
    send(cEventMouseMove, 40, 30);
    send(cEventLeftDown, 0, 0);
    send(cEventMouseMove, 16, 12);
    send(cEventLeftUp, 0, 0);
    EXPECT_TRUE(calls.empty()) << "pressed off the button";
    fDrawInto(player, area);
    EXPECT_EQ(fPixel(x, y), cBlue) << "over";
    send(cEventLeftDown, 0, 0);
    fDrawInto(player, area);
    EXPECT_EQ(fPixel(x, y), 0xFF00FF00u) << "down";
    send(cEventLeftUp, 0, 0);
    EXPECT_EQ(calls, std::vector<std::string>{"tFrontEnd.fPlay"});

    send(cEventMouseMove, 60, 30);
    fDrawInto(player, area);
    EXPECT_EQ(fPixel(x, y), cRed) << "up once the pointer leaves";
    for (const std::uint32_t key : {13u, 65u, 32u})
    {
        send(cEventKeyDown, 0, 0, key);
        send(cEventKeyUp, 0, 0, key);
    }
    EXPECT_EQ(calls.size(), 3u) << "Enter and A press the focused button; Space does not";
    send(cEventKeyUp, 0, 0, 65);
    EXPECT_EQ(calls.size(), 3u) << "A let go once more";
}

// A click whose actions hide its button and show another in its place, the pointer resting: the
// other one lights at once, and the next click there presses it, not the hidden one; its
// actions bring the first back, lit in turn.
TEST_F(FlashDrawing, AButtonShownUnderTheRestingPointerTakesTheNextClick)
{
    const std::vector<std::string>& calls = fRecordNativeCalls();
    tMovieDesc movie;
    movie.mStageWidth = 64.0f;
    movie.mStageHeight = 36.0f;
    const auto fButton = [](const char* name, const char* call, const char* other, bool visible)
    {
        tDisplayObject button;
        button.mName = name;
        button.mKind = eDisplayKind::cButton;
        button.mX = 8.0f;
        button.mY = 8.0f;
        button.mWidth = 16.0f;
        button.mHeight = 8.0f;
        button.mFill = cRed;
        button.mOver = visible ? cBlue : 0xFF00FF00u;
        button.mVisible = visible;
        tMovieAction record;
        record.mOp = eActionOp::cCallNative;
        record.mTarget = call;
        tMovieAction hide;
        hide.mOp = eActionOp::cHide;
        hide.mTarget = name;
        tMovieAction show;
        show.mOp = eActionOp::cShow;
        show.mTarget = other;
        button.mActions = {record, hide, show};
        return button;
    };
    movie.mObjects = {fButton("levels", "tFrontEnd.fLevels", "back", true),
                      fButton("back", "tFrontEnd.fBack", "levels", false)};
    const tPlayer player = fPlay(movie);
    ASSERT_NE(player, tPlayer::cNone);
    const tArea area = fSixteenByNine(64, 64);
    fPlayerSetDisplaySize(player, area.mWidth, area.mHeight);
    const auto fClickHere = [player]
    {
        tEvent event;
        fMakeEventMouseButton(event, cEventLeftDown);
        fPlayerDispatchEvent(player, event, nullptr);
        fMakeEventMouseButton(event, cEventLeftUp);
        fPlayerDispatchEvent(player, event, nullptr);
    };
    tEvent move;
    fMakeEventMouseMove(move, 16, 12);
    fPlayerDispatchEvent(player, move, nullptr);
    const std::uint32_t x = 16;
    const std::uint32_t y = static_cast<std::uint32_t>(area.mTop) + 12;

    fClickHere();
    fDrawInto(player, area);
    EXPECT_EQ(fPixel(x, y), 0xFF00FF00u) << "the button shown under the pointer lights";
    fClickHere();
    EXPECT_EQ(calls, (std::vector<std::string>{"tFrontEnd.fLevels", "tFrontEnd.fBack"}));
    fDrawInto(player, area);
    EXPECT_EQ(fPixel(x, y), cBlue) << "the first is back, lit";
    fClickHere();
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls.back(), "tFrontEnd.fLevels");
}

// A drawing's digest says whether it would repeat the last one, drawing nothing: the same
// state gives the same digest; a button's look, the display's size and the tile origin each
// give another, and going back gives the first again. No player, or one not yet playing,
// gives 0.
TEST_F(FlashDrawing, ADigestTellsWhetherADrawingWouldRepeatWithoutDrawing)
{
    tMovieDesc movie;
    movie.mStageWidth = 64.0f;
    movie.mStageHeight = 36.0f;
    tDisplayObject play;
    play.mName = "play";
    play.mKind = eDisplayKind::cButton;
    play.mX = 8.0f;
    play.mY = 8.0f;
    play.mWidth = 16.0f;
    play.mHeight = 8.0f;
    play.mFill = cRed;
    play.mOver = cBlue;
    movie.mObjects = {play, fBox("label", 30, 20, 10, 5, cBlue)};
    const tPlayer player = fPlay(movie);
    ASSERT_NE(player, tPlayer::cNone);
    fPlayerSetDisplaySize(player, 64, 36);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    mContext->ClearRenderTargetView(mTargetView.fGet(), white);
    const std::uint32_t drawCalls = mKit->fDrawCalls();

    const std::uint64_t first = fPlayerDrawDigest(player, 0, 14);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(fPlayerDrawDigest(player, 0, 14), first) << "nothing changed";
    EXPECT_NE(fPlayerDrawDigest(player, 0, 0), first) << "another tile origin";
    tEvent event;
    fMakeEventMouseMove(event, 16, 12);
    fPlayerDispatchEvent(player, event, nullptr);
    const std::uint64_t over = fPlayerDrawDigest(player, 0, 14);
    EXPECT_NE(over, first) << "the button's over look";
    fMakeEventMouseMove(event, 60, 30);
    fPlayerDispatchEvent(player, event, nullptr);
    EXPECT_EQ(fPlayerDrawDigest(player, 0, 14), first) << "its look back";
    fPlayerSetDisplaySize(player, 32, 18);
    EXPECT_NE(fPlayerDrawDigest(player, 0, 14), first) << "another display size";

    EXPECT_EQ(mKit->fDrawCalls(), drawCalls) << "a digest draws nothing";
    for (std::uint32_t y = 0; y < cSize; y += 4)
    {
        for (std::uint32_t x = 0; x < cSize; x += 4)
        {
            ASSERT_EQ(fPixel(x, y), 0xFFFFFFFFu) << x << "," << y;
        }
    }
    EXPECT_EQ(fPlayerDrawDigest(tPlayer::cNone, 0, 0), 0u);
    const std::vector<std::uint8_t> bytes = fWriteMovie(movie);
    const tPlayer waiting = fPlayerCreateFromMemory(bytes.data(), bytes.size(), tPlayerConfig());
    EXPECT_EQ(fPlayerDrawDigest(waiting, 0, 0), 0u) << "not initialised";
    fPlayerDestroy(waiting);
    fPlayerDestroy(player);
}

// A red button of a 64 x 36 stage, 12 x 8 at (x, 8), blue under the pointer or as the focus, whose
// click calls "tMenu.f" and its name; the key, when not 0, clicks it too.
tDisplayObject fMenuButton(const char* name, float x, bool visible, std::uint32_t key = 0)
{
    tDisplayObject made;
    made.mName = name;
    made.mKind = eDisplayKind::cButton;
    made.mX = x;
    made.mY = 8.0f;
    made.mWidth = 12.0f;
    made.mHeight = 8.0f;
    made.mFill = cRed;
    made.mOver = cBlue;
    made.mKey = key;
    made.mVisible = visible;
    tMovieAction action;
    action.mOp = eActionOp::cCallNative;
    action.mTarget = std::string("tMenu.f") + name;
    made.mActions = {action};
    return made;
}

// The arrows (the d-pad's as the key map gives them) move the focus along the shown buttons in
// their order, showing the focused one's over look, and stop at the last and the first; a hidden
// button is passed over; Enter then presses the focused one.
TEST_F(FlashDrawing, TheArrowsMoveTheFocusAlongTheShownButtons)
{
    const std::vector<std::string>& calls = fRecordNativeCalls();
    tMovieDesc movie;
    movie.mStageWidth = 64.0f;
    movie.mStageHeight = 36.0f;
    movie.mObjects = {fMenuButton("Retry", 4.0f, true), fMenuButton("Gone", 18.0f, false),
                      fMenuButton("Next", 32.0f, true), fMenuButton("Leave", 46.0f, true)};
    const tPlayer player = fPlay(movie);
    const tArea area = fSixteenByNine(64, 64);
    fPlayerSetDisplaySize(player, area.mWidth, area.mHeight);
    const auto key = [player](std::uint32_t code)
    {
        for (const std::uint32_t type : {cEventKeyDown, cEventKeyUp})
        {
            tEvent event;
            fMakeEventKey(event, type, code, 0);
            fPlayerDispatchEvent(player, event, nullptr);
        }
    };
    // The buttons' middles, in the target.
    const std::uint32_t y = static_cast<std::uint32_t>(area.mTop) + 12;
    const auto looks = [&]
    {
        fDrawInto(player, area);
        std::string shown;
        for (const std::uint32_t x : {10u, 38u, 52u})
        {
            shown += fPixel(x, y) == cBlue ? 'o' : fPixel(x, y) == cRed ? '-' : '?';
        }
        return shown;
    };
    EXPECT_EQ(looks(), "---");
    key(39);
    EXPECT_EQ(looks(), "o--") << "the first shown button takes the focus";
    key(39);
    EXPECT_EQ(looks(), "-o-") << "past the hidden one";
    key(40);
    key(40);
    EXPECT_EQ(looks(), "--o") << "down moves on too, and stops at the last";
    key(13);
    key(37);
    key(38);
    key(38);
    EXPECT_EQ(looks(), "o--") << "left and up move back, and stop at the first";
    key(13);
    EXPECT_EQ(calls, (std::vector<std::string>{"tMenu.fLeave", "tMenu.fRetry"}));
}

// The back key (32: Escape and a gamepad's Back as the key maps give them) clicks the shown
// button it is the key of, on its release (a press pairs with its release there); a button of
// that key that does not show, or another key, clicks nothing. A focus given by the movie
// ("focus") lights its button and Enter presses it; it stays lit while the pointer moves over no
// button, and goes to the button the pointer comes over, which is then lit alone (and unlit once
// the pointer leaves it).
TEST_F(FlashDrawing, TheBackKeyClicksItsButtonAndAGivenFocusLights)
{
    const std::vector<std::string>& calls = fRecordNativeCalls();
    tMovieDesc movie;
    movie.mStageWidth = 64.0f;
    movie.mStageHeight = 36.0f;
    movie.mObjects = {fMenuButton("Play", 4.0f, true), fMenuButton("Gone", 18.0f, false, 32),
                      fMenuButton("Revert", 46.0f, true, 32)};
    movie.mFunctions = {{"tMenu.fFocusPlay", 0, {{eActionOp::cFocus, "Play", {}}}}};
    const tPlayer player = fPlay(movie);
    const tArea area = fSixteenByNine(64, 64);
    fPlayerSetDisplaySize(player, area.mWidth, area.mHeight);
    const auto send = [player](std::uint32_t type, std::uint32_t code)
    {
        tEvent event;
        fMakeEventKey(event, type, code, 0);
        fPlayerDispatchEvent(player, event, nullptr);
    };
    const auto move = [player](std::int32_t x, std::int32_t y)
    {
        tEvent event;
        fMakeEventMouseMove(event, x, y);
        fPlayerDispatchEvent(player, event, nullptr);
    };
    const std::uint32_t y = static_cast<std::uint32_t>(area.mTop) + 12;
    const auto looks = [&]
    {
        fDrawInto(player, area);
        std::string shown;
        for (const std::uint32_t x : {10u, 52u})
        {
            shown += fPixel(x, y) == cBlue ? 'o' : fPixel(x, y) == cRed ? '-' : '?';
        }
        return shown;
    };
    // The pointer rests beside the buttons.
    move(30, 30);
    send(cEventKeyDown, 27);
    send(cEventKeyUp, 27);
    EXPECT_TRUE(calls.empty()) << "another key clicks nothing";
    send(cEventKeyUp, 32);
    EXPECT_TRUE(calls.empty()) << "a release without its press";
    send(cEventKeyDown, 32);
    EXPECT_TRUE(calls.empty()) << "the press alone";
    send(cEventKeyUp, 32);
    EXPECT_EQ(calls, (std::vector<std::string>{"tMenu.fRevert"})) << "not the hidden button of the key";

    EXPECT_EQ(fPlayerCallFunction(player, nullptr, fPlayerCreateFastName(player, "tMenu.fFocusPlay", -1), 0,
                                  nullptr),
              cSuccess);
    EXPECT_EQ(looks(), "o-") << "the focus given lights";
    move(31, 30);
    EXPECT_EQ(looks(), "o-") << "the pointer moving over no button";
    send(cEventKeyDown, 13);
    send(cEventKeyUp, 13);
    EXPECT_EQ(calls.back(), "tMenu.fPlay") << "Enter presses the focused button";
    move(52, 12);
    EXPECT_EQ(looks(), "-o") << "the button under the pointer takes the focus";
    move(31, 30);
    EXPECT_EQ(looks(), "--") << "the pointer off it";
}

// The system's DejaVu Sans (fonts-dejavu-core), or nothing.
std::vector<char> fDejaVu()
{
    std::ifstream file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A black text field of size 20 at (4, 2) of a 64 x 36 stage, 56 x 30, showing a variable.
tDisplayObject fBlackField(const std::string& variable)
{
    tDisplayObject field;
    field.mName = "field";
    field.mKind = eDisplayKind::cText;
    field.mResource = "Font_Simple_Med";
    field.mFontSize = 20.0f;
    field.mFill = 0xFF000000u;
    field.mX = 4.0f;
    field.mY = 2.0f;
    field.mWidth = 56.0f;
    field.mHeight = 30.0f;
    field.mVariable = variable;
    return field;
}

// Black text on white: each glyph's coverage stands where FreeType's metrics put it.
TEST_F(FlashDrawing, TextGlyphsStandWhereFreeTypePutsThem)
{
    const std::vector<char> font = fDejaVu();
    if (font.empty())
    {
        GTEST_SKIP() << "no DejaVu Sans installed";
    }
    fFontInstallTruetype(font.data(), font.size(), 0, "Font_Simple_Med", 15, 0);
    tMovieDesc movie;
    movie.mStageWidth = 64.0f;
    movie.mStageHeight = 36.0f;
    movie.mObjects = {fBlackField("hud.money")};
    movie.mObjects[0].mName = "money";
    movie.mVariables.push_back({"hud.money", eVariableKind::cText, 0.0, false, "Hi", u"", 0});
    const tPlayer player = fPlay(movie);
    ASSERT_NE(player, tPlayer::cNone);
    const tArea area = fSixteenByNine(64, 64);

    // The field shows its variable's text, then the money the game writes there.
    const std::string texts[] = {"Hi", "1234"};
    std::vector<std::uint32_t> first;
    for (const std::string& text : texts)
    {
        SCOPED_TRACE(text);
        if (text != "Hi")
        {
            const tValuePath* const root = fPlayerRootPath(player);
            tValuePath hud;
            tValuePath money;
            ASSERT_TRUE(fValuePathMakeNameRef(hud, root, "hud"));
            ASSERT_TRUE(fValuePathMakeNameRef(money, &hud, "money"));
            ASSERT_TRUE(fValueSetF64(money, nullptr, 1234.0));
        }
        fDrawInto(player, area);
        int inked = 0;
        const std::vector<std::uint32_t> pixels = fExpectBlackText(font, area, text, inked);
        EXPECT_GT(inked, 20) << "the text shows";
        if (first.empty())
        {
            first = pixels;
        }
        else
        {
            EXPECT_NE(first, pixels) << "the money written by the game changes the field's pixels";
        }
    }
}

// A text laid out again takes its glyph quads from the last layout, in the colour asked for
// now; once the atlas has started again (a text of 30 glyphs of 256 pixels overfills its 512 x
// 512), its glyphs are placed anew: the quads are those of a store that lays the same texts out
// in the same order for the first time.
TEST_F(FlashDrawing, ATextLaidOutAgainFollowsTheAtlasStartingAgain)
{
    const std::vector<char> font = fDejaVu();
    if (font.empty())
    {
        GTEST_SKIP() << "no DejaVu Sans installed";
    }
    tFontStore::tLayout small;
    small.mSize = 20.0f;
    tFontStore::tLayout large;
    large.mSize = 256.0f;
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    const std::string many = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcd";
    const auto layOut = [this](tFontStore& store, const std::string& text, const tFontStore::tLayout& layout,
                               const float(&colour)[4])
    {
        tFlashVector<tRendererKit::tVertex> vertices;
        EXPECT_TRUE(store.fLayOut(*mKit, "Font", text, layout, colour, vertices));
        std::vector<std::array<float, 8>> out;
        for (const tRendererKit::tVertex& v : vertices)
        {
            out.push_back({v.mX, v.mY, v.mU, v.mV, v.mColour[0], v.mColour[1], v.mColour[2], v.mColour[3]});
        }
        return out;
    };
    tFontStore store;
    ASSERT_TRUE(store.fInstall("Font", font.data(), font.size(), 0));
    const auto first = layOut(store, "Hi", small, black);
    ASSERT_EQ(first.size(), 12u) << "two glyphs, two triangles each";
    auto again = layOut(store, "Hi", small, red);
    ASSERT_EQ(again.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i)
    {
        EXPECT_EQ(std::vector<float>(again[i].begin(), again[i].begin() + 4),
                  std::vector<float>(first[i].begin(), first[i].begin() + 4));
        EXPECT_EQ(again[i][4], 1.0f) << "in the colour asked for now";
        EXPECT_EQ(again[i][5], 0.0f);
    }
    layOut(store, many, large, black);
    again = layOut(store, "Hi", small, black);

    tFontStore fresh;
    ASSERT_TRUE(fresh.fInstall("Font", font.data(), font.size(), 0));
    layOut(fresh, many, large, black);
    const auto reference = layOut(fresh, "Hi", small, black);
    EXPECT_NE(reference, first) << "the atlas started again: the glyphs lie elsewhere";
    EXPECT_EQ(again, reference);
}

// A field's number with a count of decimals is shown rounded to them (19.8667 to two: "19.87";
// 340 to none: "340"), one without as it is ("2.5"); a field whose text is a string id shows its
// run-time translation ("Id" as "Ok"), and its own text while no translation is given. Each
// glyph stands where FreeType puts it, as above.
TEST_F(FlashDrawing, NumbersShowTheirDecimalsAndStringIdsTheirTranslation)
{
    const std::vector<char> font = fDejaVu();
    if (font.empty())
    {
        GTEST_SKIP() << "no DejaVu Sans installed";
    }
    fFontInstallTruetype(font.data(), font.size(), 0, "Font_Simple_Med", 15, 0);
    const struct
    {
        double mNumber;
        std::int32_t mDecimals;
        const char* mId;
        bool mTranslated;
        const char* mShown;
    } cases[] = {
        {19.8667, 2, nullptr, false, "19.87"}, {340.0, 0, nullptr, false, "340"},
        {2.5, -1, nullptr, false, "2.5"},      {0.0, -1, "Id", true, "Ok"},
        {0.0, -1, "Id", false, "Id"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mShown);
        tMovieDesc movie;
        movie.mStageWidth = 64.0f;
        movie.mStageHeight = 36.0f;
        if (c.mId != nullptr)
        {
            movie.mObjects = {fBlackField("")};
            movie.mObjects[0].mText = c.mId;
            movie.mObjects[0].mTranslate = true;
        }
        else
        {
            movie.mObjects = {fBlackField("v.n")};
            movie.mObjects[0].mDecimals = c.mDecimals;
            movie.mVariables.push_back({"v.n", eVariableKind::cNumber, c.mNumber, false, "", u"", 0});
        }
        fSetRuntimeTranslationFunction(
            c.mTranslated ? +[](void*, const char* source, std::uint32_t, char** text, std::uint32_t* length)
                          {
                              static char ok[] = "Ok";
                              *text = std::string(source) == "Id" ? ok : nullptr;
                              *length = *text != nullptr ? 2 : 0;
                              return true;
                          }
                          : nullptr,
            nullptr, nullptr, nullptr);
        const tPlayer player = fPlay(movie);
        ASSERT_NE(player, tPlayer::cNone);
        const tArea area = fSixteenByNine(64, 64);
        fDrawInto(player, area);
        int inked = 0;
        fExpectBlackText(font, area, c.mShown, inked);
        EXPECT_GT(inked, 10) << "the text shows";
        fPlayerDestroy(player);
    }
    fSetRuntimeTranslationFunction(nullptr, nullptr, nullptr, nullptr);
}
} // namespace
} // namespace Platform::Flash
