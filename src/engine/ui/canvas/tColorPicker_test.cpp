#include "engine/ui/canvas/tColorPicker.hpp"

#include "engine/base/asyncfiles/tAsyncFileReaderQueue.hpp"
#include "engine/base/files/tTempFolder_test.hpp"
#include "engine/base/threads/tEventually_test.hpp"
#include "engine/gfx/device/tRecordingDeviceTest_test.hpp"
#include "engine/gfx/drawing/tDefaultAllocators.hpp"
#include "engine/resource/depot/tFolderResourceProvider.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/ui/canvas/FontFixture_test.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace Ekr::Gui
{
namespace
{
// The instances a picker adds to a display list, in order.
class tRecordingList : public Gfx::tCanvasDrawTarget
{
public:
    void fAddScreenSpaceItem(const Gfx::tRenderRecord& item) override { mItems.push_back(item.mInstance); }
    std::vector<const Gfx::tRenderInstance*> mItems;
};

// A picker on its own allocator set over the recording device, and a font file (line height 16)
// that a depot loads.
class ColorPicker : public Gfx::tRecordingDeviceTest, public tTempFolder
{
protected:
    void SetUp() override
    {
        tRecordingDeviceTest::SetUp();
        mAllocators.fCreateAllocators(*mDevice, Gfx::tDefaultAllocatorSizes());
        fSetFileReaderLevelCount(5);
        mProvider = new tFolderResourceProvider([](std::function<void()>) {});
        mProvider->fSetRoot(tFilePathPtr("data"));
        mDepot.fAddProvider(tResourceProviderPtr(mProvider.fGetRawPtr()));
    }
    void TearDown() override
    {
        mAllocators.fDestroyAllocators();
        tRecordingDeviceTest::TearDown();
    }

    tResourcePtr fLoadedFont()
    {
        const std::vector<u8> image = fFontImage({{u'R', 10, 0, 8}}, 3, 16);
        fWriteRaw("data/gui/font/picker.fntb", std::string(image.begin(), image.end()));
        const tResourcePtr font =
            mDepot.fQuery({Rtti::FixedId::tFont, tFilePathPtr("gui\\font\\picker.fntb")});
        font->fLoadDefault(nullptr);
        EXPECT_TRUE(fEventually(
            [&]
            {
                mDepot.fUpdateLoads();
                return !font->fIsLoading();
            }));
        EXPECT_TRUE(font->fIsLoaded());
        return font;
    }

    // The parts in the order the picker draws them, as the instances the list receives.
    static std::vector<const Gfx::tRenderInstance*> fInstances(const tColorPicker& picker,
                                                               std::vector<u32> quads)
    {
        std::vector<const Gfx::tRenderInstance*> instances{&picker};
        for (u32 quad : quads)
        {
            instances.push_back(&picker.fQuad(quad));
        }
        return instances;
    }

    Gfx::tDefaultAllocators mAllocators;
    tRefCounterPtr<tFolderResourceProvider> mProvider;
    tResourceDepot mDepot;
};

// (2, 1, 0.5) with upper limit 4: intensity 2, the swatch shows (1, 0.5, 0.25) and the intensity
// marker stands two thirds down its bar; the saturation marker's grey is 1 - 2 / 2 = 0.
TEST_F(ColorPicker, AColourAboveOneShowsItsIntensity)
{
    tColorPicker picker(mAllocators);
    picker.fSetPosition(Math::tVec3f(10.0f, 20.0f, 0.0f));
    picker.fSetColor(Math::tVec4f(2.0f, 1.0f, 0.5f, 1.0f), 0.0f, 4.0f);
    EXPECT_EQ(picker.fIntensity(), 2.0f);
    EXPECT_EQ(picker.fQuad(tColorPicker::cSwatch).fCornerColors()[0], 0xFF3F7FFFu);
    EXPECT_EQ(picker.fQuad(tColorPicker::cSaturationMarker).fCornerColors()[3], 0xFF000000u);
    const Math::tVec3f marker = picker.fQuad(tColorPicker::cIntensityMarker).fPosition();
    // The intensity bar: 10 + 150 + 10 + 85 across; 150 high from y 20.
    EXPECT_FLOAT_EQ(marker.x, 255.0f);
    EXPECT_NEAR(marker.y, 20.0f + 150.0f * 2.0f / 3.0f, 1e-4f);
    // Hue 20 degrees of 360 and value 1: the cursor at 150 / 18 across, on the top edge.
    const Math::tVec3f cursor = picker.fQuad(tColorPicker::cSpectrumCursor).fPosition();
    EXPECT_NEAR(cursor.x, 10.0f + 150.0f / 18.0f, 1e-4f);
    EXPECT_FLOAT_EQ(cursor.y, 20.0f);
}

// Without a font only the quads draw and no text is written; the intensity bar, its marker and
// label only with an upper limit above 1, alpha's bar only while alpha is editable.
TEST_F(ColorPicker, TheDisplayListHoldsThePartsTheLimitsAllow)
{
    using P = tColorPicker;
    tColorPicker picker(mAllocators);
    picker.fSetSize(Math::tVec2f(100.0f, 80.0f));
    picker.fSetColor(Math::tVec4f(0.5f, 0.5f, 0.5f, 1.0f), 0.0f, 1.0f);
    tRecordingList narrow;
    picker.fAddToRenderList(narrow, true);
    EXPECT_EQ(narrow.mItems, fInstances(picker, {P::cSaturationBar, P::cSwatch, P::cSaturationMarker,
                                                 P::cSpectrumCursor, P::cAlphaBar, P::cAlphaMarker}));
    picker.fSetColor(Math::tVec4f(0.5f, 0.5f, 0.5f, 1.0f), 0.0f, 2.0f);
    tRecordingList wide;
    picker.fAddToRenderList(wide, false);
    EXPECT_EQ(wide.mItems, fInstances(picker, {P::cSaturationBar, P::cSwatch, P::cSaturationMarker,
                                               P::cSpectrumCursor, P::cIntensityBar, P::cIntensityMarker}));
    for (u32 text = 0; text < P::cTextCount; ++text)
    {
        EXPECT_TRUE(picker.fTextContent(text).empty()) << text;
    }

    // With a font: the help line, the channel texts and, above 1, the label.
    picker.fSetFont(fLoadedFont());
    EXPECT_EQ(picker.fLineHeight(), 16);
    // Alpha's text is written at the refresh after a draw that made alpha editable.
    tRecordingList before;
    picker.fAddToRenderList(before, true);
    picker.fSetColor(Math::tVec4f(0.5f, 0.5f, 0.5f, 1.0f), 0.0f, 2.0f);
    tRecordingList withFont;
    picker.fAddToRenderList(withFont, true);
    const std::vector<const Gfx::tRenderInstance*> expected = {
        &picker,
        &picker.fQuad(P::cSaturationBar),
        &picker.fQuad(P::cSwatch),
        &picker.fQuad(P::cSaturationMarker),
        &picker.fQuad(P::cSpectrumCursor),
        &picker.fText(P::cHelpText),
        &picker.fQuad(P::cAlphaBar),
        &picker.fQuad(P::cAlphaMarker),
        &picker.fText(P::cRedText),
        &picker.fText(P::cGreenText),
        &picker.fText(P::cBlueText),
        &picker.fText(P::cAlphaText),
        &picker.fQuad(P::cIntensityBar),
        &picker.fQuad(P::cIntensityMarker),
        &picker.fText(P::cIntensityLabel),
    };
    EXPECT_EQ(withFont.mItems, expected);
}

// A red of 0.25 reads its value with three decimals, then its byte in four places; the help
// line sits above the spectrum, one line per line of help.
TEST_F(ColorPicker, ChannelTextsAndTheHelpLine)
{
    tColorPicker picker(mAllocators);
    picker.fSetFont(fLoadedFont());
    picker.fSetPosition(Math::tVec3f(0.0f, 100.0f, 0.0f));
    tRecordingList list;
    picker.fAddToRenderList(list, true);
    picker.fSetColor(Math::tVec4f(0.25f, 1.0f, 0.0f, 0.5f), 0.0f, 1.0f);
    EXPECT_EQ(picker.fTextContent(tColorPicker::cRedText), u"R: 0.250\nR:   63");
    EXPECT_EQ(picker.fTextContent(tColorPicker::cGreenText), u"G: 1.000\nG:  255");
    EXPECT_EQ(picker.fTextContent(tColorPicker::cAlphaText), u"A: 0.500\nA:  127");
    EXPECT_EQ(picker.fTextContent(tColorPicker::cHelpText),
              u"Color: LStick. Saturation: RStick.\n    Alpha: Bumpers.");
    EXPECT_EQ(picker.fTextContent(tColorPicker::cIntensityLabel), u"Extra Intensity:");
    EXPECT_EQ(picker.fText(tColorPicker::cHelpText).fPosition().y, 100.0f - 32.0f);
    // The alpha bar below the channel texts' two lines: 100 + 150 + 4 + 2 x 16 + 10.
    EXPECT_EQ(picker.fQuad(tColorPicker::cAlphaBar).fPosition().y, 296.0f);

    // Without alpha the help is one line and the alpha text keeps what it had.
    picker.fAddToRenderList(list, false);
    picker.fSetColor(Math::tVec4f(0.5f, 0.0f, 0.0f, 1.0f), 0.0f, 1.0f);
    EXPECT_EQ(picker.fTextContent(tColorPicker::cHelpText), u"Color: LStick. Saturation: RStick.");
    EXPECT_EQ(picker.fText(tColorPicker::cHelpText).fPosition().y, 100.0f - 16.0f);
    EXPECT_EQ(picker.fTextContent(tColorPicker::cAlphaText), u"A: 0.500\nA:  127");
}

// The spectrum is 200 columns of hues over black: 400 vertices, 1194 indices.
TEST_F(ColorPicker, TheSpectrumRunsThroughTheHuesOverBlack)
{
    tColorSpectrumQuad spectrum(mAllocators);
    spectrum.fSetLocalRectAndRebuild(Math::tRect(Math::tVec2f(0.0f, 0.0f), Math::tVec2f(199.0f, 50.0f)));
    const auto& vertices = spectrum.fGeometry().fVertexSlice();
    ASSERT_EQ(vertices.mCount, 400u);
    ASSERT_EQ(spectrum.fGeometry().fIndexSlice().mCount, 1194u);
    std::vector<tColoredQuad::tVertex> v(400);
    std::memcpy(v.data(), vertices.mAllocator->fGetVertex(vertices.mFirst, 400),
                400 * sizeof(tColoredQuad::tVertex));
    EXPECT_EQ(v[0].mColor, 0xFF0000FFu) << "red at the left";
    // Column 66: hue 66 / 199 of the way, just under a third: green 255, red (2 - 6 x 66 / 199) x 255.
    EXPECT_EQ(v[66].mColor, 0xFF00FF00u | static_cast<u32>((2.0f - 6.0f * 66.0f / 199.0f) * 255.0f));
    EXPECT_EQ(v[199].mX, 199.0f);
    EXPECT_EQ(v[199].mColor, 0xFF0000FFu) << "red again at the right";
    EXPECT_EQ(v[250].mY, 50.0f);
    EXPECT_EQ(v[250].mColor, 0xFF000000u) << "black along the bottom";
}

// Adjusting never leaves the hue above 0.995 nor the saturation below 0.01 (lo at least 0.01),
// and the value stays within the limits.
TEST(ColorPickerColours, AdjustingStaysWithinTheLimits)
{
    struct tCase
    {
        Math::tVec3f mRgb;
        Math::tVec3f mDeltas;
        f32 mLo;
        f32 mHi;
    };
    const tCase cases[] = {
        {{1.0f, 0.0f, 0.2f}, {0.5f, 0.0f, 0.0f}, 0.01f, 1.0f},
        {{0.5f, 0.4f, 0.4f}, {0.0f, -1.0f, 0.0f}, 0.5f, 1.0f},
        {{0.5f, 0.5f, 1.0f}, {0.2f, 0.3f, 5.0f}, 0.0f, 2.0f},
        {{0.2f, 0.1f, 0.1f}, {-1.0f, -1.0f, 0.0f}, 0.01f, 1.0f},
    };
    for (const tCase& c : cases)
    {
        Math::tVec3f rgb = c.mRgb;
        tColorPicker::fAdjustColor(rgb, c.mDeltas, c.mLo, c.mHi);
        const Math::tVec3f hsv = tColorPicker::fRgbToHsv(rgb);
        EXPECT_LE(hsv.x, 0.995f + 1e-5f) << c.mRgb.x;
        EXPECT_GE(hsv.y, 0.01f - 1e-5f) << c.mRgb.x;
        EXPECT_LE(hsv.z, c.mHi + 1e-5f) << c.mRgb.x;
    }
    // Half a turn from red lands on cyan at the same saturation and value.
    Math::tVec3f red(1.0f, 0.0f, 0.0f);
    tColorPicker::fAdjustColor(red, Math::tVec3f(0.5f, 0.0f, 0.0f), 0.0f, 1.0f);
    EXPECT_NEAR(red.x, 0.0f, 1e-6f);
    EXPECT_NEAR(red.y, 1.0f, 1e-6f);
    EXPECT_NEAR(red.z, 1.0f, 1e-6f);
}

// One frame of the debug menu editing (0.5, 0.25, 0.25): hue 0, saturation 0.5, value 0.5. The
// left stick's x at 0.5 for 0.1 s turns the hue by 0.5 x 0.2 x 0.1 = 0.01, which gives
// (0.25 + 0.25, 0.25 + 0.06 x 0.25, 0.25); the right shoulder adds 0.2 x 0.1 to alpha.
TEST_F(ColorPicker, ADebugMenuFrameMovesTheColour)
{
    tColorPicker picker(mAllocators);
    const f32 frame = 0.1f;
    Math::tVec3f rgb(0.5f, 0.25f, 0.25f);
    tColorPicker::fAdjustColor(rgb, Math::tVec3f(0.5f * 0.2f * frame, 0.0f, 0.0f), 0.0f, 1.0f);
    EXPECT_NEAR(rgb.x, 0.5f, 1e-6f);
    EXPECT_NEAR(rgb.y, 0.265f, 1e-6f);
    EXPECT_NEAR(rgb.z, 0.25f, 1e-6f);
    const f32 alpha = std::clamp(0.5f + 0.2f * frame, 0.0f, 1.0f);
    picker.fSetColor(Math::tVec4f(rgb.x, rgb.y, rgb.z, alpha), 0.0f, 1.0f);
    tRecordingList list;
    picker.fAddToRenderList(list, true);
    EXPECT_EQ(list.mItems.size(), 7u) << "the spectrum and six quads, without a font";
    EXPECT_NEAR(picker.fQuad(tColorPicker::cAlphaMarker).fPosition().x, 78.0f, 1e-4f) << "0.52 of the bar";
}
} // namespace
} // namespace Ekr::Gui
