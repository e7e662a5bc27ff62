#pragma once

// A drawable canvas showing one baked run of text in a bitmap font (script class "Text" of
// namespace "Gui"): script chooses a font, bakes a narrow or localised string once (optionally
// wrapped into a box), and the canvas draws the baked glyph quads until the next bake. Its local
// rectangle follows the baked size and the alignment, so layout code can place and shrink it.
// Changing the font clears what was baked. A text baked while its font is not loaded (yet) bakes
// nothing, and its line height and base read 0 until the font has loaded.

#include "engine/ui/canvas/tRenderableCanvas.hpp"
#include "engine/ui/canvas/tTextGeometry.hpp"

#include "engine/base/localisation/tLocalizedString.hpp"

#include <string>
#include <string_view>

namespace Ekr::Gui
{
class tText : public tRenderableCanvas
{
public:
    enum : s32
    {
        cAlignLeft = Gfx::tTextGeometry::cAlignLeft,
        cAlignCentre = Gfx::tTextGeometry::cAlignCentre,
        cAlignRight = Gfx::tTextGeometry::cAlignRight,
    };

    // On the process-wide default allocator set, or on the one given; the default (the script
    // constructor's) has a drop shadow.
    tText();
    explicit tText(bool dropShadow);
    tText(Gfx::tDefaultAllocators& allocators, bool dropShadow);

    void fSetFont(const tResourcePtr& font);
    // The font file at the path, from the allocator set's depot.
    void fSetFontPath(const tFilePathPtr& path);
    void fSetDevFont();
    // The font provider's font of that index; nothing without a provider.
    void fSetFontById(s32 index);
    const tResourcePtr& fFont() const noexcept { return mGeometry.fFontResource(); }
    // The font's line height and base; 0 without a loaded font.
    s32 fLineHeight() const noexcept;
    s32 fBase() const noexcept;

    // One line, placed by the alignment: from 0 (left), around 0 (centre) or ending at 0
    // (right).
    void fBake(const char16_t* text, u32 count, s32 alignment);
    void fBake(std::string_view utf8, s32 alignment = cAlignLeft);
    // A null text bakes the empty text.
    void fBake(const tLocalizedString& text, s32 alignment = cAlignLeft);
    // Lines no wider than the box, each placed by the alignment (a right-aligned line ends at
    // the box's width); the height.
    f32 fBakeBox(f32 boxWidth, const char16_t* text, u32 count, s32 alignment);
    f32 fBakeBox(f32 boxWidth, std::string_view utf8, s32 alignment = cAlignLeft);
    f32 fBakeBox(f32 boxWidth, const tLocalizedString& text, s32 alignment = cAlignLeft);
    // The text kept, wrapped left-aligned at the width; the height (the debug texts' form).
    f32 fSetText(const std::string& text, f32 wrapWidth);
    // The last text given to fSetText.
    const std::string& fText() const noexcept { return mText; }

    f32 fWidth() const noexcept { return mGeometry.fWidth(); }
    f32 fHeight() const noexcept { return mGeometry.fHeight(); }
    s32 fAlignment() const noexcept { return mGeometry.fAlignment(); }
    const Gfx::tTextGeometry& fGeometry() const noexcept { return mGeometry; }

    // With a baked width above the maximum, the scale becomes (maximum / width, 1) and that
    // factor is answered; else nothing changes and 1 is answered.
    f32 fCompactGetScale(f32 maximumWidth);
    // The same for the scaled width, keeping the vertical scale; the current horizontal scale
    // when it fits.
    f32 fCompactMaintainScale(f32 maximumWidth);
    // fCompactGetScale; a text that fits gets the scale (1, 1) back.
    f32 fCompactAndUnscale(f32 maximumWidth);

    // Also "TEXT_ALIGN_LEFT", "TEXT_ALIGN_CENTER" and "TEXT_ALIGN_RIGHT".
    static void fExportScriptInterface(tScriptVm& vm);

private:
    // The batch of what was baked, and the local rectangle from the baked size and alignment.
    void fOnTextBaked();
    void fUpdateTextRect();

    Gfx::tTextGeometry mGeometry;
    std::string mText;
};
using tTextPtr = tRefCounterPtr<tText>;
} // namespace Ekr::Gui
