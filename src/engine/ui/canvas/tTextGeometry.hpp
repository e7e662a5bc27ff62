#pragma once

// Text turned into textured quads of a bitmap font: measured, aligned, broken into lines at a
// width, and written one quad per character into a vertex and index range of the default
// allocators. Every layout goes through one shared scratch record, so that no allocation happens
// per call once 512 characters fit; the text's own ranges are replaced on every call.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/gfx/allocators/tDynamicGeometry.hpp"
#include "engine/ui/canvas/tFont.hpp"

#include <string_view>

namespace Ekr::Gfx
{
class tDefaultAllocators;

class tTextGeometry
{
public:
    enum : s32
    {
        cAlignLeft = 0,
        cAlignCentre = 1,
        cAlignRight = 2,
    };

    // Position and texture coordinate, as the font material reads them.
    struct tVertex
    {
        f32 mX, mY, mZ, mU, mV;
    };

    // The process-wide record every layout writes into before it is copied into a text's ranges.
    struct tScratch
    {
        tGrowableArray<tVertex> mVertices;
        tGrowableArray<u8> mIndexBytes;
    };

    explicit tTextGeometry(tDefaultAllocators& allocators);
    tTextGeometry(const tTextGeometry&) = delete;
    tTextGeometry& operator=(const tTextGeometry&) = delete;

    // Takes later ranges from the set's font vertices and indices (again after a device reset).
    void fResetDeviceObjects(tDefaultAllocators& allocators);

    // The font and the material of its first page; the current ranges are let go, so the text
    // must be set again. The font must outlive its use here.
    void fSetFont(const Gui::tFont* font, tMaterial* pageMaterial);
    // A font resource, held; its font and first page's material are looked up whenever text is
    // set, so text set before the font has loaded draws nothing. The current ranges are let go.
    void fSetFont(const tResourcePtr& font);
    // The font file at that path, from the allocator set's resource depot (nothing without one).
    // The font is only queried: its owner loads it.
    void fSetFontPath(const tFilePathPtr& path);
    // The development font, which the application keeps loaded.
    void fSetDevFont();
    // The allocator set's font provider's font of that index (0 to 4, the localised fonts);
    // nothing happens without a provider.
    void fSetFontByIndex(s32 index);

    // One line; length 0 means up to the terminator, null is the empty text. Empty text writes
    // nothing and keeps the quads committed before.
    void fSetText(const char16_t* text, u32 length, s32 alignment);
    void fSetText(std::string_view utf8, s32 alignment);
    // Lines broken at the wrap width; the total height.
    f32 fSetWrappedText(f32 wrapWidth, const char16_t* text, u32 length, s32 alignment);
    f32 fSetWrappedText(f32 wrapWidth, std::string_view utf8, s32 alignment);

    s32 fAlignment() const noexcept { return mAlignment; }
    f32 fWidth() const noexcept { return mWidth; }
    f32 fHeight() const noexcept { return mHeight; }
    // Null until a font is set and, for a font resource, loaded.
    const Gui::tFont* fFont() const noexcept;
    const tResourcePtr& fFontResource() const noexcept { return mFontResource; }
    const tDynamicGeometry& fGeometry() const noexcept { return *mGeometry; }
    // The font's first page, for the canvas that draws the batch; null without a font or pages.
    const lip::tFontPage* fFontPage() const noexcept;

    // The record of the last layout of any text.
    static const tScratch& fScratch();

private:
    void fLayoutRun(const char16_t* text, u32 count, f32 x, f32 y, f32 z);
    void fCommit();
    // Takes the held resource's font, when it has loaded; whether a font is there.
    bool fResolveFont() noexcept;

    s32 mAlignment = cAlignLeft;
    f32 mWidth = 0.0f;
    f32 mHeight = 0.0f;
    tDefaultAllocators* mAllocators = nullptr;
    tResourcePtr mFontResource;
    const Gui::tFont* mFont = nullptr;
    tMaterial* mPageMaterial = nullptr;
    tRefCounterPtr<tDynamicGeometry> mGeometry;
    u8 mIndexSize = 2;
};
} // namespace Ekr::Gfx
