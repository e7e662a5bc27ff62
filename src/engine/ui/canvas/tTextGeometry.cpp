/*
 * Lays text out as one textured quad per character and copies the quads into a dynamic geometry. A
 * layout resolves the font, empties the scratch record, appends runs with fLayoutRun and finishes
 * with fCommit. The scratch is one record shared by all instances without a lock, so one layout
 * has to end before another begins and two threads must not lay out at once. The font is either
 * set directly or held as a resource that is looked up anew for each layout.
 */
#include "engine/ui/canvas/tTextGeometry.hpp"

#include "engine/base/text/StringUtil.hpp"
#include "engine/ui/canvas/TextLineBreaks.hpp"
#include "engine/gfx/drawing/tDefaultAllocators.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"

#include <cmath>
#include <cstring>
#include <string>

namespace Ekr::Gfx
{
namespace
{
// Texture coordinates fall on exact texel edges on this platform.
constexpr f32 cTexelOffset = 0.0f;
// Extra width of spaces and tabs; no caller asks for any.
constexpr f32 cExtraSpacing = 0.0f;
// Starting room and not a limit; fLayoutRun reserves more vertices for longer runs.
constexpr u32 cReservedCharacters = 512;
constexpr char16_t cLineFeed = 10;

tTextGeometry::tScratch& fScratchRecord()
{
    // Created on first use and never deleted, so it is still there for a text laid out while
    // static objects are being destroyed.
    static tTextGeometry::tScratch* scratch = []
    {
        auto* record = new tTextGeometry::tScratch();
        record->mVertices.fReserve(cReservedCharacters * 4);
        record->mIndexBytes.fReserve(cReservedCharacters * 6);
        return record;
    }();
    return *scratch;
}

u32 fLength(const char16_t* text, u32 length) noexcept
{
    if (text == nullptr)
    {
        return 0;
    }
    // Zero stands for an unknown length, so the characters are counted up to the terminator: "abc"
    // with 0 gives 3.
    if (length == 0)
    {
        while (text[length] != 0)
        {
            ++length;
        }
    }
    return length;
}
} // namespace

tTextGeometry::tTextGeometry(tDefaultAllocators& allocators) : mGeometry(new tDynamicGeometry())
{
    fResetDeviceObjects(allocators);
}

void tTextGeometry::fResetDeviceObjects(tDefaultAllocators& allocators)
{
    mAllocators = &allocators;
    mGeometry->fResetDeviceObjects(allocators.mFontVerts.fGetRawPtr(), allocators.mIndices.fGetRawPtr());
    // fLayoutRun writes raw index bytes, so this size has to match the format of the index
    // allocator. It is 2 unless that allocator holds 4-byte indices.
    mIndexSize = 2;
    if (allocators.mIndices && allocators.mIndices->fFormat().mSize == 4)
    {
        mIndexSize = 4;
    }
}

void tTextGeometry::fSetFont(const Gui::tFont* font, tMaterial* pageMaterial)
{
    // A resource still held would win over the font given here, because fResolveFont replaces
    // mFont whenever there is one.
    mFontResource.fRelease();
    mFont = font;
    mPageMaterial = pageMaterial;
    mGeometry->fReleaseRanges();
}

void tTextGeometry::fSetFont(const tResourcePtr& font)
{
    mFontResource = font;
    mFont = nullptr;
    mPageMaterial = nullptr;
    mGeometry->fReleaseRanges();
    // The font may not have loaded yet. mFont then stays null, and the next layout asks the
    // resource again.
    fResolveFont();
}

void tTextGeometry::fSetFontPath(const tFilePathPtr& path)
{
    // Without a depot the current font and its quads stay in place.
    if (mAllocators != nullptr && mAllocators->mResourceDepot != nullptr)
    {
        fSetFont(mAllocators->mResourceDepot->fQuery({Rtti::FixedId::tFont, path}));
    }
}

void tTextGeometry::fSetDevFont()
{
    fSetFontPath(tFilePathPtr(Gui::cDevFontPath));
}

void tTextGeometry::fSetFontByIndex(s32 index)
{
    if (mAllocators != nullptr && mAllocators->mFontProvider)
    {
        fSetFont(mAllocators->mFontProvider(index));
    }
}

bool tTextGeometry::fResolveFont() noexcept
{
    // A held resource is asked every time: it may have loaded, or unloaded, since.
    if (mFontResource)
    {
        mFont = Gui::fLoadedFont(mFontResource.fGetRawPtr());
        // The whole text is drawn with the material of page 0. When the font has unloaded, font
        // and material both become null, so no stale pointer is used.
        mPageMaterial = mFont != nullptr ? mFont->fPageMaterial(0) : nullptr;
    }
    return mFont != nullptr;
}

const Gui::tFont* tTextGeometry::fFont() const noexcept
{
    // Asks the resource directly and does not rely on mFont, which is only as fresh as the last
    // fResolveFont call.
    return mFontResource ? Gui::fLoadedFont(mFontResource.fGetRawPtr()) : mFont;
}

const lip::tFontPage* tTextGeometry::fFontPage() const noexcept
{
    const Gui::tFont* font = fFont();
    return font != nullptr ? font->fFirstPage() : nullptr;
}

const tTextGeometry::tScratch& tTextGeometry::fScratch()
{
    return fScratchRecord();
}

void tTextGeometry::fLayoutRun(const char16_t* text, u32 count, f32 x, f32 y, f32 z)
{
    tScratch& scratch = fScratchRecord();
    // Indices of this run start after the vertices of earlier runs, which lets the wrapped lines
    // of one text share a single batch. The caller must have resolved the font already, as mFont
    // is used unchecked.
    const u32 first = scratch.mVertices.fCount();
    scratch.mVertices.fReserve(first + 4 * count);
    const lip::tFontDesc& desc = mFont->fDesc();
    const f32 scaleW = static_cast<f32>(desc.mScaleW);
    const f32 scaleH = static_cast<f32>(desc.mScaleH);
    f32 pen = x;
    for (u32 i = 0; i < count; ++i)
    {
        const lip::tFontGlyph& glyph = mFont->fGlyph(text[i]);
        // Each glyph starts on a whole pixel: a pen at -12.5 is drawn from -12. The advance is
        // added to the rounded position, so fractions do not build up along the line.
        const f32 px = std::floor(pen + 0.5f);
        const f32 x0 = px + static_cast<f32>(glyph.mXOffset);
        const f32 y0 = y + static_cast<f32>(glyph.mYOffset);
        const f32 x1 = x0 + static_cast<f32>(glyph.mWidth);
        const f32 y1 = y0 + static_cast<f32>(glyph.mHeight);
        // Glyph boxes are in texels and are divided by the page size: a glyph at x 64, 16 wide, on
        // a page 256 wide spans u 0.25 to 0.3125.
        const f32 uL = (static_cast<f32>(glyph.mX) + cTexelOffset) / scaleW;
        const f32 vT = (static_cast<f32>(glyph.mY) + cTexelOffset) / scaleH;
        const f32 uR = uL + static_cast<f32>(glyph.mWidth) / scaleW;
        const f32 vB = vT + static_cast<f32>(glyph.mHeight) / scaleH;
        scratch.mVertices.fPushBack({x0, y0, z, uL, vT});
        scratch.mVertices.fPushBack({x1, y0, z, uR, vT});
        scratch.mVertices.fPushBack({x1, y1, z, uR, vB});
        scratch.mVertices.fPushBack({x0, y1, z, uL, vB});

        pen = px + static_cast<f32>(glyph.mXAdvance);
        if (text[i] == u' ')
        {
            pen += std::floor(cExtraSpacing + 0.5f);
        }
        else if (text[i] == u'\t')
        {
            pen += std::floor(4.0f * cExtraSpacing + 0.5f);
        }
        // Kerning needs a following character in the same run. The check keeps the last one from
        // reading past the run, and a pair split by a line end is not kerned.
        if (i + 1 < count)
        {
            pen += static_cast<f32>(Gui::tFont::fKerning(glyph, text[i + 1]));
        }
    }
    for (u32 i = 0; i < count; ++i)
    {
        const u32 q = first + 4 * i;
        // Both triangles share the diagonal from the first to the third corner but wind in
        // opposite directions, so the quad needs a material that does not cull faces.
        const u32 quad[6] = {q, q + 1, q + 2, q, q + 3, q + 2};
        for (const u32 index : quad)
        {
            u8 bytes[4];
            if (mIndexSize == 4)
            {
                std::memcpy(bytes, &index, 4);
            }
            else
            {
                // Two bytes reach index 65535, which is the last corner of character 16384 in one
                // layout.
                const u16 narrow = static_cast<u16>(index);
                std::memcpy(bytes, &narrow, 2);
            }
            for (u32 b = 0; b < mIndexSize; ++b)
            {
                scratch.mIndexBytes.fPushBack(bytes[b]);
            }
        }
    }
}

void tTextGeometry::fCommit()
{
    const tScratch& scratch = fScratchRecord();
    const u32 vertices = scratch.mVertices.fCount();
    const u32 quads = vertices / 4;
    // Ten characters ask for 40 vertices, 60 indices and 20 triangles. Nothing is copied when the
    // allocation fails. The index count is in indices, while the scratch holds mIndexSize bytes
    // for each of them.
    if (mGeometry->fAllocateGeometry(mPageMaterial, vertices, quads * 6, quads * 2))
    {
        mGeometry->fCopyVertices(scratch.mVertices.fBegin(), vertices);
        mGeometry->fCopyIndices(scratch.mIndexBytes.fBegin(), quads * 6);
    }
}

void tTextGeometry::fSetText(const char16_t* text, u32 length, s32 alignment)
{
    if (!fResolveFont())
    {
        return;
    }
    const u32 count = fLength(text, length);
    mAlignment = alignment;
    mWidth = count != 0 ? mFont->fTextWidth(text, count) : 0.0f;
    mHeight = static_cast<f32>(mFont->fDesc().mLineHeight);
    // The line is placed about x 0: a width of 25 starts at -12.5 when centred, at -25 when
    // right-aligned, and at 0 otherwise.
    const f32 x = alignment == cAlignCentre ? -mWidth / 2.0f : alignment == cAlignRight ? -mWidth : 0.0f;
    tScratch& scratch = fScratchRecord();
    // The scratch may still hold the quads of whichever text was laid out last, so it is emptied
    // first.
    scratch.mVertices.fSetCount(0);
    scratch.mIndexBytes.fSetCount(0);
    if (count == 0)
    {
        return;
    }
    fLayoutRun(text, count, x, 0.0f, 0.0f);
    fCommit();
}

void tTextGeometry::fSetText(std::string_view utf8, s32 alignment)
{
    const std::u16string wide = StringUtil::fUtf8ToWide(utf8);
    fSetText(wide.c_str(), static_cast<u32>(wide.size()), alignment);
}

f32 tTextGeometry::fSetWrappedText(f32 w, const char16_t* text, u32 length, s32 alignment)
{
    if (!fResolveFont())
    {
        return 0.0f;
    }
    const u32 n = fLength(text, length);
    tScratch& scratch = fScratchRecord();
    scratch.mVertices.fSetCount(0);
    scratch.mIndexBytes.fSetCount(0);
    const f32 lineHeight = static_cast<f32>(mFont->fDesc().mLineHeight);
    u32 s = 0;
    f32 y = 0.0f;
    f32 widest = 0.0f;
    // Each pass lays out one line from s up to end. Every branch below has to move s forward, or
    // the loop would not finish.
    while (s < n)
    {
        f32 d = 0.0f;
        u32 end = s;
        u32 i = s;
        bool overflowed = false;
        for (; i < n && text[i] != cLineFeed; ++i)
        {
            d += mFont->fTextWidth(text + i, 1);
            if (w < d)
            {
                overflowed = true;
                break;
            }
        }
        if (!overflowed)
        {
            // The line ended at a line feed or at the end of the text. A feed right at s gives an
            // empty run that still takes a line height, so "a\n\nb" makes three lines, while a
            // feed at the very end adds none.
            end = i;
        }
        else if (i > s)
        {
            end = i + 1;
            // Searches backwards from the character that overflowed for the latest permitted
            // break. It stops before s, so a line broken this way keeps at least one character.
            for (u32 b = i; b > s; --b)
            {
                if (TextLineBreaks::fMayBreakBefore(text, n, s, b))
                {
                    end = b;
                    // The sum so far includes the character that overflowed, so the shortened line
                    // is measured again; the alignment and the widest line both depend on this
                    // width.
                    d = mFont->fTextWidth(text + s, b - s);
                    break;
                }
            }
        }
        else
        {
            // A single character wider than the box gets a line to itself; without this s would
            // stay put.
            end = s + 1;
        }
        // Right-aligned lines end at the box width and centred ones lie around 0: in a box of 200,
        // a line of 120 starts at 80 or at -60.
        const f32 x = alignment == cAlignRight ? w - d : alignment == cAlignCentre ? -d / 2.0f : 0.0f;
        fLayoutRun(text + s, end - s, x, y, 0.0f);
        // The space or line feed the line ended at starts no line.
        if (end < n && (TextLineBreaks::fIsSpace(text[end]) || text[end] == cLineFeed))
        {
            ++end;
        }
        s = end;
        y += lineHeight;
        widest = d > widest ? d : widest;
    }
    fCommit();
    mAlignment = alignment;
    // Centred and right-aligned texts report the box width, other texts their widest line.
    mWidth = alignment == cAlignCentre || alignment == cAlignRight ? w : widest;
    mHeight = y;
    return y;
}

f32 tTextGeometry::fSetWrappedText(f32 wrapWidth, std::string_view utf8, s32 alignment)
{
    const std::u16string wide = StringUtil::fUtf8ToWide(utf8);
    return fSetWrappedText(wrapWidth, wide.c_str(), static_cast<u32>(wide.size()), alignment);
}
} // namespace Ekr::Gfx
