/*
 * Turns UTF-8 text into textured triangles with FreeType, packing the rendered glyphs into a
 * renderer kit's atlas. fInstall starts the library on first use and opens a face over its own
 * copy of the bytes. fLayOut picks a font, measures and breaks the lines, and gets glyphs from
 * fGlyph, which renders those not yet placed. Finished texts are kept with the mPlaces value they
 * were built under, so raising that counter makes them stop matching. A face holds one current
 * pixel size, so fLayOut sets it before it asks for glyphs.
 */
#include "platform/flash/FontStore.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Platform::Flash
{
namespace
{
constexpr std::uint32_t cMaxPixelSize = 256;
// Atlas texels left free around each glyph, so that filtering never reads a neighbour.
constexpr std::uint32_t cGlyphGap = 1;

// FreeType's memory through the player's allocator; a refusal answers null, as FreeType expects.
void* fFtAlloc(FT_Memory, long size)
{
    // FreeType is C code that expects a null result, so the exception must not unwind through its
    // frames.
    try
    {
        return fFlashAllocate(static_cast<std::size_t>(size));
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
void fFtFree(FT_Memory, void* block)
{
    fFlashFree(block);
}
void* fFtRealloc(FT_Memory memory, long currentSize, long newSize, void* block)
{
    // A new block is taken before the old one is given up, so on failure the old block is
    // untouched and still FreeType's. Shrinking from 100 to 40 bytes copies 40.
    void* const grown = fFtAlloc(memory, newSize);
    if (grown != nullptr && block != nullptr)
    {
        std::memcpy(grown, block, static_cast<std::size_t>(std::min(currentSize, newSize)));
        fFlashFree(block);
    }
    return grown;
}

// The next code point of UTF-8 text; malformed bytes give U+FFFD one byte at a time.
std::uint32_t fNextCode(std::string_view text, std::size_t& at) noexcept
{
    // Needs at < text.size(); the caller's loop condition ensures it.
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    std::uint32_t length = lead < 0x80         ? 1
                           : (lead >> 5) == 6  ? 2
                           : (lead >> 4) == 14 ? 3
                           : (lead >> 3) == 30 ? 4
                                               : 0;
    // Catches a stray continuation byte as well as a sequence cut off by the end of the text,
    // before any byte past the end is read.
    if (length == 0 || at + length > text.size())
    {
        ++at;
        return 0xFFFD;
    }
    // The mask keeps the lead byte's payload. For C3 A9 the length is 2, the mask 0x1F, so 0xC3
    // gives 3, and 3 << 6 | 0x29 is U+00E9.
    std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::uint32_t i = 1; i < length; ++i)
    {
        if ((byte(at + i) & 0xC0) != 0x80)
        {
            ++at;
            return 0xFFFD;
        }
        code = code << 6 | (byte(at + i) & 0x3F);
    }
    at += length;
    return code;
}
} // namespace

struct tFontStore::tFont
{
    tFlashString mName;
    // FreeType reads a memory face in place and doesn't copy it, so these bytes must stay put and
    // outlive mFace.
    tFlashVector<std::uint8_t> mBytes;
    FT_Face mFace = nullptr;
    std::uint32_t mId = 0;
};

tFontStore::~tFontStore()
{
    // Order matters: faces go before their bytes and before the library, and the memory record
    // goes last because FreeType frees through it.
    for (tFont* font : mFonts)
    {
        FT_Done_Face(font->mFace);
        font->~tFont();
        fFlashFree(font);
    }
    if (mLibrary != nullptr)
    {
        FT_Done_Library(static_cast<FT_Library>(mLibrary));
    }
    fFlashFree(mMemory);
}

bool tFontStore::fStart()
{
    if (mLibrary != nullptr)
    {
        return true;
    }
    // FT_New_Library takes this record, which FT_Init_FreeType would not allow; in return the
    // default modules have to be added by hand. The library keeps using the record, so it lives as
    // long as the store.
    FT_Memory memory = static_cast<FT_Memory>(fFlashAllocate(sizeof(FT_MemoryRec_)));
    memory->user = nullptr;
    memory->alloc = &fFtAlloc;
    memory->free = &fFtFree;
    memory->realloc = &fFtRealloc;
    mMemory = memory;
    FT_Library library = nullptr;
    if (FT_New_Library(memory, &library) != 0)
    {
        return false;
    }
    FT_Add_Default_Modules(library);
    mLibrary = library;
    return true;
}

tFontStore::tFont* tFontStore::fFind(std::string_view name) noexcept
{
    for (tFont* font : mFonts)
    {
        if (std::string_view(font->mName) == name)
        {
            return font;
        }
    }
    // Order in mFonts decides the fallback: the front font stands in for an unknown name, and null
    // means that no font is installed.
    return mFonts.empty() ? nullptr : mFonts.front();
}

bool tFontStore::fInstall(std::string_view name, const void* bytes, std::size_t size, std::int32_t index)
{
    // The upper limit keeps the size within FT_Long where that type has 32 bits.
    if (bytes == nullptr || size == 0 || size > 0x7FFFFFFF || index < 0 || !fStart())
    {
        return false;
    }
    // Room is made first so that push_back at the end cannot throw once the old font of that name
    // is gone.
    mFonts.reserve(mFonts.size() + 1);
    tFont* const font = new (fFlashAllocate(sizeof(tFont))) tFont();
    try
    {
        font->mName.assign(name.data(), name.size());
        font->mBytes.assign(static_cast<const std::uint8_t*>(bytes),
                            static_cast<const std::uint8_t*>(bytes) + size);
    }
    catch (...)
    {
        font->~tFont();
        fFlashFree(font);
        throw;
    }
    // Faces without scalable outlines are turned down too. In that case the face is already open
    // and must be closed before its bytes are freed.
    if (FT_New_Memory_Face(static_cast<FT_Library>(mLibrary), font->mBytes.data(),
                           static_cast<FT_Long>(font->mBytes.size()), index, &font->mFace) != 0 ||
        !FT_IS_SCALABLE(font->mFace))
    {
        if (font->mFace != nullptr)
        {
            FT_Done_Face(font->mFace);
        }
        font->~tFont();
        fFlashFree(font);
        return false;
    }
    // The old font is removed only after the new one has opened, so a failed install leaves it in
    // use. The replacement goes to the back of the list, which can change which font is the
    // fallback.
    font->mId = mNextFontId++;
    fRemove(name);
    mFonts.push_back(font);
    return true;
}

bool tFontStore::fRemove(std::string_view name)
{
    // Matches the exact name, without the fallback of fFind, so an unknown name removes nothing.
    const auto found =
        std::find_if(mFonts.begin(), mFonts.end(),
                     [name](const tFont* font) { return std::string_view(font->mName) == name; });
    if (found == mFonts.end())
    {
        return false;
    }
    tFont* const font = *found;
    mFonts.erase(found);
    // Its glyphs stay in the atlas unused: keys carry the font's id, which is never given again.
    FT_Done_Face(font->mFace);
    font->~tFont();
    fFlashFree(font);
    return true;
}

void tFontStore::fForgetGlyphs()
{
    // Pointers returned by fGlyph dangle after this. Kept texts are not erased here; the raised
    // mPlaces makes them miss.
    mGlyphs.clear();
    mShelfX = mShelfY = mShelfHeight = 0;
    ++mPlaces;
}

void tFontStore::fFollowAtlas(tRendererKit& kit)
{
    if (mAtlasKit != &kit || mAtlasGeneration != kit.fAtlasGeneration())
    {
        fForgetGlyphs();
        mAtlasKit = &kit;
        mAtlasGeneration = kit.fAtlasGeneration();
    }
}

// Returns the glyph's entry, rendering and placing it on first use, or null if that fails. The
// face must already be set to the given size, since the size here only goes into the key. The
// pointer holds only until the next fGlyph call, because an insertion or a restart can move the
// entries.
const tFontStore::tGlyph* tFontStore::fGlyph(tRendererKit& kit, tFont& font, std::uint32_t size,
                                             std::uint32_t glyph)
{
    fFollowAtlas(kit);
    // Font id from bit 40, size from bit 24, glyph index below. Font 1, size 16, glyph 36 gives 1
    // << 40 | 16 << 24 | 36. Sizes up to 256 stay clear of the id's bits.
    const std::uint64_t key =
        static_cast<std::uint64_t>(font.mId) << 40 | static_cast<std::uint64_t>(size) << 24 | glyph;
    const auto found = std::lower_bound(mGlyphs.begin(), mGlyphs.end(), key,
                                        [](const tGlyph& entry, std::uint64_t k) { return entry.mKey < k; });
    if (found != mGlyphs.end() && found->mKey == key)
    {
        return &*found;
    }
    if (FT_Load_Glyph(font.mFace, glyph, FT_LOAD_DEFAULT) != 0 ||
        FT_Render_Glyph(font.mFace->glyph, FT_RENDER_MODE_NORMAL) != 0)
    {
        return nullptr;
    }
    const FT_GlyphSlot slot = font.mFace->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    tGlyph entry;
    entry.mKey = key;
    entry.mLeft = slot->bitmap_left;
    entry.mTop = slot->bitmap_top;
    entry.mWidth = bitmap.width;
    entry.mHeight = bitmap.rows;
    // FreeType gives advances in 64ths of a pixel: 704 is 11 pixels.
    entry.mAdvance = static_cast<float>(slot->advance.x) / 64.0f;
    // A glyph without a bitmap, such as a space, skips the atlas but is still stored for its
    // advance.
    if (entry.mWidth > 0 && entry.mHeight > 0)
    {
        const std::uint32_t room = tRendererKit::cAtlasSize;
        // Refused before the shelf is touched: a glyph that cannot fit even an empty atlas would
        // otherwise restart it in vain.
        if (entry.mWidth + cGlyphGap > room || entry.mHeight + cGlyphGap > room)
        {
            return nullptr;
        }
        // Glyphs fill a shelf from left to right; the next shelf starts below the tallest one so
        // far. A 10 by 12 glyph takes 11 by 13 texels with its gap.
        if (mShelfX + entry.mWidth + cGlyphGap > room)
        {
            mShelfX = 0;
            mShelfY += mShelfHeight;
            mShelfHeight = 0;
        }
        if (mShelfY + entry.mHeight + cGlyphGap > room)
        {
            // The atlas is full: start it again. Glyphs placed before are placed anew on use.
            fForgetGlyphs();
        }
        tFlashVector<std::uint8_t> coverage(static_cast<std::size_t>(entry.mWidth) * entry.mHeight);
        for (std::uint32_t row = 0; row < entry.mHeight; ++row)
        {
            // Rows are packed tightly, top row first, whatever the pitch. With a pitch of -16 and
            // 12 rows, the top row is read at offset 11 * 16 = 176.
            const std::uint8_t* const source =
                bitmap.pitch >= 0
                    ? bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch
                    : bitmap.buffer + static_cast<std::ptrdiff_t>(entry.mHeight - 1 - row) * -bitmap.pitch;
            std::memcpy(coverage.data() + static_cast<std::size_t>(row) * entry.mWidth, source, entry.mWidth);
        }
        entry.mAtlasX = mShelfX;
        entry.mAtlasY = mShelfY;
        // The shelf moves on only after a successful write, so a failed glyph takes no space and
        // is tried again on its next use.
        if (!kit.fWriteAtlas(entry.mAtlasX, entry.mAtlasY, entry.mWidth, entry.mHeight, coverage.data()))
        {
            return nullptr;
        }
        mShelfX += entry.mWidth + cGlyphGap;
        mShelfHeight = std::max(mShelfHeight, entry.mHeight + cGlyphGap);
    }
    // Searched again because a restart may have emptied mGlyphs and made the earlier iterator
    // invalid.
    const auto at = std::lower_bound(mGlyphs.begin(), mGlyphs.end(), key,
                                     [](const tGlyph& e, std::uint64_t k) { return e.mKey < k; });
    return &*mGlyphs.insert(at, entry);
}

bool tFontStore::fLayOut(tRendererKit& kit, std::string_view fontName, std::string_view text,
                         const tLayout& layout, const float (&colour)[4],
                         tFlashVector<tRendererKit::tVertex>& vertices)
{
    tFont* const font = fFind(fontName);
    const std::uint32_t size =
        static_cast<std::uint32_t>(std::lround(std::clamp(layout.mSize, 1.0f, 256.0f)));
    if (font == nullptr || kit.fAtlas() == nullptr || size > cMaxPixelSize)
    {
        return false;
    }
    // Has to run before the kept texts are searched, so that a changed atlas raises mPlaces first.
    fFollowAtlas(kit);
    const auto sameBox = [&layout](const tLayout& kept)
    {
        return kept.mWidth == layout.mWidth && kept.mHeight == layout.mHeight && kept.mSize == layout.mSize &&
               kept.mAlign == layout.mAlign && kept.mWrap == layout.mWrap;
    };
    // Colour is added here and not kept with the corners, so one kept text serves any colour. The
    // count is a multiple of four floats.
    const auto append = [&vertices, &colour](const float* corners, std::size_t count)
    {
        for (std::size_t i = 0; i < count; i += 4)
        {
            tRendererKit::tVertex vertex;
            vertex.mX = corners[i];
            vertex.mY = corners[i + 1];
            vertex.mU = corners[i + 2];
            vertex.mV = corners[i + 3];
            std::copy(colour, colour + 4, vertex.mColour);
            vertices.push_back(vertex);
        }
    };
    for (const tLaidOut& kept : mLaidOut)
    {
        // Comparing the font's id and not its name keeps a reinstalled font from matching texts of
        // the one it replaced.
        if (kept.mPlaces == mPlaces && kept.mFontId == font->mId && kept.mSize == size &&
            sameBox(kept.mLayout) && std::string_view(kept.mText) == text)
        {
            append(kept.mCorners.data(), kept.mCorners.size());
            return true;
        }
    }
    if (FT_Set_Pixel_Sizes(font->mFace, 0, size) != 0)
    {
        return false;
    }
    const std::uint32_t places = mPlaces;
    tFlashVector<float> corners;
    const FT_Size_Metrics& metrics = font->mFace->size->metrics;
    const float ascender = static_cast<float>(metrics.ascender) / 64.0f;
    const float lineHeight = static_cast<float>(metrics.height) / 64.0f;
    const bool kerning = FT_HAS_KERNING(font->mFace);

    // One line at a time: the glyph indices and pens of the line, then placed by alignment.
    struct tPlaced
    {
        std::uint32_t mGlyph;
        float mPen;
    };
    tFlashVector<tPlaced> line;
    float baseline = ascender;
    const float inverse = 1.0f / tRendererKit::cAtlasSize;
    const auto flush = [&](float width)
    {
        const float shift = layout.mAlign == eTextAlign::cLeft ? 0.0f
                            : layout.mAlign == eTextAlign::cCentre
                                ? std::floor((layout.mWidth - width) * 0.5f)
                                : layout.mWidth - width;
        for (const tPlaced& placed : line)
        {
            // Looked up again rather than remembered from measuring, since the atlas may have
            // restarted in between.
            const tGlyph* const glyph = fGlyph(kit, *font, size, placed.mGlyph);
            if (glyph == nullptr || glyph->mWidth == 0)
            {
                continue;
            }
            // Whole pixels, where FreeType's bearings put the bitmap.
            const float x0 = std::round(shift + placed.mPen) + static_cast<float>(glyph->mLeft);
            // mTop counts upwards from the baseline while y grows downwards, hence the
            // subtraction.
            const float y0 = std::round(baseline) - static_cast<float>(glyph->mTop);
            const float x1 = x0 + static_cast<float>(glyph->mWidth);
            const float y1 = y0 + static_cast<float>(glyph->mHeight);
            const float u0 = static_cast<float>(glyph->mAtlasX) * inverse;
            const float v0 = static_cast<float>(glyph->mAtlasY) * inverse;
            const float u1 = static_cast<float>(glyph->mAtlasX + glyph->mWidth) * inverse;
            const float v1 = static_cast<float>(glyph->mAtlasY + glyph->mHeight) * inverse;
            const float quad[6][4] = {{x0, y0, u0, v0}, {x1, y0, u1, v0}, {x1, y1, u1, v1},
                                      {x0, y0, u0, v0}, {x1, y1, u1, v1}, {x0, y1, u0, v1}};
            for (const auto& corner : quad)
            {
                corners.insert(corners.end(), corner, corner + 4);
            }
        }
        line.clear();
        // Advances for an empty line too, so two newlines in a row leave a blank line. The
        // unrounded sum is kept, so rounding does not build up.
        baseline += lineHeight;
    };

    float pen = 0.0f;
    std::uint32_t previous = 0;
    // Where the line may break: after its last space, with the pen there.
    std::size_t breakAt = 0;
    float breakPen = 0.0f;
    std::size_t at = 0;
    while (at < text.size())
    {
        const std::uint32_t code = fNextCode(text, at);
        if (code == '\n')
        {
            flush(pen);
            pen = 0.0f;
            previous = 0;
            breakAt = 0;
            continue;
        }
        const std::uint32_t glyph = FT_Get_Char_Index(font->mFace, code);
        // Glyph 0 means the font lacks the character; previous is also 0 at the start of a line,
        // so no pair is kerned there.
        if (kerning && previous != 0 && glyph != 0)
        {
            FT_Vector delta{};
            FT_Get_Kerning(font->mFace, previous, glyph, FT_KERNING_DEFAULT, &delta);
            pen += static_cast<float>(delta.x) / 64.0f;
        }
        const tGlyph* const placed = fGlyph(kit, *font, size, glyph);
        // Copied now, because the flush below calls fGlyph and may invalidate the pointer.
        const float advance = placed != nullptr ? placed->mAdvance : 0.0f;
        // A word with no space before it on its line runs past the box, as breakAt is 0. A space
        // itself never causes a break.
        if (layout.mWrap && layout.mWidth > 0.0f && code != ' ' && pen + advance > layout.mWidth &&
            breakAt != 0)
        {
            // The words after the last space go to the next line.
            tFlashVector<tPlaced> rest(line.begin() + static_cast<std::ptrdiff_t>(breakAt), line.end());
            line.resize(breakAt);
            // With a box of 40, letters of 10 and a space of 5, "ab cd" overflows at d (35 + 10).
            // The line "ab" is flushed with width 20, c moves from pen 25 to 0, and d follows at
            // 10.
            flush(breakPen);
            const float start = rest.empty() ? 0.0f : rest.front().mPen;
            for (tPlaced& moved : rest)
            {
                moved.mPen -= start;
            }
            float restart = 0.0f;
            for (const tPlaced& moved : rest)
            {
                const tGlyph* const g = fGlyph(kit, *font, size, moved.mGlyph);
                restart = moved.mPen + (g != nullptr ? g->mAdvance : 0.0f);
            }
            line = std::move(rest);
            pen = restart;
            breakAt = 0;
        }
        if (code == ' ')
        {
            // Counted before the space is added, so it indexes the glyph after it and is never 0.
            // breakPen is the pen before the space, which keeps the space out of the alignment
            // width.
            breakAt = line.size() + 1;
            breakPen = pen;
        }
        line.push_back({glyph, pen});
        pen += advance;
        previous = glyph;
    }
    flush(pen);
    // Must come before the corners are moved into the kept text.
    append(corners.data(), corners.size());
    // Kept unless the atlas started again on the way, which left some quads on given-up places.
    if (places == mPlaces)
    {
        tLaidOut laidOut;
        laidOut.mFontId = font->mId;
        laidOut.mSize = size;
        laidOut.mPlaces = places;
        laidOut.mLayout = layout;
        laidOut.mText.assign(text);
        laidOut.mCorners = std::move(corners);
        if (mLaidOut.size() < cLaidOutKept)
        {
            mLaidOut.push_back(std::move(laidOut));
        }
        else
        {
            // Once full, the entries are overwritten in turn, oldest first.
            mLaidOut[mNextLaidOut] = std::move(laidOut);
            mNextLaidOut = (mNextLaidOut + 1) % cLaidOutKept;
        }
    }
    return true;
}
} // namespace Platform::Flash
