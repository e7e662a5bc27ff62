/*
 * Joins a text geometry, which owns the font, the glyph quads and the baked size, to the canvas
 * that draws them. A bake runs in the geometry and ends in fOnTextBaked, which refreshes the local
 * rectangle and hands the batch to the canvas. The font setters take the batch away instead, so
 * nothing is drawn until the next bake. The compact methods fit a baked text to a width by
 * changing the canvas scale, without baking again. The rest adapts these methods to script, where
 * null strings have to be accepted.
 */
#include "engine/ui/canvas/tText.hpp"

#include "engine/base/text/StringUtil.hpp"
#include "engine/gfx/drawing/tDefaultAllocators.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Ekr::Gui
{
tText::tText() : tText(true) {}

tText::tText(bool dropShadow) : tText(Gfx::tDefaultAllocators::fInstance(), dropShadow) {}

tText::tText(Gfx::tDefaultAllocators& allocators, bool dropShadow) : mGeometry(allocators)
{
    fSetDropShadow(dropShadow);
    fUpdateTextRect();
    fAssignRenderBatch(nullptr);
}

void tText::fSetFont(const tResourcePtr& font)
{
    mGeometry.fSetFont(font);
    // The geometry has just released the ranges behind the old batch, so the canvas must stop
    // drawing it. The local rectangle is not touched and keeps the last baked size until the next
    // bake.
    fAssignRenderBatch(nullptr);
}

void tText::fSetFontPath(const tFilePathPtr& path)
{
    mGeometry.fSetFontPath(path);
    // The batch goes even when the geometry had no depot to ask and kept its font, so the text has
    // to be baked again after any call.
    fAssignRenderBatch(nullptr);
}

void tText::fSetDevFont()
{
    mGeometry.fSetDevFont();
    fAssignRenderBatch(nullptr);
}

void tText::fSetFontById(s32 index)
{
    mGeometry.fSetFontByIndex(index);
    fAssignRenderBatch(nullptr);
}

s32 tText::fLineHeight() const noexcept
{
    // The geometry looks the font up on each call, so the value appears as soon as the font has
    // loaded, without a new bake.
    const tFont* font = mGeometry.fFont();
    return font != nullptr ? font->fDesc().mLineHeight : 0;
}

s32 tText::fBase() const noexcept
{
    const tFont* font = mGeometry.fFont();
    return font != nullptr ? font->fDesc().mBase : 0;
}

void tText::fBake(const char16_t* text, u32 count, s32 alignment)
{
    if (mGeometry.fFont() == nullptr)
    {
        return; // nothing to bake with until the font has loaded
    }
    // A count of 0 makes the geometry measure the text up to its terminating zero. A text without
    // a terminator therefore needs its true count, and a null one is swapped for an empty literal.
    mGeometry.fSetText(text != nullptr ? text : u"", text != nullptr ? count : 0, alignment);
    fOnTextBaked();
}

void tText::fBake(std::string_view utf8, s32 alignment)
{
    // The wide copy only has to live through the call, because the geometry turns the characters
    // into quads and keeps no pointer to them.
    const std::u16string wide = StringUtil::fUtf8ToWide(utf8);
    fBake(wide.c_str(), static_cast<u32>(wide.size()), alignment);
}

void tText::fBake(const tLocalizedString& text, s32 alignment)
{
    fBake(text.fCStr(), text.fLength(), alignment);
}

f32 tText::fBakeBox(f32 boxWidth, const tLocalizedString& text, s32 alignment)
{
    return fBakeBox(boxWidth, text.fCStr(), text.fLength(), alignment);
}

f32 tText::fBakeBox(f32 boxWidth, const char16_t* text, u32 count, s32 alignment)
{
    if (mGeometry.fFont() == nullptr)
    {
        // The previous rectangle and batch stay as they are; a caller that stacks texts by height
        // gets 0 here and has to bake again once the font is there.
        return 0.0f;
    }
    const f32 height =
        mGeometry.fSetWrappedText(boxWidth, text != nullptr ? text : u"", text != nullptr ? count : 0, alignment);
    fOnTextBaked();
    return height;
}

f32 tText::fBakeBox(f32 boxWidth, std::string_view utf8, s32 alignment)
{
    const std::u16string wide = StringUtil::fUtf8ToWide(utf8);
    return fBakeBox(boxWidth, wide.c_str(), static_cast<u32>(wide.size()), alignment);
}

f32 tText::fSetText(const std::string& text, f32 wrapWidth)
{
    // The string is stored before baking, so fText answers it even when no font is loaded and the
    // height comes back as 0.
    mText = text;
    return fBakeBox(wrapWidth, text, cAlignLeft);
}

void tText::fOnTextBaked()
{
    fUpdateTextRect();
    fAssignRenderBatch(mGeometry.fGeometry().fBatch());
}

void tText::fUpdateTextRect()
{
    const f32 width = mGeometry.fWidth();
    Math::tRect rect;
    rect.mBottom = mGeometry.fHeight();
    // The rectangle covers the span where a single line is laid out: a width of 100 gives 0 to 100
    // for left, -50 to 50 for centre and -100 to 0 for right. The top stays at 0 in each case.
    switch (mGeometry.fAlignment())
    {
    case cAlignLeft:
        rect.mRight = width;
        break;
    case cAlignCentre:
        rect.mLeft = -width / 2.0f;
        rect.mRight = width / 2.0f;
        break;
    case cAlignRight:
        rect.mLeft = -width;
        break;
    default:
        break;
    }
    fSetLocalRect(rect);
}

f32 tText::fCompactGetScale(f32 maximumWidth)
{
    const f32 width = mGeometry.fWidth();
    // The comparison uses the unscaled baked width, so repeated calls do not shrink the text
    // further. A baked width of 200 with a maximum of 150 gives the scale (0.75, 1); a text that
    // fits keeps whatever scale it had.
    if (width != 0.0f && width > maximumWidth)
    {
        const f32 factor = maximumWidth / width;
        fSetScale(Math::tVec2f(factor, 1.0f));
        return factor;
    }
    return 1.0f;
}

f32 tText::fCompactMaintainScale(f32 maximumWidth)
{
    const f32 scale = fScale().x;
    const f32 width = mGeometry.fWidth() * scale;
    if (width != 0.0f && width > maximumWidth)
    {
        // Works from the width as currently scaled. A baked width of 200 at scale 0.8 shows as
        // 160; with a maximum of 120 the scale becomes 0.6, and the answer is 0.75, the step
        // applied and not the new scale.
        fSetScale(Math::tVec2f(scale * maximumWidth / width, fScale().y));
        return maximumWidth / width;
    }
    return scale;
}

f32 tText::fCompactAndUnscale(f32 maximumWidth)
{
    const f32 factor = fCompactGetScale(maximumWidth);
    // The exact comparison works because fCompactGetScale answers the literal 1 when it changed
    // nothing. Only then can an earlier shrink still be in place, and it is undone here.
    if (factor == 1.0f)
    {
        fSetScale(Math::tVec2f(1.0f, 1.0f));
    }
    return factor;
}

namespace
{
void fScriptSetFont(tText& text, const char* path)
{
    text.fSetFontPath(tFilePathPtr(path != nullptr ? path : ""));
}
bool fScriptCompact(tText& text, f32 maximumWidth)
{
    // Script gets true when the text already fitted and false when it had to be shrunk.
    return text.fCompactGetScale(maximumWidth) == 1.0f;
}
void fScriptBakeCString1(tText& text, const char* utf8)
{
    // A std::string_view must not be built from a null pointer, so null becomes an empty string
    // first.
    text.fBake(utf8 != nullptr ? utf8 : "");
}
void fScriptBakeCString2(tText& text, const char* utf8, s32 alignment)
{
    text.fBake(utf8 != nullptr ? utf8 : "", alignment);
}
void fScriptBakeBoxCString2(tText& text, f32 width, const char* utf8)
{
    text.fBakeBox(width, utf8 != nullptr ? utf8 : "");
}
void fScriptBakeBoxCString3(tText& text, f32 width, const char* utf8, s32 alignment)
{
    text.fBakeBox(width, utf8 != nullptr ? utf8 : "", alignment);
}
// A value that is no localised string (null among them) bakes the empty text.
const tLocalizedString& fScriptLocString(const tScriptObject& value)
{
    const tLocalizedString* text = fScriptInstancePointer<tLocalizedString>(value);
    return text != nullptr ? *text : tLocalizedString::fEmptyString();
}
void fScriptBakeLocString1(tText& text, const tScriptObject& value)
{
    text.fBake(fScriptLocString(value));
}
void fScriptBakeLocString2(tText& text, const tScriptObject& value, s32 alignment)
{
    text.fBake(fScriptLocString(value), alignment);
}
void fScriptBakeBoxLocString2(tText& text, f32 width, const tScriptObject& value)
{
    text.fBakeBox(width, fScriptLocString(value));
}
void fScriptBakeBoxLocString3(tText& text, f32 width, const tScriptObject& value, s32 alignment)
{
    text.fBakeBox(width, fScriptLocString(value), alignment);
}
const char* fScriptTypeOf(tText&)
{
    return "Text";
}
} // namespace

void tText::fExportScriptInterface(tScriptVm& vm)
{
    // The base class has to be registered before a class can derive from it; the check keeps it
    // from being exported a second time.
    if (!fScriptClassData<tRenderableCanvas>().fIsMade())
    {
        tRenderableCanvas::fExportScriptInterface(vm);
    }
    using T = tText;
    tScriptDerivedClass<T, tRenderableCanvas, tScriptCountedAlloc<T>> text(vm.fVm());
    // The number given with an overload is its count of script arguments, without the text object
    // itself: BakeCString takes 1 (string) or 2 (string, alignment). Wrapper and number have to
    // change together.
    text.fFunc("SetFont", &fScriptSetFont)
        .fFunc("SetDevFont", &T::fSetDevFont)
        .fFunc("SetFontById", &T::fSetFontById)
        .fProp("LineHeight", &T::fLineHeight)
        .fProp("Base", &T::fBase)
        .fOverload("BakeCString", &fScriptBakeCString1, 1)
        .fOverload("BakeCString", &fScriptBakeCString2, 2)
        .fOverload("BakeBoxCString", &fScriptBakeBoxCString2, 2)
        .fOverload("BakeBoxCString", &fScriptBakeBoxCString3, 3)
        .fOverload("BakeLocString", &fScriptBakeLocString1, 1)
        .fOverload("BakeLocString", &fScriptBakeLocString2, 2)
        .fOverload("BakeBoxLocString", &fScriptBakeBoxLocString2, 2)
        .fOverload("BakeBoxLocString", &fScriptBakeBoxLocString3, 3)
        .fProp("Width", &T::fWidth)
        .fProp("Height", &T::fHeight)
        .fFunc("Compact", &fScriptCompact)
        .fFunc("CompactGetScale", &T::fCompactGetScale)
        .fFunc("CompactAndUnscale", &T::fCompactAndUnscale)
        .fFunc("CompactMaintainScale", &T::fCompactMaintainScale)
        .fFunc("_typeof", &fScriptTypeOf);
    tScriptTable& gui = vm.fNamespace("Gui");
    gui.fBind("Text", text);
    gui.fSetInt("TEXT_ALIGN_LEFT", cAlignLeft);
    gui.fSetInt("TEXT_ALIGN_CENTER", cAlignCentre);
    gui.fSetInt("TEXT_ALIGN_RIGHT", cAlignRight);
}
} // namespace Ekr::Gui
