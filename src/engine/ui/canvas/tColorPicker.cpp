/*
 * Draws a colour as a hue and value spectrum with bars, markers and texts around it, and holds the
 * RGB and HSV arithmetic behind them. Position, size and font changes go through fLayout, which
 * places the parts and ends in fRefresh; a colour change needs fRefresh alone. fRefresh splits the
 * colour into a normalised part and an intensity of at least 1, then sets markers, bar colours and
 * texts from them. fAddToRenderList only submits what these steps prepared. fAdjustColor is
 * separate arithmetic on a caller's colour, which reaches the picker through fSetColor or
 * fSetColorRgb.
 */
#include "engine/ui/canvas/tColorPicker.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/base/text/tFixedString.hpp"
#include "engine/gfx/drawing/tDefaultAllocators.hpp"

#include <algorithm>
#include <cmath>

namespace Ekr::Gui
{
namespace
{
constexpr f32 cBarWidth = 25.0f;
constexpr f32 cSwatchSize = 40.0f;
constexpr f32 cMarkerThickness = 3.0f;
constexpr f32 cGap = 10.0f;
constexpr f32 cChannelSpacing = 55.0f;
constexpr f32 cTextGap = 4.0f;
// Stays below 1 because hue 1 is red again: fRgbToHsv would read it back as 0 and the cursor would
// jump from the right end to the left.
constexpr f32 cHighestHue = 0.995f;

const Math::tVec4f cBlack(0.0f, 0.0f, 0.0f, 1.0f);
const Math::tVec4f cWhite(1.0f, 1.0f, 1.0f, 1.0f);
const Math::tVec4f cRed(1.0f, 0.0f, 0.0f, 1.0f);
const Math::tVec4f cGrey(0.4f, 0.4f, 0.4f, 1.0f);

constexpr const char16_t* cHelpLine = u"Color: LStick. Saturation: RStick.";
constexpr const char16_t* cAlphaHelpLine = u"\n    Alpha: Bumpers.";
constexpr const char16_t* cIntensityLabelText = u"Extra Intensity:";
// In the order of the text slots from cRedText on, since fRefresh uses one index for both.
constexpr const char16_t* cChannelLabels[4] = {u"R: ", u"G: ", u"B: ", u"A: "};

void fSetAllCorners(tColoredQuad& quad, const Math::tVec4f& colour)
{
    quad.fSetVertColors(colour, colour, colour, colour);
}

Math::tVec4f fOpaque(const Math::tVec3f& rgb)
{
    return Math::tVec4f(rgb.x, rgb.y, rgb.z, 1.0f);
}
} // namespace

// The spectrum -------------------------------------------------------------------------------

tColorSpectrumQuad::tColorSpectrumQuad() : tColorSpectrumQuad(Gfx::tDefaultAllocators::fInstance()) {}

tColorSpectrumQuad::tColorSpectrumQuad(Gfx::tDefaultAllocators& source) : mSource(source)
{
    mGeometry.fSetPrimitiveType(Gfx::cPrimitiveTriangleList);
    mGeometry.fSetRenderStateOverride(&cCanvasRenderState);
    fRebuild();
}

tColorSpectrumQuad::~tColorSpectrumQuad()
{
    // The batch belongs to the geometry, so it is detached before the ranges behind it are given
    // back.
    fAssignRenderBatch(nullptr);
    mGeometry.fReleaseRanges();
}

void tColorSpectrumQuad::fSetLocalRectAndRebuild(const Math::tRect& rect)
{
    fSetLocalRect(rect);
    fRebuild();
}

void tColorSpectrumQuad::fRebuild()
{
    u16 indices[cIndexCount];
    for (u32 n = 0; n + 1 < cColumns; ++n)
    {
        // Each cell between two columns is two triangles. Top vertices are numbered 0 to 199 and
        // bottom ones 200 to 399, so cell 0 is 0, 200, 201 and 0, 201, 1.
        u16* cell = indices + 6 * n;
        cell[0] = static_cast<u16>(n);
        cell[1] = static_cast<u16>(n + cColumns);
        cell[2] = static_cast<u16>(n + cColumns + 1);
        cell[3] = static_cast<u16>(n);
        cell[4] = static_cast<u16>(n + cColumns + 1);
        cell[5] = static_cast<u16>(n + 1);
    }
    mMaterial = mSource.mSolidColorMaterial.fGetRawPtr();
    mGeometry.fResetDeviceObjects(mSource.mSolidColorVerts.fGetRawPtr(), mSource.mIndices.fGetRawPtr());
    // When no room is left, the batch is cleared so that the canvas does not keep one without
    // valid ranges. A later rebuild tries again.
    if (!mGeometry.fAllocateGeometry(mMaterial.fGetRawPtr(), cVertexCount, cIndexCount, cPrimitiveCount))
    {
        fAssignRenderBatch(nullptr);
        return;
    }
    const Math::tRect& r = fLocalRect();
    tColoredQuad::tVertex vertices[cVertexCount];
    const u32 black = fPackVertexColor(cBlack);
    for (u32 i = 0; i < cColumns; ++i)
    {
        // Dividing by 199, one less than the column count, puts the last column exactly on the
        // right edge.
        const f32 x = r.mLeft + static_cast<f32>(i) * (r.mRight - r.mLeft) / 199.0f;
        // The first and last columns have hue 0 and 1, and both come out red.
        const Math::tVec3f hue =
            tColorPicker::fHsvToRgb(Math::tVec3f(static_cast<f32>(i) / 199.0f, 1.0f, 1.0f));
        vertices[i] = {x, r.mTop, 0.0f, fPackVertexColor(fOpaque(hue))};
        // Blending from the full hue down to black lowers the value evenly with height, which is
        // why fRefresh places the cursor at 1 minus the value.
        vertices[i + cColumns] = {x, r.mBottom, 0.0f, black};
    }
    mGeometry.fCopyVertices(vertices, cVertexCount);
    mGeometry.fCopyIndices(indices, cIndexCount);
    fAssignRenderBatch(mGeometry.fBatch());
}

// The picker ---------------------------------------------------------------------------------

tColorPicker::tColorPicker() : tColorPicker(Gfx::tDefaultAllocators::fInstance()) {}

tColorPicker::tColorPicker(Gfx::tDefaultAllocators& source) : tColorSpectrumQuad(source)
{
    // All parts must exist before fRefresh, which dereferences them without a check.
    for (tRefCounterPtr<tColoredQuad>& quad : mQuads)
    {
        quad = tRefCounterPtr<tColoredQuad>(new tColoredQuad(source));
    }
    for (tRefCounterPtr<tText>& text : mTexts)
    {
        text = tRefCounterPtr<tText>(new tText(source, true));
    }
    fRefresh();
    // Holds only until the next fRefresh, which picks a grey for this marker. The cursor, the
    // alpha bar and marker, and the intensity bar and marker get their colours here and are not
    // recoloured later.
    fSetAllCorners(*mQuads[cSaturationMarker], cBlack);
    fSetAllCorners(*mQuads[cSpectrumCursor], cWhite);
    mQuads[cAlphaBar]->fSetVertColors(cBlack, cWhite, cBlack, cWhite);
    fSetAllCorners(*mQuads[cAlphaMarker], cRed);
    mQuads[cIntensityBar]->fSetVertColors(cWhite, cWhite, cGrey, cGrey);
    fSetAllCorners(*mQuads[cIntensityMarker], cRed);
}

void tColorPicker::fSetPosition(const Math::tVec3f& position)
{
    mPosition = position;
    fLayout();
}

void tColorPicker::fSetSize(const Math::tVec2f& size)
{
    mSize = size;
    fLayout();
}

void tColorPicker::fSetFont(const tResourcePtr& font)
{
    for (u32 text : {cRedText, cGreenText, cBlueText, cAlphaText, cUnusedText, cHelpText, cIntensityLabel})
    {
        mTexts[text]->fSetFont(font);
    }
    // Set before fLayout, because the texts are written only when this flag is on.
    mFontSet = 1;
    // A font still loading has no line height yet: the last one stays.
    if (const s32 height = mTexts[cHelpText]->fLineHeight(); height > 0)
    {
        mLineHeight = height;
    }
    fLayout();
}

void tColorPicker::fSetColor(const Math::tVec4f& color, f32 lowerLimit, f32 upperLimit)
{
    mColor = color;
    mLowerLimit = lowerLimit;
    mUpperLimit = upperLimit;
    fRefresh();
}

void tColorPicker::fSetColorRgb(const Math::tVec3f& rgb, f32 lowerLimit, f32 upperLimit)
{
    fSetColor(Math::tVec4f(rgb.x, rgb.y, rgb.z, mColor.w), lowerLimit, upperLimit);
}

void tColorPicker::fWrite(u32 text, const std::u16string& content)
{
    mTextContent[text] = content;
    // The box is so wide that lines do not wrap; only a line break in the text itself starts a new
    // one.
    mTexts[text]->fBakeBox(1e10f, content.c_str(), static_cast<u32>(content.size()), tText::cAlignLeft);
}

void tColorPicker::fLayout()
{
    const f32 w = mSize.x;
    const f32 h = mSize.y;
    const f32 line = static_cast<f32>(mLineHeight);
    const Math::tVec3f& p = mPosition;

    // The spectrum's vertices hold the rectangle's coordinates, so a new size means a rebuild. The
    // rectangle starts at zero because the canvas position supplies the offset.
    fSetLocalRectAndRebuild(Math::tRect(Math::tVec2f(0.0f, 0.0f), Math::tVec2f(w, h)));
    // Qualified on purpose: the picker's own fSetPosition calls fLayout and would recurse without
    // end.
    tCanvas::fSetPosition(p);

    // With the picker at the origin and 150 wide, this bar starts at x 160, the swatch at 195 and
    // the intensity bar at 245. Each leaves a gap of 10 to the part before it.
    mSaturationBarPosition = Math::tVec3f(p.x + w + cGap, p.y, p.z);
    mBarSize = Math::tVec2f(cBarWidth, h);
    const Math::tVec3f& b1 = mSaturationBarPosition;
    mQuads[cSaturationBar]->fSetPosition(b1);
    mQuads[cSaturationBar]->fSetRect(mBarSize);

    mQuads[cSwatch]->fSetPosition(Math::tVec3f(b1.x + 35.0f, b1.y + (h - cSwatchSize) * 0.5f, b1.z));
    mQuads[cSwatch]->fSetRect(Math::tVec2f(cSwatchSize, cSwatchSize));

    mIntensityBarPosition = Math::tVec3f(b1.x + 85.0f, b1.y, b1.z);
    const Math::tVec3f& b2 = mIntensityBarPosition;
    mQuads[cIntensityBar]->fSetPosition(b2);
    mQuads[cIntensityBar]->fSetRect(mBarSize);

    mTexts[cIntensityLabel]->fSetPosition(Math::tVec3f(b2.x - 30.0f, b2.y - line, b2.z));
    if (mFontSet != 0)
    {
        fWrite(cIntensityLabel, cIntensityLabelText);
    }

    mQuads[cSaturationMarker]->fSetRect(Math::tVec2f(cBarWidth, cMarkerThickness));
    mQuads[cIntensityMarker]->fSetRect(Math::tVec2f(cBarWidth, cMarkerThickness));
    mQuads[cSpectrumCursor]->fSetRect(Math::tVec2f(cMarkerThickness, cMarkerThickness));

    // Five slots, 55 apart, run from the red text to cUnusedText, which is placed although it is
    // not drawn.
    for (u32 k = 0; k < 5; ++k)
    {
        mTexts[cRedText + k]->fSetPosition(
            Math::tVec3f(p.x + cChannelSpacing * static_cast<f32>(k), p.y + h + cTextGap, p.z));
    }

    // Leaves room for two text lines under the spectrum. With height 150 and line height 10 the
    // bar starts at 150 + 4 + 20 + 10 = 184.
    mAlphaBarPosition = Math::tVec3f(p.x, p.y + h + cTextGap + 2.0f * line + cGap, p.z);
    mQuads[cAlphaBar]->fSetPosition(mAlphaBarPosition);
    mQuads[cAlphaBar]->fSetRect(Math::tVec2f(w, cBarWidth));
    mQuads[cAlphaMarker]->fSetRect(Math::tVec2f(cMarkerThickness, cBarWidth));

    // Comes last, since the markers are placed relative to the bar positions set above.
    fRefresh();
}

void tColorPicker::fRefresh()
{
    const f32 w = mSize.x;
    const f32 h = mSize.y;
    const Math::tVec3f& p = mPosition;
    const Math::tVec3f& b1 = mSaturationBarPosition;
    const Math::tVec3f& b2 = mIntensityBarPosition;
    const Math::tVec3f& b3 = mAlphaBarPosition;

    const f32 m = std::max({std::fabs(mColor.x), std::fabs(mColor.y), std::fabs(mColor.z)});
    // Never below 1, so black does not divide by zero and colours within range stay as they are. A
    // colour of (2, 1, 0) becomes (1, 0.5, 0) with intensity 2.
    const f32 d = std::max(m, 1.0f);
    const Math::tVec3f n(mColor.x / d, mColor.y / d, mColor.z / d);
    mIntensity = d;
    const Math::tVec3f hsv = fRgbToHsv(n);

    // Keeps the marker in contrast with the colour: black gives a white marker, and a largest
    // channel of 1 or more gives a black one.
    const f32 g = 1.0f - m / d;
    fSetAllCorners(*mQuads[cSaturationMarker], Math::tVec4f(g, g, g, 1.0f));
    // The bar's two ends share the colour's hue and value and differ in saturation only, full at
    // the top and none at the bottom.
    const Math::tVec4f saturated = fOpaque(fHsvToRgb(Math::tVec3f(hsv.x, 1.0f, hsv.z)));
    const Math::tVec4f grey = fOpaque(fHsvToRgb(Math::tVec3f(hsv.x, 0.0f, hsv.z)));
    mQuads[cSaturationBar]->fSetVertColors(saturated, saturated, grey, grey);

    mQuads[cSaturationMarker]->fSetPosition(Math::tVec3f(b1.x, p.y + (1.0f - hsv.y) * h, 0.0f));
    // An upper limit of 1 would divide by zero, and the marker is not drawn then anyway. With a
    // limit of 3 and an intensity of 2 it sits halfway up the bar.
    if (mUpperLimit > 1.0f)
    {
        mQuads[cIntensityMarker]->fSetPosition(
            Math::tVec3f(b2.x, b2.y + (1.0f - (d - 1.0f) / (mUpperLimit - 1.0f)) * h, b2.z));
    }
    // The colour (0.75, 0.6, 0) has hue 48 / 360 and value 0.75, so in a 150 by 150 spectrum the
    // cursor sits at (20, 37.5).
    mQuads[cSpectrumCursor]->fSetPosition(Math::tVec3f(p.x + w * hsv.x, p.y + h * (1.0f - hsv.z), p.z));
    fSetAllCorners(*mQuads[cSwatch], fOpaque(n));
    mQuads[cAlphaMarker]->fSetPosition(Math::tVec3f(b3.x + mColor.w * w, b3.y, b3.z));

    if (mFontSet == 0)
    {
        return;
    }
    const f32 raw[4] = {mColor.x, mColor.y, mColor.z, mColor.w};
    const f32 normalised[4] = {n.x, n.y, n.z, mColor.w};
    const u32 channels = mAlphaEditable != 0 ? 4 : 3;
    for (u32 c = 0; c < channels; ++c)
    {
        tFixedStringN<128, char16_t> text;
        // Shows the channel as given next to its normalised value on a scale of 255. Red 2 in (2,
        // 1, 0) therefore reads 2 and 255.
        text.fAppendChannelText(cChannelLabels[c], raw[c], fTruncateSaturated<s32>(normalised[c] * 255.0f));
        fWrite(cRedText + c, std::u16string(text.fView()));
    }
    std::u16string help = cHelpLine;
    if (mAlphaEditable != 0)
    {
        help += cAlphaHelpLine;
    }
    fWrite(cHelpText, help);
    // The alpha hint adds a second line, so the text starts one line higher to stay above the
    // spectrum.
    const f32 lines = mAlphaEditable != 0 ? 2.0f : 1.0f;
    mTexts[cHelpText]->fSetPosition(Math::tVec3f(p.x, p.y - static_cast<f32>(mLineHeight) * lines, p.z));
}

void tColorPicker::fAddToRenderList(tCanvasDrawTarget& list, bool alphaEditable)
{
    // Stored for fRefresh, which chooses the channel texts and the help line by it. The drawing
    // below goes by the argument.
    mAlphaEditable = alphaEditable ? 1 : 0;
    fAddRenderItem(list);
    // The bar and the spectrum go in before the markers that lie on them.
    for (u32 part : {cSaturationBar, cSwatch, cSaturationMarker, cSpectrumCursor})
    {
        mQuads[part]->fAddRenderItem(list);
    }
    mTexts[cHelpText]->fAddRenderItem(list);
    if (alphaEditable)
    {
        mQuads[cAlphaBar]->fAddRenderItem(list);
        mQuads[cAlphaMarker]->fAddRenderItem(list);
    }
    for (u32 text : {cRedText, cGreenText, cBlueText})
    {
        mTexts[text]->fAddRenderItem(list);
    }
    if (alphaEditable)
    {
        mTexts[cAlphaText]->fAddRenderItem(list);
    }
    // The same condition under which fRefresh places the intensity marker.
    if (mUpperLimit > 1.0f)
    {
        mQuads[cIntensityBar]->fAddRenderItem(list);
        mQuads[cIntensityMarker]->fAddRenderItem(list);
        mTexts[cIntensityLabel]->fAddRenderItem(list);
    }
}

// Colour arithmetic --------------------------------------------------------------------------

void tColorPicker::fAdjustColor(Math::tVec3f& rgb, const Math::tVec3f& deltas, f32 lowerLimit, f32 upperLimit)
{
    Math::tVec3f hsv = fRgbToHsv(rgb);
    hsv.x += deltas.x;
    hsv.y += deltas.y;
    hsv.z += deltas.z;
    // The smaller of the limit and 0 is the floor, so a positive lower limit does not raise it
    // while a negative one extends the range downwards. The value may pass 1 when the upper limit
    // allows it.
    hsv.z = std::clamp(hsv.z, std::min(lowerLimit, 0.0f), upperLimit);
    // A grey has no hue to read back, and fRgbToHsv would report 0, which is red. The floor of
    // 0.01 preserves the hue, but applies only for a lower limit of at least 0.01; with a limit of
    // 0 the saturation can reach 0.
    hsv.y = std::clamp(hsv.y, std::min(lowerLimit, 0.01f), 1.0f);
    hsv.x = std::clamp(hsv.x, std::min(lowerLimit, 0.0f), cHighestHue);
    rgb = fHsvToRgb(hsv);
}

Math::tVec3f tColorPicker::fRgbToHsv(const Math::tVec3f& rgb)
{
    const f32 r = rgb.x;
    const f32 g = rgb.y;
    const f32 b = rgb.z;
    const f32 high = std::max({r, g, b});
    const f32 low = std::min({r, g, b});
    const f32 delta = high - low;
    f32 degrees = 0.0f;
    // Equal channels have no hue and would divide by a zero delta, so the hue stays 0.
    if (high != low)
    {
        if (high == r)
        {
            // Adding 360 keeps the angle from going negative when blue exceeds green: (1, 0, 0.5)
            // gives -30 + 360 = 330. Where green is larger, fmod takes the extra turn off again.
            degrees = std::fmod((g - b) * 60.0f / delta + 360.0f, 360.0f);
        }
        else if (high == g)
        {
            degrees = std::fmod((b - r) * 60.0f / delta + 120.0f, 360.0f);
        }
        else
        {
            degrees = std::fmod((r - g) * 60.0f / delta + 240.0f, 360.0f);
        }
    }
    // Black has no largest channel to divide by and counts as unsaturated.
    const f32 saturation = high > 0.0f ? delta / high : 0.0f;
    return Math::tVec3f(degrees / 360.0f, saturation, high);
}

Math::tVec3f tColorPicker::fHsvToRgb(const Math::tVec3f& hsv)
{
    const f32 c = hsv.y * hsv.z;
    const f32 h6 = hsv.x * 6.0f;
    // The middle channel rises and falls across each pair of sectors. For hue 48 / 360, full
    // saturation and value 0.75, h6 is 0.8 and x is (1 - 0.2) * 0.75 = 0.6, giving (0.75, 0.6, 0).
    const f32 x = (1.0f - std::fabs(std::fmod(h6, 2.0f) - 1.0f)) * c;
    Math::tVec3f rgb;
    if (h6 < 1.0f)
    {
        rgb = Math::tVec3f(c, x, 0.0f);
    }
    else if (h6 < 2.0f)
    {
        rgb = Math::tVec3f(x, c, 0.0f);
    }
    else if (h6 < 3.0f)
    {
        rgb = Math::tVec3f(0.0f, c, x);
    }
    else if (h6 < 4.0f)
    {
        rgb = Math::tVec3f(0.0f, x, c);
    }
    else if (h6 < 5.0f)
    {
        rgb = Math::tVec3f(x, 0.0f, c);
    }
    else if (h6 < 6.0f)
    {
        rgb = Math::tVec3f(c, 0.0f, x);
    }
    else
    {
        // Reached at hue 1, where x is 0 and the result is red as for hue 0.
        rgb = Math::tVec3f(c, x, 0.0f);
    }
    // Lifts all channels equally so that the largest equals the value. At saturation 0 the chroma
    // is 0 and this alone makes the grey.
    const f32 m = hsv.z - c;
    return Math::tVec3f(rgb.x + m, rgb.y + m, rgb.z + m);
}
} // namespace Ekr::Gui
