#pragma once

// The fonts movies draw their text with: TrueType bytes the program installs by name (copied),
// read through FreeType, and the glyphs a text needs rendered into the renderer kit's atlas
// once per size. Text is laid out with FreeType's own metrics: the first line's baseline lies
// the font's ascender below the top of the box, lines follow at the font's line height, each
// glyph's bitmap stands at the pen plus its bearings and the pen moves by its advance (kerning
// pairs included where the font has them). Word wrap breaks at spaces when a line would leave
// the box; "\n" always breaks.
//
// A text field whose font is not installed uses the first font installed, so that a movie made
// for fonts the program has not given yet still shows its text. The last texts laid out are
// kept with their glyph quads (a menu draws the same texts frame after frame): one laid out
// again in the same font, size and box takes its quads from there, until its glyphs' places in
// the atlas are given up. Memory, FreeType's included, comes from the player's allocator. Main
// thread only.

#include "platform/flash/FlashMemory.hpp"
#include "platform/flash/MovieFile.hpp"
#include "platform/flash/RendererKit.hpp"

#include <cstdint>
#include <string_view>

namespace Platform::Flash
{
class tFontStore
{
public:
    tFontStore() = default;
    ~tFontStore();
    tFontStore(const tFontStore&) = delete;
    tFontStore& operator=(const tFontStore&) = delete;

    // False when FreeType does not read the bytes as a font (nothing is kept then). A name
    // installed again is replaced. Throws std::bad_alloc when memory runs out.
    bool fInstall(std::string_view name, const void* bytes, std::size_t size, std::int32_t index);
    bool fRemove(std::string_view name);
    std::uint32_t fCount() const noexcept { return static_cast<std::uint32_t>(mFonts.size()); }

    // How a text is placed: the box's size in pixels, the font size in pixels, its alignment
    // and whether it wraps.
    struct tLayout
    {
        float mWidth = 0.0f;
        float mHeight = 0.0f;
        float mSize = 0.0f;
        eTextAlign mAlign = eTextAlign::cLeft;
        bool mWrap = false;
    };
    // Appends the glyph quads of the UTF-8 text (two triangles each, in pixels from the box's
    // top left, coloured) textured from the kit's atlas; false when no font can draw it. Throws
    // std::bad_alloc when memory runs out.
    bool fLayOut(tRendererKit& kit, std::string_view font, std::string_view text, const tLayout& layout,
                 const float (&colour)[4], tFlashVector<tRendererKit::tVertex>& vertices);

private:
    struct tFont;
    struct tGlyph
    {
        std::uint64_t mKey = 0;
        std::int32_t mLeft = 0;
        std::int32_t mTop = 0;
        std::uint32_t mWidth = 0;
        std::uint32_t mHeight = 0;
        std::uint32_t mAtlasX = 0;
        std::uint32_t mAtlasY = 0;
        float mAdvance = 0.0f;
    };

    // A text laid out: its quads' corners (x, y, u, v, six corners a glyph), in its font's id,
    // size and box, with the atlas places of its glyphs.
    struct tLaidOut
    {
        std::uint32_t mFontId = 0;
        std::uint32_t mSize = 0;
        std::uint32_t mPlaces = 0;
        tLayout mLayout;
        tFlashString mText;
        tFlashVector<float> mCorners;
    };
    static constexpr std::size_t cLaidOutKept = 128;

    bool fStart();
    tFont* fFind(std::string_view name) noexcept;
    // Gives up every glyph's place when the kit or its atlas is another than the glyphs lie in.
    void fFollowAtlas(tRendererKit& kit);
    void fForgetGlyphs();
    const tGlyph* fGlyph(tRendererKit& kit, tFont& font, std::uint32_t size, std::uint32_t glyph);

    void* mLibrary = nullptr;
    void* mMemory = nullptr;
    tFlashVector<tFont*> mFonts;
    std::uint32_t mNextFontId = 1;
    // Glyphs in the atlas, the shelf being filled and the atlas they lie in.
    tFlashVector<tGlyph> mGlyphs;
    const tRendererKit* mAtlasKit = nullptr;
    std::uint32_t mAtlasGeneration = 0;
    std::uint32_t mShelfX = 0;
    std::uint32_t mShelfY = 0;
    std::uint32_t mShelfHeight = 0;
    // Counts the times every glyph's place was given up.
    std::uint32_t mPlaces = 0;
    tFlashVector<tLaidOut> mLaidOut;
    std::size_t mNextLaidOut = 0;
};
} // namespace Platform::Flash
