#pragma once

// The debug menu's colour picker: edits a colour dev variable with a gamepad. It shows a
// hue-and-value spectrum with a cursor, a saturation bar, a swatch of the current colour, an
// alpha bar, an extra-intensity bar for colours allowed above 1.0, the channel values and a help
// line. The parts are members, not children in the canvas tree: the picker places them and adds
// them to the display list itself. Texts are written only once a font has been given.
//
// `tColorSpectrumQuad`, the picker's base, is the spectrum: a strip of 200 columns running
// through the hues from left to right at full saturation, fading to black downwards.

#include "engine/gfx/allocators/tDynamicGeometry.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/ui/canvas/tColoredQuad.hpp"
#include "engine/ui/canvas/tRenderableCanvas.hpp"
#include "engine/ui/canvas/tText.hpp"

#include <string>

namespace Ekr::Gfx
{
class tDefaultAllocators;
} // namespace Ekr::Gfx

namespace Ekr::Gui
{
class tColorSpectrumQuad : public tRenderableCanvas
{
public:
    static constexpr u32 cColumns = 200;
    static constexpr u32 cVertexCount = 2 * cColumns;
    static constexpr u32 cPrimitiveCount = 2 * (cColumns - 1);
    static constexpr u32 cIndexCount = 3 * cPrimitiveCount;

    // On the process-wide default allocator set, or on the one given.
    tColorSpectrumQuad();
    explicit tColorSpectrumQuad(Gfx::tDefaultAllocators& source);
    ~tColorSpectrumQuad() override;

    void fSetLocalRectAndRebuild(const Math::tRect& rect);
    // Takes fresh ranges after a device reset and builds the spectrum again.
    void fOnDeviceReset() { fRebuild(); }
    const Gfx::tDynamicGeometry& fGeometry() const noexcept { return mGeometry; }

protected:
    Gfx::tDefaultAllocators& mSource;

private:
    void fRebuild();

    tRefCounterPtr<Gfx::tMaterial> mMaterial;
    Gfx::tDynamicGeometry mGeometry{0};
};

class tColorPicker : public tColorSpectrumQuad
{
public:
    enum ePart : u32
    {
        cSaturationBar = 0,
        cSwatch = 1,
        cSaturationMarker = 2,
        cSpectrumCursor = 3,
        cAlphaBar = 4,
        cAlphaMarker = 5,
        cIntensityBar = 6,
        cIntensityMarker = 7,
        cQuadCount = 8,
    };
    enum eText : u32
    {
        cHelpText = 0,
        cIntensityLabel = 1,
        cRedText = 2,
        cGreenText = 3,
        cBlueText = 4,
        cAlphaText = 5,
        cUnusedText = 6,
        cTextCount = 7,
    };

    tColorPicker();
    explicit tColorPicker(Gfx::tDefaultAllocators& source);

    void fSetPosition(const Math::tVec3f& position);
    void fSetSize(const Math::tVec2f& size);
    void fSetFont(const tResourcePtr& font);
    void fSetColor(const Math::tVec4f& color, f32 lowerLimit, f32 upperLimit);
    // Alpha unchanged.
    void fSetColorRgb(const Math::tVec3f& rgb, f32 lowerLimit, f32 upperLimit);

    // The spectrum, the bars and markers, the swatch and the texts, in drawing order; alpha's
    // bar and text only when it is editable, the intensity bar, marker and label only for an
    // upper limit above 1. The parts are drawn whatever their canvas flags say.
    void fAddToRenderList(tCanvasDrawTarget& list, bool alphaEditable);
    // As a canvas of a tree the picker would draw its spectrum alone; its owner draws it whole.
    using tColorSpectrumQuad::fAddToRenderList;

    // Moves the colour through hue, saturation and value by the deltas, within the limits. Hue
    // stops at 0.995 (it does not wrap), saturation stays at least min(lo, 0.01).
    static void fAdjustColor(Math::tVec3f& rgb, const Math::tVec3f& deltas, f32 lowerLimit, f32 upperLimit);
    // Hue, saturation and value, each in 0 to 1.
    static Math::tVec3f fRgbToHsv(const Math::tVec3f& rgb);
    static Math::tVec3f fHsvToRgb(const Math::tVec3f& hsv);

    const Math::tVec4f& fColor() const noexcept { return mColor; }
    f32 fIntensity() const noexcept { return mIntensity; }
    s32 fLineHeight() const noexcept { return mLineHeight; }
    const tColoredQuad& fQuad(u32 part) const noexcept { return *mQuads[part]; }
    const tText& fText(u32 text) const noexcept { return *mTexts[text]; }
    // What was last written into that text; empty until a font is set.
    const std::u16string& fTextContent(u32 text) const noexcept { return mTextContent[text]; }

private:
    void fLayout();
    void fRefresh();
    void fWrite(u32 text, const std::u16string& content);

    tRefCounterPtr<tColoredQuad> mQuads[cQuadCount];
    tRefCounterPtr<tText> mTexts[cTextCount];
    std::u16string mTextContent[cTextCount];
    u32 mFontSet = 0;
    s32 mLineHeight = 10;
    u32 mAlphaEditable = 1;
    f32 mLowerLimit = 0.0f;
    f32 mUpperLimit = 1.0f;
    Math::tVec3f mPosition = Math::tVec3f(0.0f, 0.0f, 0.0f);
    Math::tVec2f mSize = Math::tVec2f(150.0f, 150.0f);
    Math::tVec3f mSaturationBarPosition = Math::tVec3f(0.0f, 0.0f, 0.0f);
    Math::tVec2f mBarSize = Math::tVec2f(0.0f, 0.0f);
    Math::tVec3f mAlphaBarPosition = Math::tVec3f(0.0f, 0.0f, 0.0f);
    Math::tVec3f mIntensityBarPosition = Math::tVec3f(0.0f, 0.0f, 0.0f);
    Math::tVec4f mColor = Math::tVec4f(0.75f, 0.6f, 0.0f, 0.5f);
    f32 mIntensity = 1.0f;
};
} // namespace Ekr::Gui
