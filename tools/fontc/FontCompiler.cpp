/*
 * Turns the text form of a bitmap font into the bytes of a font file, with a tFontSource as the
 * form between. fParseFontSource fills it line by line and then makes the checks that need the
 * whole text; fWriteFontFile lays it out through one ImageWriter; fCompileFontSource runs the two
 * in that order. fDrawFontPage reads the same structure but uses the glyph bitmaps, which
 * fWriteFontFile leaves out of the file. Glyphs with a repeated id all stay in the list, and
 * lookups by id take the last one.
 */
#include "fontc/FontCompiler.hpp"

#include "lipwriter/ImageWriter.hpp"
#include "lipwriter/SourceLines.hpp"

#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/rtti/FixedClassIds.hpp"

#include <cstddef>
#include <cstdlib>
#include <limits>

namespace Ekr::Tools
{
// fParseFontSource matches these directive names and word counts by hand, so a change to the
// syntax has to be made in both places.
const char* const cFontSourceHelp =
    "One directive per line; '#' starts a comment. Numbers are decimal; a glyph id is a UTF-16 code unit.\n"
    "  font FACE LINEHEIGHT BASE SCALEW SCALEH        the face name and metrics (first, once)\n"
    "  page TEXTURE [vsslot N]                        a texture page (engine path), in page order\n"
    "  glyph ID XADVANCE X Y WIDTH HEIGHT XOFFSET YOFFSET [page P] [channel C]\n"
    "                                                 a glyph and its cell on page P (default 0);\n"
    "                                                 a later glyph of the same id wins\n"
    "  kern FIRST SECOND AMOUNT                       kerning after FIRST when SECOND follows\n"
    "  default ID                                     the glyph drawn for characters the font lacks\n"
    "                                                 (a copy of glyph ID; else an empty glyph)\n"
    "  bits ID ROW...                                 the bitmap of glyph ID (given before it) for\n"
    "                                                 --page-image: hexadecimal rows from the cell's\n"
    "                                                 top, the leftmost pixel the highest bit of 8\n"
    "A page with a texture is drawn with shaders\\engine\\font.mtlb and its texture's compiled file\n"
    "(TEXTURE with \"b\" appended), vertex shader N (default 1) and pixel shader 2.\n";

// Positions in the image are u32 offsets, not pointers: each field is written at its record's
// offset plus offsetof, so the lip structs fix the layout of the file.
std::vector<u8> fWriteFontFile(const tFontSource& source)
{
    Gui::fRegisterFontClasses();
    lip::ImageWriter writer;
    const u32 root = writer.fRoot<lip::tFont>();
    writer.fFileHeader(Rtti::FixedId::tFont, lip::cFontFileVersion);
    lip::tFontDesc desc = source.mDesc;
    // The page count comes from the list itself, so whatever the source's own mDesc.mPages holds
    // is ignored.
    desc.mPages = static_cast<u16>(source.mPages.size());
    writer.fWrite(root + offsetof(lip::tFont, mDesc), desc);
    if (!source.mFace.empty())
    {
        writer.fSetStr(root + offsetof(lip::tFont, mFaceName), source.mFace);
    }
    // Shared by the glyph array and the default glyph, which is embedded in the root record and so
    // has no array element of its own.
    const auto write = [&writer](u32 at, const tFontGlyphSource& glyph)
    {
        writer.fWrite<u16>(at + offsetof(lip::tFontGlyph, mId), glyph.mId);
        writer.fWrite<u16>(at + offsetof(lip::tFontGlyph, mX), glyph.mX);
        writer.fWrite<u16>(at + offsetof(lip::tFontGlyph, mY), glyph.mY);
        writer.fWrite<u16>(at + offsetof(lip::tFontGlyph, mWidth), glyph.mWidth);
        writer.fWrite<u16>(at + offsetof(lip::tFontGlyph, mHeight), glyph.mHeight);
        writer.fWrite<s16>(at + offsetof(lip::tFontGlyph, mXOffset), glyph.mXOffset);
        writer.fWrite<s16>(at + offsetof(lip::tFontGlyph, mYOffset), glyph.mYOffset);
        writer.fWrite<s16>(at + offsetof(lip::tFontGlyph, mXAdvance), glyph.mXAdvance);
        writer.fWrite<u16>(at + offsetof(lip::tFontGlyph, mPage), glyph.mPage);
        writer.fWrite<u16>(at + offsetof(lip::tFontGlyph, mChannel), glyph.mChannel);
        // A glyph without pairs gets no array, and its mKernPairs field is left as the writer made
        // it.
        if (!glyph.mKerning.empty())
        {
            const u32 pairs = writer.fArray<lip::tFontGlyphKerning>(at + offsetof(lip::tFontGlyph, mKernPairs),
                                                                    static_cast<u32>(glyph.mKerning.size()));
            for (u32 k = 0; k < glyph.mKerning.size(); ++k)
            {
                writer.fWrite(pairs + static_cast<u32>(sizeof(lip::tFontGlyphKerning)) * k, glyph.mKerning[k]);
            }
        }
    };
    if (!source.mGlyphs.empty())
    {
        const u32 items = writer.fArray<lip::tFontGlyph>(root + offsetof(lip::tFont, mRawGlyphs),
                                                         static_cast<u32>(source.mGlyphs.size()));
        for (u32 i = 0; i < source.mGlyphs.size(); ++i)
        {
            write(items + i * static_cast<u32>(sizeof(lip::tFontGlyph)), source.mGlyphs[i]);
        }
    }
    write(root + offsetof(lip::tFont, mDefaultGlyph), source.mDefaultGlyph);
    if (!source.mPages.empty())
    {
        const u32 pages = writer.fArray<lip::tFontPage>(root + offsetof(lip::tFont, mPages),
                                                        static_cast<u32>(source.mPages.size()));
        for (u32 p = 0; p < source.mPages.size(); ++p)
        {
            const tFontPageSource& page = source.mPages[p];
            // A page with neither slot nor texture keeps its element in the array but gets no
            // material. Dropping the element instead would shift the later pages away from the
            // indexes in the glyphs' mPage.
            if (page.mMaterialVsSlot == 0 && page.mTexture.empty())
            {
                continue;
            }
            const u32 material = writer.fRecords<lip::tFontMaterial>(1);
            // Slot 0 means none was chosen, so a page that has only a texture gets vertex shader
            // 1; "vsslot 3" gives 3, and "vsslot 0" gives 1 as well.
            writer.fWrite<u16>(material + offsetof(lip::tFontMaterial, mVsSlot),
                               page.mMaterialVsSlot != 0 ? page.mMaterialVsSlot : u16{1});
            writer.fWrite<u16>(material + offsetof(lip::tFontMaterial, mPsSlot), 2);
            if (!page.mTexture.empty())
            {
                // Offsets of tMaterial are applied to a tFontMaterial record here, which relies on
                // the tMaterial part lying at the record's start.
                const u32 state = material + offsetof(lip::tMaterial, mRenderState);
                writer.fWrite<u32>(state + offsetof(lip::tRenderState, mFlags), cFontPageStateFlags);
                writer.fWrite<u8>(state + offsetof(lip::tRenderState, mSrcDstBlend), cFontPageBlend);
                writer.fPoint(material + offsetof(lip::tMaterial, mMaterialFile),
                              writer.fResourcePtrEntry(Rtti::FixedId::tMaterialFile, cFontMaterialFile));
                // The string copies the suffixed path before the temporary that owns the
                // characters dies at the end of this statement.
                const std::string texture(fAddBinarySuffix(tFilePathPtr(page.mTexture.c_str())).fCStr());
                writer.fPoint(material + offsetof(lip::tFontMaterial, mFontMap),
                              writer.fResourcePtrEntry(Rtti::FixedId::tTextureFile, texture));
            }
            // Links element p of the page array to its material, for pages with only a slot as
            // well.
            writer.fPoint(pages + p * static_cast<u32>(sizeof(lip::tFontPage)) + offsetof(lip::tFontPage, mMaterial),
                          material);
        }
    }
    return writer.fFinish();
}

namespace
{
// A signed word from `minimum` to `maximum`.
std::optional<s32> fSigned(tSourceParser& parser, const tSourceLine& line, std::size_t at, s32 minimum, s32 maximum)
{
    // The value is read as a float, which holds every whole number of the 16-bit ranges used here
    // exactly. With no number there is nothing to check, and no message is added to the parser's.
    const std::optional<f32> value = parser.fNumber(line, at);
    if (!value)
    {
        return std::nullopt;
    }
    // A fraction is caught by the round trip through s32: 2.5 becomes 2 and differs, while -3
    // stays -3. Both bounds are themselves allowed.
    if (*value != static_cast<f32>(static_cast<s32>(*value)) || *value < static_cast<f32>(minimum) ||
        *value > static_cast<f32>(maximum))
    {
        // Words are counted from 1 in the message, so index 2, the advance in a glyph line, is
        // reported as word 3.
        parser.fFail(line, "word " + std::to_string(at + 1) + " is no whole number from " + std::to_string(minimum) +
                               " to " + std::to_string(maximum));
        return std::nullopt;
    }
    return static_cast<s32>(*value);
}

// These are passed as the bounds when numbers are read, so that the later casts to 16-bit fields
// lose nothing.
constexpr u32 cU16 = std::numeric_limits<u16>::max();
constexpr s32 cS16Min = std::numeric_limits<s16>::min();
constexpr s32 cS16Max = std::numeric_limits<s16>::max();
} // namespace

bool fParseFontSource(std::string_view text, tFontSource& font, std::string& error)
{
    tSourceParser parser(error);
    // Drops whatever the caller's font held. After a failure it keeps what was read up to the
    // fault, so it is usable only when the result is true.
    font = tFontSource();
    bool haveFont = false;
    std::optional<u32> defaultId;
    u32 defaultLine = 0;
    for (const tSourceLine& line : fSourceLines(text))
    {
        const std::string& kind = line.mWords[0];
        const std::size_t words = line.mWords.size();
        if (kind == "font")
        {
            // A repeated font line is reported as such even when its word count is wrong too.
            if (haveFont || words != 6)
            {
                return parser.fFail(line, haveFont ? "a second font line" : "font takes FACE and four numbers");
            }
            font.mFace = line.mWords[1];
            const auto lineHeight = parser.fWhole(line, 2, cU16);
            const auto base = parser.fWhole(line, 3, cU16);
            const auto scaleW = parser.fWhole(line, 4, cU16);
            const auto scaleH = parser.fWhole(line, 5, cU16);
            if (!lineHeight || !base || !scaleW || !scaleH)
            {
                return false;
            }
            font.mDesc.mLineHeight = static_cast<u16>(*lineHeight);
            font.mDesc.mBase = static_cast<u16>(*base);
            font.mDesc.mScaleW = static_cast<u16>(*scaleW);
            font.mDesc.mScaleH = static_cast<u16>(*scaleH);
            // Set only once all four metrics are stored; until then any other directive is
            // refused.
            haveFont = true;
        }
        else if (!haveFont)
        {
            return parser.fFail(line, "the font line comes first");
        }
        else if (kind == "page")
        {
            if (words != 2 && !(words == 4 && line.mWords[2] == "vsslot"))
            {
                return parser.fFail(line, "page takes TEXTURE [vsslot N]");
            }
            tFontPageSource page{line.mWords[1]};
            if (words == 4)
            {
                const auto slot = parser.fWhole(line, 3, cU16);
                if (!slot)
                {
                    return false;
                }
                page.mMaterialVsSlot = static_cast<u16>(*slot);
            }
            // The page count is stored in 16 bits, so 65535 pages are the most that fit.
            if (font.mPages.size() == cU16)
            {
                return parser.fFail(line, "too many pages");
            }
            font.mPages.push_back(page);
        }
        else if (kind == "glyph")
        {
            if (words < 9)
            {
                return parser.fFail(line, "glyph takes ID XADVANCE X Y WIDTH HEIGHT XOFFSET YOFFSET");
            }
            const auto id = parser.fWhole(line, 1, cU16);
            const auto advance = fSigned(parser, line, 2, cS16Min, cS16Max);
            const auto x = parser.fWhole(line, 3, cU16);
            const auto y = parser.fWhole(line, 4, cU16);
            const auto width = parser.fWhole(line, 5, cU16);
            const auto height = parser.fWhole(line, 6, cU16);
            const auto xOffset = fSigned(parser, line, 7, cS16Min, cS16Max);
            const auto yOffset = fSigned(parser, line, 8, cS16Min, cS16Max);
            // All eight numbers are read before any is tested; one that failed stops the parse
            // here.
            if (!id || !advance || !x || !y || !width || !height || !xOffset || !yOffset)
            {
                return false;
            }
            tFontGlyphSource glyph{static_cast<char16_t>(*id), static_cast<s16>(*advance), static_cast<u16>(*x),
                                   static_cast<u16>(*y), static_cast<u16>(*width), static_cast<u16>(*height),
                                   static_cast<s16>(*xOffset), static_cast<s16>(*yOffset)};
            // Options come as name and value pairs in either order. A repeated one overrides the
            // earlier, so "page 1 page 2" gives page 2, and a name without a value is refused.
            for (std::size_t at = 9; at < words; at += 2)
            {
                const std::string& option = line.mWords[at];
                if ((option != "page" && option != "channel") || at + 1 >= words)
                {
                    return parser.fFail(line, "after the offsets come page P and channel C");
                }
                const auto value = parser.fWhole(line, at + 1, cU16);
                if (!value)
                {
                    return false;
                }
                (option == "page" ? glyph.mPage : glyph.mChannel) = static_cast<u16>(*value);
            }
            // An earlier glyph of the same id is not replaced but stays in the list. The new one
            // starts without kerning or bitmap, so kern and bits lines given before it stay with
            // the earlier glyph.
            font.mGlyphs.push_back(glyph);
        }
        else if (kind == "kern")
        {
            if (words != 4)
            {
                return parser.fFail(line, "kern takes FIRST SECOND AMOUNT");
            }
            const auto first = parser.fWhole(line, 1, cU16);
            const auto second = parser.fWhole(line, 2, cU16);
            const auto amount = fSigned(parser, line, 3, cS16Min, cS16Max);
            if (!first || !second || !amount)
            {
                return false;
            }
            // The pair belongs to the last glyph of that id (the one the font keeps).
            tFontGlyphSource* owner = nullptr;
            for (tFontGlyphSource& glyph : font.mGlyphs)
            {
                owner = glyph.mId == *first ? &glyph : owner;
            }
            if (owner == nullptr)
            {
                return parser.fFail(line, "kerning for a glyph not given before it");
            }
            // Pairs are appended without a check for duplicates, so giving the same pair twice
            // stores two entries.
            owner->mKerning.push_back({static_cast<u16>(*second), static_cast<s16>(*amount)});
        }
        else if (kind == "bits")
        {
            if (words < 2)
            {
                return parser.fFail(line, "bits takes ID and rows");
            }
            const auto id = parser.fWhole(line, 1, cU16);
            if (!id)
            {
                return false;
            }
            tFontGlyphSource* owner = nullptr;
            for (tFontGlyphSource& glyph : font.mGlyphs)
            {
                owner = glyph.mId == *id ? &glyph : owner;
            }
            if (owner == nullptr)
            {
                return parser.fFail(line, "bits for a glyph not given before them");
            }
            // A second bits line for a glyph replaces the first, and one without rows leaves the
            // bitmap empty.
            owner->mBits.clear();
            for (std::size_t at = 2; at < words; ++at)
            {
                const std::string& row = line.mWords[at];
                char* end = nullptr;
                const unsigned long value = std::strtoul(row.c_str(), &end, 16);
                // Two digits are at most FF, so the value fits a byte. A single digit fills the
                // low half: "8" is 0x08 and sets the fifth pixel from the left, while "80" sets
                // the first.
                if (row.empty() || row.size() > 2 || end != row.c_str() + row.size())
                {
                    return parser.fFail(line, "a row is one or two hexadecimal digits: " + row);
                }
                owner->mBits.push_back(static_cast<u8>(value));
            }
        }
        else if (kind == "default")
        {
            // defaultId doubles as the mark that a default line was seen. The glyph may come after
            // this line, since it is looked up once everything is read.
            if (words != 2 || defaultId)
            {
                return parser.fFail(line, defaultId ? "a second default line" : "default takes ID");
            }
            defaultId = parser.fWhole(line, 1, cU16);
            if (!defaultId)
            {
                return false;
            }
            // Kept because the check for a missing default glyph runs after the loop, when the
            // line itself is gone.
            defaultLine = line.mNumber;
        }
        else
        {
            return parser.fFail(line, "unknown directive \"" + kind + "\"");
        }
    }
    if (!haveFont)
    {
        error = "no font line";
        return false;
    }
    // These checks wait until the end because page lines may follow the glyphs that use them.
    for (const tFontGlyphSource& glyph : font.mGlyphs)
    {
        // With two pages, indexes 0 and 1 pass and 2 is refused. A font with no page lines skips
        // the check, so its glyphs may carry any page number.
        if (glyph.mPage >= font.mPages.size() && !font.mPages.empty())
        {
            error = "glyph " + std::to_string(glyph.mId) + " is on page " + std::to_string(glyph.mPage) +
                    " of " + std::to_string(font.mPages.size());
            return false;
        }
        if (defaultId && glyph.mId == *defaultId)
        {
            // Each match overwrites the one before, which leaves the last glyph of that id.
            // Copying it here, after the loop over the lines, also brings in kerning given below
            // the default line.
            font.mDefaultGlyph = glyph;
        }
    }
    if (defaultId && font.mDefaultGlyph.mId != *defaultId)
    {
        error = std::to_string(defaultLine) + ": the default glyph " + std::to_string(*defaultId) + " is not given";
        return false;
    }
    return true;
}

std::vector<u8> fDrawFontPage(const tFontSource& source)
{
    const u32 width = source.mDesc.mScaleW;
    const u32 height = source.mDesc.mScaleH;
    // Each side is at most 4096, which caps the buffer at 4096 x 4096 x 4 bytes, or 64 MiB. A
    // larger page gives an empty result rather than an error message.
    if (width > cMaxFontPageSide || height > cMaxFontPageSide)
    {
        return {};
    }
    // The cast comes first so that the whole product is computed in size_t. A side of 0 makes the
    // buffer empty, and the bounds test below then rejects every pixel.
    std::vector<u8> pixels(static_cast<std::size_t>(width) * height * 4, 0);
    // Every pixel is white from the start with alpha 0, so drawing a glyph has to touch only the
    // alpha byte.
    for (std::size_t i = 0; i < pixels.size(); i += 4)
    {
        pixels[i] = pixels[i + 1] = pixels[i + 2] = 255;
    }
    for (const tFontGlyphSource& glyph : source.mGlyphs)
    {
        if (glyph.mPage != 0)
        {
            continue;
        }
        // The number of bitmap rows decides how much is drawn; the glyph's mWidth and mHeight are
        // not consulted.
        for (u32 row = 0; row < glyph.mBits.size(); ++row)
        {
            for (u32 column = 0; column < 8; ++column)
            {
                // The sums are made in 32 bits, so a cell near 65535 cannot wrap round to the
                // page's left or top edge.
                const u32 x = glyph.mX + column;
                const u32 y = glyph.mY + row;
                // Column 0 tests bit 0x80 and column 7 bit 0x01: a row of 0x18 sets columns 3 and
                // 4. Bits that fall beyond the right or bottom edge are skipped, which keeps the
                // index below inside the buffer.
                if ((glyph.mBits[row] & (0x80u >> column)) != 0 && x < width && y < height)
                {
                    // Four bytes a pixel with alpha last: on a page 8 wide, x 2 and y 1 give (8 +
                    // 2) * 4 + 3 = 43.
                    pixels[(static_cast<std::size_t>(y) * width + x) * 4 + 3] = 255;
                }
            }
        }
    }
    return pixels;
}

bool fCompileFontSource(std::string_view text, std::vector<u8>& image, std::string& error)
{
    tFontSource font;
    if (!fParseFontSource(text, font, error))
    {
        return false;
    }
    // Reached only after a successful parse, so on failure the caller's image keeps its old
    // content.
    image = fWriteFontFile(font);
    return true;
}
} // namespace Ekr::Tools
