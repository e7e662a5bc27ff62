/*
 * Turns a movie's object table into a tree and keeps its live state: places, frames, texts,
 * textures and button looks. fBuild reads the table; after that objects are known by index, which
 * fFind gets from a dotted path. The setters and fTick change the state, fDraw walks the tree from
 * the roots and sends triangles to the kit, and fHit walks it with the same matrices to find the
 * button under a point. Pointer, focus and key calls share mHot, mPressed, mFocused and mLook, and
 * answer a click with the offset of the button's action list, otherwise 0.
 */
#include "platform/flash/DisplayList.hpp"

#include "platform/flash/FlashPlayer.hpp"
#include "platform/flash/FontStore.hpp"
#include "platform/flash/RendererKit.hpp"

#include <algorithm>
#include <cmath>

namespace Platform::Flash
{
namespace
{
constexpr float cPi = 3.14159265f;
// Segments of a quarter circle of a rounded corner.
constexpr std::uint32_t cCornerSegments = 6;

// A channel is multiplied first and added to afterwards. The defaults change nothing, which is
// what fDraw starts the roots with.
struct tColour
{
    float mMultiply[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float mAdd[4] = {};
};

// Channel 0 is the lowest byte and alpha the highest: 0x80000040 gives channel 0 as 64/255, about
// 0.25, and alpha as 128/255, about 0.5, before the transform. The clamp is needed because mAdd
// can push a channel past either end.
void fColourOf(std::uint32_t rgba, const tColour& transform, float (&out)[4]) noexcept
{
    for (int i = 0; i < 4; ++i)
    {
        const float channel = static_cast<float>(rgba >> (8 * i) & 0xFFu) / 255.0f;
        out[i] = std::clamp(channel * transform.mMultiply[i] + transform.mAdd[i], 0.0f, 1.0f);
    }
}

// The small readers here begin with zero or empty text and report no error themselves; loops over
// a count ask cursor.fFailed() so that a failed read ends them.
float fReadF32(tMovieCursor& cursor) noexcept
{
    float value = 0.0f;
    cursor.fF32(value);
    return value;
}

std::uint32_t fReadU32(tMovieCursor& cursor) noexcept
{
    std::uint32_t value = 0;
    cursor.fU32(value);
    return value;
}

std::uint8_t fReadU8(tMovieCursor& cursor) noexcept
{
    std::uint8_t value = 0;
    cursor.fU8(value);
    return value;
}

std::string_view fReadText(tMovieCursor& cursor) noexcept
{
    std::string_view text;
    cursor.fText(text, cMaxTextBytes);
    return text;
}

// Passes over a checked action list.
void fSkipActionList(tMovieCursor& cursor) noexcept
{
    // These reads must follow the list's layout field by field: one too many or too few would
    // leave the cursor in the wrong place for the object after the button.
    const std::uint32_t count = fReadU32(cursor);
    for (std::uint32_t i = 0; i < count && !cursor.fFailed(); ++i)
    {
        fReadU8(cursor);
        fReadText(cursor);
        const std::uint32_t values = fReadU32(cursor);
        for (std::uint32_t v = 0; v < values && !cursor.fFailed(); ++v)
        {
            switch (static_cast<eValueKind>(fReadU8(cursor)))
            {
                // A number takes up two 32-bit words; only the distance matters here, not the
                // value.
                case eValueKind::cNumber:
                    fReadU32(cursor);
                    fReadU32(cursor);
                    break;
                case eValueKind::cBool:
                    fReadU8(cursor);
                    break;
                case eValueKind::cText:
                case eValueKind::cVariable:
                    fReadText(cursor);
                    break;
                case eValueKind::cWide:
                {
                    const std::uint8_t* units = nullptr;
                    std::uint32_t unitCount = 0;
                    cursor.fWide(units, unitCount, cMaxTextBytes);
                    break;
                }
                case eValueKind::cArgument:
                    fReadU32(cursor);
                    break;
                // This kind has nothing after its kind byte.
                case eValueKind::cAllArguments:
                    break;
            }
        }
    }
}

// Triangles of one object, gathered before they go to the kit.
class tBatch
{
public:
    // The buffer is borrowed from the caller and emptied here, so a new batch must not begin
    // before the triangles of the last one have been handed to the kit.
    explicit tBatch(tFlashVector<tRendererKit::tVertex>& vertices) noexcept : mVertices(vertices)
    {
        mVertices.clear();
    }
    void fTriangle(const float (&a)[2], const float (&b)[2], const float (&c)[2], const float (&colour)[4])
    {
        for (const float* corner : {a, b, c})
        {
            tRendererKit::tVertex vertex;
            vertex.mX = corner[0];
            vertex.mY = corner[1];
            std::copy(colour, colour + 4, vertex.mColour);
            mVertices.push_back(vertex);
        }
    }
    void fQuad(const float (&a)[2], const float (&b)[2], const float (&c)[2], const float (&d)[2],
               const float (&colour)[4])
    {
        // The quad is split along the diagonal from a to c. The bitmap case in fDraw lists its
        // texture coordinates in this very order of six corners, so the two must change together.
        fTriangle(a, b, c, colour);
        fTriangle(a, c, d, colour);
    }

private:
    tFlashVector<tRendererKit::tVertex>& mVertices;
};
} // namespace

// Appends and leaves what text already holds; callers that want to replace a text clear it first.
// The length counts 16-bit units, not characters, and no terminator is looked for.
void fAppendUtf8(const char16_t* wide, std::size_t length, tFlashString& text)
{
    for (std::size_t i = 0; i < length; ++i)
    {
        std::uint32_t code = wide[i];
        // A high surrogate followed by a low one makes a single code: D83D DE00 gives 10000 + (3D
        // << 10) + 200 = 1F600 in hexadecimal, written below as F0 9F 98 80. The test of i + 1
        // keeps the look ahead inside the text, and ++i uses up the second unit.
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < length && wide[i + 1] >= 0xDC00 &&
            wide[i + 1] < 0xE000)
        {
            code = 0x10000 + ((code - 0xD800) << 10) + (wide[++i] - 0xDC00);
        }
        else if (code >= 0xD800 && code < 0xE000)
        {
            // Half a pair on its own has no valid UTF-8 form, so the replacement character takes
            // its place and the text goes on with the next unit.
            code = 0xFFFD;
        }
        if (code < 0x80)
        {
            text += static_cast<char>(code);
        }
        else if (code < 0x800)
        {
            // Two bytes hold 11 bits: E9 becomes C3 A9.
            text += static_cast<char>(0xC0 | code >> 6);
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
        else if (code < 0x10000)
        {
            // Three bytes hold 16 bits: 20AC becomes E2 82 AC.
            text += static_cast<char>(0xE0 | code >> 12);
            text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
        else
        {
            text += static_cast<char>(0xF0 | code >> 18);
            text += static_cast<char>(0x80 | (code >> 12 & 0x3F));
            text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
}

// Objects and roots are appended and nothing old is cleared, so the list has to be empty at the
// call. The order of the reads is the layout of the table, with the fields common to all kinds
// first and those of the kind after them.
void tDisplayList::fBuild(const std::uint8_t* bytes, std::size_t size, const tMovieLayout& layout)
{
    mStageWidth = layout.mStageWidth;
    mStageHeight = layout.mStageHeight;
    tMovieCursor cursor(bytes, size);
    cursor.fSeek(layout.mObjects);
    const std::uint32_t count = fReadU32(cursor);
    mObjects.reserve(count);
    for (std::uint32_t i = 0; i < count && !cursor.fFailed(); ++i)
    {
        tObject& o = mObjects.emplace_back();
        // The index of an object is its place in the table; parents, children, focus and the calls
        // from outside refer to it by that number.
        o.mName = fReadText(cursor);
        o.mParent = fReadU32(cursor);
        o.mKind = static_cast<eDisplayKind>(fReadU8(cursor));
        o.mX = fReadF32(cursor);
        o.mY = fReadF32(cursor);
        o.mScaleX = fReadF32(cursor);
        o.mScaleY = fReadF32(cursor);
        o.mRotation = fReadF32(cursor);
        o.mAlpha = fReadF32(cursor);
        o.mVisible = fReadU8(cursor) != 0;
        for (float& value : o.mMultiply)
        {
            value = fReadF32(cursor);
        }
        for (float& value : o.mAdd)
        {
            value = fReadF32(cursor);
        }
        // The range of the parent clip's frames in which the object is shown; fShownIn takes a
        // first frame of 0 as no range at all.
        o.mFirstFrame = fReadU32(cursor);
        o.mLastFrame = fReadU32(cursor);
        switch (o.mKind)
        {
            case eDisplayKind::cRectangle:
                o.mWidth = fReadF32(cursor);
                o.mHeight = fReadF32(cursor);
                o.mFill = fReadU32(cursor);
                o.mOutline = fReadU32(cursor);
                o.mOutlineWidth = fReadF32(cursor);
                o.mRadius = fReadF32(cursor);
                break;
            case eDisplayKind::cLine:
                // For a line, width and height are the offset of its end from its start, and
                // mOutlineWidth is its thickness.
                o.mWidth = fReadF32(cursor);
                o.mHeight = fReadF32(cursor);
                o.mFill = fReadU32(cursor);
                o.mOutlineWidth = fReadF32(cursor);
                break;
            case eDisplayKind::cBitmap:
                o.mResource = fReadText(cursor);
                o.mWidth = fReadF32(cursor);
                o.mHeight = fReadF32(cursor);
                break;
            case eDisplayKind::cText:
            {
                o.mResource = fReadText(cursor);
                o.mFontSize = fReadF32(cursor);
                o.mFill = fReadU32(cursor);
                o.mAlign = static_cast<eTextAlign>(fReadU8(cursor));
                const std::uint8_t flags = fReadU8(cursor);
                o.mWrap = (flags & 1) != 0;
                // Bits 1 to 3 hold the number of decimals plus one, so 0 stands for -1 and the
                // range ends at 6. Flags of 6 give (6 >> 1 & 7) - 1 = 2. Bit 0 is the wrapping and
                // bit 4 the translation.
                o.mDecimals = static_cast<std::int32_t>((flags >> 1) & 7) - 1;
                o.mTranslate = (flags & 16) != 0;
                o.mWidth = fReadF32(cursor);
                o.mHeight = fReadF32(cursor);
                const std::string_view text = fReadText(cursor);
                // Copied into a string of the object's own, since fSetProperty may replace it
                // later.
                o.mText.assign(text.data(), text.size());
                o.mVariable = fReadText(cursor);
                break;
            }
            case eDisplayKind::cButton:
                o.mWidth = fReadF32(cursor);
                o.mHeight = fReadF32(cursor);
                o.mFill = fReadU32(cursor);
                o.mOver = fReadU32(cursor);
                o.mDown = fReadU32(cursor);
                o.mKey = fReadU32(cursor);
                // Only the place of the action list is kept; a click gives this offset back to the
                // caller. The list still has to be passed over here to reach the next object.
                o.mActions = cursor.fOffset();
                fSkipActionList(cursor);
                break;
            case eDisplayKind::cClip:
            {
                // At least one frame, so that the clamp in fGoto has a range whose lower end is
                // not above its upper end.
                o.mFrameCount = std::max(fReadU32(cursor), 1u);
                const std::uint8_t flags = fReadU8(cursor);
                o.mLoop = (flags & 1u) != 0;
                o.mCut = (flags & 2u) != 0;
                o.mWidth = fReadF32(cursor);
                o.mHeight = fReadF32(cursor);
                break;
            }
        }
    }
    // The check refused parents out of range and cycles; children keep the objects' order.
    for (std::uint32_t i = 0; i < mObjects.size(); ++i)
    {
        // Children are linked in a second pass, when all the objects exist, so it does not matter
        // whether a parent stands before or after its child in the table.
        const std::uint32_t parent = mObjects[i].mParent;
        if (parent == cNone)
        {
            mRoots.push_back(i);
        }
        else if (parent < mObjects.size())
        {
            mObjects[parent].mChildren.push_back(i);
        }
    }
}

// Takes one name per level: "menu.ok" looks for "menu" among the roots, then for "ok" among its
// children. Names must match exactly, and the first of several equal names wins. An empty path
// finds nothing and gives cNone.
std::uint32_t tDisplayList::fFind(std::string_view path) const noexcept
{
    std::uint32_t found = cNone;
    const tFlashVector<std::uint32_t>* level = &mRoots;
    while (!path.empty())
    {
        const std::size_t dot = path.find('.');
        const std::string_view name = path.substr(0, dot);
        // Without a dot the name just taken was the last one, and the emptied path ends the loop.
        path = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
        const auto at = std::find_if(level->begin(), level->end(),
                                     [&](std::uint32_t index) { return mObjects[index].mName == name; });
        if (at == level->end())
        {
            return cNone;
        }
        found = *at;
        level = &mObjects[found].mChildren;
    }
    return found;
}

// Tells the object's own flag only; a hidden parent or a frame outside the object's range does not
// count here, as it does in fShownWithParents.
bool tDisplayList::fVisible(std::uint32_t object) const noexcept
{
    return object < mObjects.size() && mObjects[object].mVisible;
}

void tDisplayList::fSetVisible(std::uint32_t object, bool visible) noexcept
{
    if (object < mObjects.size())
    {
        mObjects[object].mVisible = visible;
    }
}

void tDisplayList::fGoto(std::uint32_t object, double frame) noexcept
{
    // An infinite or undefined frame is refused before the cast below, since converting such a
    // value to an integer is undefined.
    if (object >= mObjects.size() || mObjects[object].mKind != eDisplayKind::cClip || !std::isfinite(frame))
    {
        return;
    }
    tObject& clip = mObjects[object];
    // Clamped first, then cut to a whole number: in a clip of 10 frames, 0 gives 1, 2.9 gives 2
    // and 99 gives 10. Whether the clip is playing is left as it was.
    clip.mFrame = static_cast<std::uint32_t>(std::clamp(frame, 1.0, static_cast<double>(clip.mFrameCount)));
}

void tDisplayList::fSetPlaying(std::uint32_t object, bool playing) noexcept
{
    if (object < mObjects.size())
    {
        mObjects[object].mPlaying = playing;
    }
}

std::uint32_t tDisplayList::fClipFrame(std::uint32_t object) const noexcept
{
    // An index out of range gives 0, a frame that fGoto never sets.
    return object < mObjects.size() ? mObjects[object].mFrame : 0;
}

// Place and scale are relative to the parent, and alpha is the object's own, but shown takes the
// parents into account. The text is the stored one, even where fDraw shows a variable or a
// translation in its place. For an index out of range the outputs stay untouched.
bool tDisplayList::fState(std::uint32_t object, float& x, float& y, float& scaleX, float& scaleY,
                          float& alpha, bool& shown, std::string& text) const
{
    if (object >= mObjects.size())
    {
        return false;
    }
    const tObject& o = mObjects[object];
    x = o.mX;
    y = o.mY;
    scaleX = o.mScaleX;
    scaleY = o.mScaleY;
    alpha = o.mAlpha;
    shown = fShownWithParents(object);
    text.assign(o.mText.data(), o.mText.size());
    return true;
}

// True when the value was taken. A value of the wrong type, or a number that is not finite, leaves
// the property as it was and gives false.
bool tDisplayList::fSetProperty(std::uint32_t object, eProperty property, const tArgument& value)
{
    if (object >= mObjects.size())
    {
        return false;
    }
    tObject& o = mObjects[object];
    // Finiteness is tested before the clamp because std::clamp would let an undefined number
    // through, and it would then spread into the matrices of the object and its children.
    const bool number = value.mType == cTypeNumber && std::isfinite(value.mNumber);
    const float at = number ? static_cast<float>(std::clamp(value.mNumber, -1.0e6, 1.0e6)) : 0.0f;
    switch (property)
    {
        case eProperty::cX:
            o.mX = number ? at : o.mX;
            return number;
        case eProperty::cY:
            o.mY = number ? at : o.mY;
            return number;
        case eProperty::cScaleX:
            o.mScaleX = number ? at : o.mScaleX;
            return number;
        case eProperty::cScaleY:
            o.mScaleY = number ? at : o.mScaleY;
            return number;
        case eProperty::cRotation:
            o.mRotation = number ? at : o.mRotation;
            return number;
        case eProperty::cAlpha:
            // Alpha has a tighter range than the other numbers: 1.5 is stored as 1 and -0.2 as 0.
            o.mAlpha = number ? std::clamp(at, 0.0f, 1.0f) : o.mAlpha;
            return number;
        case eProperty::cVisible:
            // A boolean is read from the same number field as a number, so any number but zero
            // shows the object.
            if (value.mType != cTypeBoolean && value.mType != cTypeNumber)
            {
                return false;
            }
            o.mVisible = value.mNumber != 0.0;
            return true;
        case eProperty::cText:
            if (o.mKind != eDisplayKind::cText ||
                (value.mType != cTypeStringUtf8 && value.mType != cTypeStringUtf16))
            {
                return false;
            }
            if (value.mType == cTypeStringUtf16)
            {
                o.mText.clear();
                fAppendUtf8(static_cast<const char16_t*>(value.mPointer), value.mLength, o.mText);
                return true;
            }
            o.mText.assign(static_cast<const char*>(value.mPointer), value.mLength);
            return true;
        // A texture cannot be set here, because the old one must be given back first; fSetTexture
        // does that.
        case eProperty::cTexture:
        case eProperty::cNone:
            break;
    }
    return false;
}

// Gives a bitmap another texture by name. The texture itself is not fetched here: the next fDraw
// that reaches the object asks the host for it.
bool tDisplayList::fSetTexture(std::uint32_t object, const tArgument& value, void (*release)(void*, void*))
{
    if (object >= mObjects.size() || mObjects[object].mKind != eDisplayKind::cBitmap ||
        (value.mType != cTypeStringUtf8 && value.mType != cTypeStringUtf16))
    {
        return false;
    }
    tObject& o = mObjects[object];
    // The new name is complete before the old texture is released, so a refused value or an early
    // return leaves the bitmap unchanged.
    tFlashString name;
    if (value.mType == cTypeStringUtf16)
    {
        fAppendUtf8(static_cast<const char16_t*>(value.mPointer), value.mLength, name);
    }
    else
    {
        name.assign(static_cast<const char*>(value.mPointer), value.mLength);
    }
    if (o.mTexture != nullptr && release != nullptr)
    {
        // The host's release data goes back together with the texture it came with in fDraw.
        release(o.mReleaseData, o.mTexture);
    }
    // Cleared so that the old texture is neither drawn nor released a second time.
    o.mTexture = nullptr;
    o.mReleaseData = nullptr;
    o.mTextureName = std::move(name);
    o.mResource = std::string_view(o.mTextureName.data(), o.mTextureName.size());
    // An empty name shows nothing: no texture is asked for it.
    o.mTextureAsked = o.mResource.empty();
    return true;
}

// Moves the playing clips on by one frame. With three frames, a clip on frame 3 goes back to 1
// when it loops and otherwise stays on 3, still marked as playing.
void tDisplayList::fTick() noexcept
{
    for (tObject& o : mObjects)
    {
        if (o.mKind == eDisplayKind::cClip && o.mPlaying && o.mFrameCount > 1)
        {
            o.mFrame = o.mFrame < o.mFrameCount ? o.mFrame + 1 : (o.mLoop ? 1 : o.mFrame);
        }
    }
}

// Judges one level only: the object's own flag and its frame range in the parent. That is enough
// for fDraw and fHit, which come down from the roots and stop at the first hidden object.
bool tDisplayList::fShownIn(const tObject& object) const noexcept
{
    if (!object.mVisible)
    {
        return false;
    }
    // Frame ranges have a meaning only under a clip; a root, or a child of another kind of object,
    // is shown whenever its flag is set.
    if (object.mFirstFrame == 0 || object.mParent == cNone ||
        mObjects[object.mParent].mKind != eDisplayKind::cClip)
    {
        return true;
    }
    const std::uint32_t frame = mObjects[object.mParent].mFrame;
    // Both ends belong to the range: an object with frames 2 to 4 is shown on 2, 3 and 4.
    return frame >= object.mFirstFrame && frame <= object.mLastFrame;
}

// For callers that start from an index and not from a root: the object and each parent above it
// must be shown.
bool tDisplayList::fShownWithParents(std::uint32_t object) const noexcept
{
    // The check bounds the depth, so the walk ends.
    for (std::uint32_t at = object; at != cNone; at = mObjects[at].mParent)
    {
        if (!fShownIn(mObjects[at]))
        {
            return false;
        }
    }
    return true;
}

// Scales first, then turns, then moves; the rotation is in degrees. At 90 degrees and scale 1 the
// point (10, 0) lands on (0, 10), to which mX and mY are added.
tDisplayList::tMatrix tDisplayList::fLocal(const tObject& object) noexcept
{
    const float angle = object.mRotation * cPi / 180.0f;
    const float cosine = std::cos(angle);
    const float sine = std::sin(angle);
    tMatrix m;
    m.mA = cosine * object.mScaleX;
    m.mB = sine * object.mScaleX;
    m.mC = -sine * object.mScaleY;
    m.mD = cosine * object.mScaleY;
    m.mTx = object.mX;
    m.mTy = object.mY;
    return m;
}

// The product applies c first and p after it, so the parent has to be the first argument. With a
// parent that doubles and moves by 10, a child placed at x = 5 ends up at 2 * 5 + 10 = 20.
tDisplayList::tMatrix tDisplayList::fTimes(const tMatrix& p, const tMatrix& c) noexcept
{
    tMatrix m;
    m.mA = p.mA * c.mA + p.mC * c.mB;
    m.mB = p.mB * c.mA + p.mD * c.mB;
    m.mC = p.mA * c.mC + p.mC * c.mD;
    m.mD = p.mB * c.mC + p.mD * c.mD;
    m.mTx = p.mA * c.mTx + p.mC * c.mTy + p.mTx;
    m.mTy = p.mB * c.mTx + p.mD * c.mTy + p.mTy;
    return m;
}

// Fits the whole stage into the display without distorting it and centres what is left over. A
// stage of 1280 by 720 on a display of 1024 by 768 gets the scale 0.8 and is 576 high, so mTy is
// (768 - 576) / 2 = 96.
tDisplayList::tMatrix tDisplayList::fFit(std::int32_t width, std::int32_t height) const noexcept
{
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const float scale = std::min(w / mStageWidth, h / mStageHeight);
    tMatrix m;
    m.mA = scale;
    m.mD = scale;
    m.mTx = (w - mStageWidth * scale) * 0.5f;
    m.mTy = (h - mStageHeight * scale) * 0.5f;
    return m;
}

// Draws an object before its children and siblings in table order, so later ones cover earlier
// ones. Returns the number of triangle batches sent to the kit, or 0 when there are no objects or
// the kit cannot begin; fEndDrawing is called only after a successful beginning.
std::uint32_t tDisplayList::fDraw(tRendererKit& kit, std::int32_t width, std::int32_t height, tHost& host)
{
    if (mObjects.empty() || !kit.fBeginDrawing(width, height))
    {
        return 0;
    }
    std::uint32_t batches = 0;
    // One buffer serves the whole walk. An object's triangles must be drawn before the walk enters
    // its children, whose own batches empty it again.
    tFlashVector<tRendererKit::tVertex> vertices;
    const float whole[4] = {0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)};

    // Depth is bounded by the check (cMaxDisplayDepth), so the walk may recurse.
    const auto walk = [&](const auto& self, std::uint32_t index, const tMatrix& parentMatrix,
                          const tColour& parentColour, const float(&cut)[4], bool cutting) -> void
    {
        tObject& o = mObjects[index];
        if (!fShownIn(o))
        {
            // Leaving here hides everything below the object too.
            return;
        }
        const tMatrix m = fTimes(parentMatrix, fLocal(o));
        tColour colour;
        for (int i = 0; i < 4; ++i)
        {
            // The object's alpha scales only channel 3, both its factor and its addition, so an
            // added alpha fades along with the object.
            const float multiply = i == 3 ? o.mMultiply[i] * o.mAlpha : o.mMultiply[i];
            const float add = i == 3 ? o.mAdd[i] * o.mAlpha : o.mAdd[i];
            colour.mMultiply[i] = multiply * parentColour.mMultiply[i];
            // The parent's transform applies to the child's result, hence also to the child's
            // addition: 0.2 added by the child under a parent with factor 0.5 and addition 0.1
            // makes 0.2 * 0.5 + 0.1 = 0.2.
            colour.mAdd[i] = add * parentColour.mMultiply[i] + parentColour.mAdd[i];
        }
        const auto place = [&m](float x, float y, float(&out)[2])
        {
            out[0] = m.mA * x + m.mC * y + m.mTx;
            out[1] = m.mB * x + m.mD * y + m.mTy;
        };
        tBatch batch(vertices);
        // Stays null for plain shapes; only bitmaps and text set it.
        void* texture = nullptr;
        const auto box = [&](std::uint32_t rgba)
        {
            float c[4];
            fColourOf(rgba, colour, c);
            float a[2], b[2], cc[2], d[2];
            place(0.0f, 0.0f, a);
            place(o.mWidth, 0.0f, b);
            place(o.mWidth, o.mHeight, cc);
            place(0.0f, o.mHeight, d);
            batch.fQuad(a, b, cc, d, c);
        };
        switch (o.mKind)
        {
            case eDisplayKind::cRectangle:
            {
                // The outline of a box, or of its rounded form, in the box's own space.
                float outline[(cCornerSegments + 1) * 4][2];
                std::uint32_t corners = 0;
                // The radius is held to half of the shorter side, so that two corners cannot
                // overlap: a radius of 30 on a box 100 by 40 becomes 20.
                const float r = std::min({o.mRadius, o.mWidth * 0.5f, o.mHeight * 0.5f});
                if (r <= 0.0f)
                {
                    const float square[4][2] = {
                        {0.0f, 0.0f}, {o.mWidth, 0.0f}, {o.mWidth, o.mHeight}, {0.0f, o.mHeight}};
                    for (const auto& corner : square)
                    {
                        outline[corners][0] = corner[0];
                        outline[corners++][1] = corner[1];
                    }
                }
                else
                {
                    // The centres are in the order top right, bottom right, bottom left, top left,
                    // which matches the angles below.
                    const float centres[4][2] = {
                        {o.mWidth - r, r}, {o.mWidth - r, o.mHeight - r}, {r, o.mHeight - r}, {r, r}};
                    for (std::uint32_t q = 0; q < 4; ++q)
                    {
                        for (std::uint32_t s = 0; s <= cCornerSegments; ++s)
                        {
                            // Each corner covers a quarter turn from where the last one ended: q =
                            // 0 runs from -90 to 0 degrees and q = 1 from 0 to 90. Both ends are
                            // included, so a corner has 7 points and the outline 28, which is the
                            // size of the array.
                            const float angle =
                                (static_cast<float>(q) - 1.0f + static_cast<float>(s) / cCornerSegments) *
                                cPi * 0.5f;
                            outline[corners][0] = centres[q][0] + r * std::cos(angle);
                            outline[corners++][1] = centres[q][1] + r * std::sin(angle);
                        }
                    }
                }
                float fill[4];
                fColourOf(o.mFill, colour, fill);
                float centre[2];
                place(o.mWidth * 0.5f, o.mHeight * 0.5f, centre);
                // The outline is convex, so a fan of triangles around the centre fills it. The
                // remainder in i + 1 joins the last point to the first, and a fill without alpha
                // produces no triangles.
                for (std::uint32_t i = 0; i < corners && fill[3] > 0.0f; ++i)
                {
                    float a[2], b[2];
                    place(outline[i][0], outline[i][1], a);
                    place(outline[(i + 1) % corners][0], outline[(i + 1) % corners][1], b);
                    batch.fTriangle(centre, a, b, fill);
                }
                float line[4];
                fColourOf(o.mOutline, colour, line);
                // The line lies half inside and half outside the edge. An edge from (0, 0) to (10,
                // 0) with width 2 gives a strip from y = -1 to y = 1.
                const float half = o.mOutlineWidth * 0.5f;
                for (std::uint32_t i = 0; i < corners && half > 0.0f && line[3] > 0.0f; ++i)
                {
                    const float* p = outline[i];
                    const float* q = outline[(i + 1) % corners];
                    const float dx = q[0] - p[0];
                    const float dy = q[1] - p[1];
                    const float length = std::sqrt(dx * dx + dy * dy);
                    // Points may coincide, as in a box with no width; such an edge has no
                    // direction and would divide by zero.
                    if (length <= 0.0f)
                    {
                        continue;
                    }
                    const float nx = -dy / length * half;
                    const float ny = dx / length * half;
                    float a[2], b[2], c[2], d[2];
                    // The strip is built in the object's own space and placed afterwards, so its
                    // width scales and turns with the object.
                    place(p[0] - nx, p[1] - ny, a);
                    place(q[0] - nx, q[1] - ny, b);
                    place(q[0] + nx, q[1] + ny, c);
                    place(p[0] + nx, p[1] + ny, d);
                    batch.fQuad(a, b, c, d, line);
                }
                break;
            }
            case eDisplayKind::cLine:
            {
                const float length = std::sqrt(o.mWidth * o.mWidth + o.mHeight * o.mHeight);
                // Also keeps the division below from meeting a zero length.
                if (length > 0.0f && o.mOutlineWidth > 0.0f)
                {
                    const float nx = -o.mHeight / length * o.mOutlineWidth * 0.5f;
                    const float ny = o.mWidth / length * o.mOutlineWidth * 0.5f;
                    float c[4];
                    fColourOf(o.mFill, colour, c);
                    float a[2], b[2], cc[2], d[2];
                    place(-nx, -ny, a);
                    place(o.mWidth - nx, o.mHeight - ny, b);
                    place(o.mWidth + nx, o.mHeight + ny, cc);
                    place(nx, ny, d);
                    batch.fQuad(a, b, cc, d, c);
                }
                break;
            }
            case eDisplayKind::cBitmap:
            {
                if (!o.mTextureAsked)
                {
                    // Marked before the host answers, so a texture that cannot be had is asked for
                    // once and not on each frame; fSetTexture sets the mark anew.
                    o.mTextureAsked = true;
                    std::int32_t w = 0;
                    std::int32_t h = 0;
                    o.mTexture = host.fTexture(o.mResource, w, h, o.mReleaseData);
                }
                if (o.mTexture != nullptr)
                {
                    // White lets the texture through with nothing but the object's colour
                    // transform applied.
                    box(0xFFFFFFFFu);
                    // One pair for each vertex of the two triangles that box has just made, in the
                    // order of fQuad. The buffer holds exactly those six.
                    const float uv[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
                    for (std::size_t i = 0; i < vertices.size(); ++i)
                    {
                        vertices[i].mU = uv[i][0];
                        vertices[i].mV = uv[i][1];
                    }
                    texture = o.mTexture;
                }
                break;
            }
            case eDisplayKind::cButton:
                // The look is 2 while pressed, 1 while lit by the pointer or the focus, and 0
                // otherwise.
                box(o.mLook == 2 ? o.mDown : (o.mLook == 1 ? o.mOver : o.mFill));
                break;
            case eDisplayKind::cText:
            {
                tFontStore* const fonts = host.fFonts();
                // The square root of the area factor gives one scale for any matrix: a scale of 4
                // across and 1 down counts as 2. Zero means that the box has collapsed, and the
                // division by scale below would fail.
                const float scale = std::sqrt(std::abs(m.mA * m.mD - m.mB * m.mC));
                if (fonts == nullptr || scale <= 0.0f || o.mFontSize <= 0.0f)
                {
                    break;
                }
                tFlashString bound;
                // A bound variable comes first, then a translation that is not empty, then the
                // object's own text. The translation is looked up by the stored text, so that text
                // serves as its key.
                const bool fromVariable =
                    !o.mVariable.empty() && host.fVariableText(o.mVariable, o.mDecimals, bound);
                const bool translated = !fromVariable && o.mTranslate && !o.mText.empty() &&
                                        host.fTranslation(std::string_view(o.mText), bound) && !bound.empty();
                const std::string_view text =
                    fromVariable || translated ? std::string_view(bound) : std::string_view(o.mText);
                float c[4];
                fColourOf(o.mFill, colour, c);
                tFontStore::tLayout layout;
                // Laid out at the size on the display and not at the stage's: font size 20 at
                // scale 1.5 is set at 30 pixels. The vertices are divided by the same scale below,
                // so that the matrix does not enlarge them twice.
                layout.mWidth = o.mWidth * scale;
                layout.mHeight = o.mHeight * scale;
                layout.mSize = o.mFontSize * scale;
                layout.mAlign = o.mAlign;
                layout.mWrap = o.mWrap;
                if (text.empty() || !fonts->fLayOut(kit, o.mResource, text, layout, c, vertices))
                {
                    break;
                }
                // Glyphs are laid out in display pixels from the box's corner: back to the
                // object's space, then placed like any shape. An upright box starts on a whole
                // pixel, so that glyphs stay as FreeType drew them.
                const bool upright = m.mB == 0.0f && m.mC == 0.0f;
                const float originX = upright ? std::round(m.mTx) : m.mTx;
                const float originY = upright ? std::round(m.mTy) : m.mTy;
                for (tRendererKit::tVertex& vertex : vertices)
                {
                    const float x = vertex.mX / scale;
                    const float y = vertex.mY / scale;
                    const float placedX = m.mA * x + m.mC * y + originX;
                    const float placedY = m.mB * x + m.mD * y + originY;
                    vertex.mX = placedX;
                    vertex.mY = placedY;
                }
                texture = kit.fAtlas();
                break;
            }
            case eDisplayKind::cClip:
                break;
        }
        // Clips, missing textures and invisible shapes leave the buffer empty; they cost no draw
        // call and are not counted.
        if (!vertices.empty())
        {
            kit.fDrawTriangles(vertices.data(), static_cast<std::uint32_t>(vertices.size()), texture);
            ++batches;
        }
        float childCut[4] = {cut[0], cut[1], cut[2], cut[3]};
        bool childCutting = cutting;
        if (o.mKind == eDisplayKind::cClip && o.mCut)
        {
            // The clip's box as the display sees it (its bounds when turned), within the cut
            // already in force.
            float corners[4][2];
            place(0.0f, 0.0f, corners[0]);
            place(o.mWidth, 0.0f, corners[1]);
            place(o.mWidth, o.mHeight, corners[2]);
            place(0.0f, o.mHeight, corners[3]);
            // Begins with the first corner and widens over all four, so a turned clip is cut to
            // the upright box around it.
            float bounds[4] = {corners[0][0], corners[0][1], corners[0][0], corners[0][1]};
            for (const auto& corner : corners)
            {
                bounds[0] = std::min(bounds[0], corner[0]);
                bounds[1] = std::min(bounds[1], corner[1]);
                bounds[2] = std::max(bounds[2], corner[0]);
                bounds[3] = std::max(bounds[3], corner[1]);
            }
            childCut[0] = std::max(childCut[0], bounds[0]);
            childCut[1] = std::max(childCut[1], bounds[1]);
            // The right and bottom ends are never less than the left and top. For a cut that ends
            // at 100 and a clip from 150 to 200, the left end is 150 and the right max(150,
            // min(100, 200)) = 150: an empty box, not a reversed one.
            childCut[2] = std::max(childCut[0], std::min(childCut[2], bounds[2]));
            childCut[3] = std::max(childCut[1], std::min(childCut[3], bounds[3]));
            childCutting = true;
            kit.fSetCut(true, childCut);
        }
        for (const std::uint32_t child : o.mChildren)
        {
            self(self, child, m, colour, childCut, childCutting);
        }
        // The kit keeps its cut between calls, so the one in force before this clip is put back
        // for the siblings that follow. The test of mCut is needed for a cutting clip inside
        // another, where both flags are already true.
        if (childCutting != cutting || o.mCut)
        {
            kit.fSetCut(cutting, cut);
        }
    };
    // The roots start from the fit to the display, an unchanged colour and no cut.
    const tMatrix fit = fFit(width, height);
    for (const std::uint32_t root : mRoots)
    {
        walk(walk, root, fit, tColour(), whole, false);
    }
    kit.fEndDrawing();
    return batches;
}

// The point and the size are in display pixels. The result is the index of a button or cNone;
// other kinds of object are passed through and do not hide a button beneath them.
std::uint32_t tDisplayList::fHit(float x, float y, std::int32_t width, std::int32_t height) const noexcept
{
    std::uint32_t hit = cNone;
    // The last button drawn under the point is the top one.
    const auto walk = [&](const auto& self, std::uint32_t index, const tMatrix& parentMatrix) -> void
    {
        const tObject& o = mObjects[index];
        if (!fShownIn(o))
        {
            return;
        }
        const tMatrix m = fTimes(parentMatrix, fLocal(o));
        if (o.mKind == eDisplayKind::cButton)
        {
            const float det = m.mA * m.mD - m.mB * m.mC;
            // A matrix that flattens the button has no inverse, and such a button covers no area
            // to be hit.
            if (std::abs(det) > 1e-12f)
            {
                const float dx = x - m.mTx;
                const float dy = y - m.mTy;
                // The matrix is inverted to bring the point into the button's own space, where the
                // test is a plain box even for a turned button. With scale 2 and an offset of 10,
                // the display point 30 becomes (30 - 10) / 2 = 10.
                const float u = (m.mD * dx - m.mC * dy) / det;
                const float v = (-m.mB * dx + m.mA * dy) / det;
                // The left and top edges belong to the button, the right and bottom ones do not,
                // so two buttons side by side do not share a point.
                if (u >= 0.0f && v >= 0.0f && u < o.mWidth && v < o.mHeight)
                {
                    // The walk goes on after a hit, so a button reached later replaces this one.
                    hit = index;
                }
            }
        }
        for (const std::uint32_t child : o.mChildren)
        {
            self(self, child, m);
        }
    };
    const tMatrix fit = fFit(width, height);
    for (const std::uint32_t root : mRoots)
    {
        walk(walk, root, fit);
    }
    return hit;
}

void tDisplayList::fPointerMove(float x, float y, std::int32_t width, std::int32_t height) noexcept
{
    // Kept for fPointerRehit, which repeats the test when objects may have moved under a resting
    // pointer.
    mPointerX = x;
    mPointerY = y;
    mPointerWidth = width;
    mPointerHeight = height;
    // fFit needs a real size; without one the pointer is over nothing.
    mHot = width > 0 && height > 0 ? fHit(x, y, width, height) : cNone;
    if (mHot != cNone)
    {
        // The focus follows the pointer onto a button, and mFocusGiven is cleared so that the
        // light goes out again when the pointer leaves.
        mFocused = mHot;
        mFocusGiven = false;
    }
    // A focus the keys or the movie gave stays lit while the pointer is over no button.
    for (std::uint32_t i = 0; i < mObjects.size(); ++i)
    {
        if (i == mHot)
        {
            // A button that was pressed looks pressed only while the pointer is on it: dragging
            // off removes the look and coming back restores it.
            mObjects[i].mLook = mPressed == mHot ? 2 : 1;
        }
        else if (!mFocusGiven || i != mFocused)
        {
            mObjects[i].mLook = 0;
        }
    }
}

void tDisplayList::fPointerRehit() noexcept
{
    // Does nothing without a usable size from an earlier move, and leaves a press in progress
    // alone, so that a change in the movie cannot move mHot away between press and release.
    if (mPointerWidth > 0 && mPointerHeight > 0 && mPressed == cNone)
    {
        fPointerMove(mPointerX, mPointerY, mPointerWidth, mPointerHeight);
    }
}

std::size_t tDisplayList::fPointerButton(bool down) noexcept
{
    if (down)
    {
        // Pressing beside the buttons stores cNone, so that a later release over a button is not
        // taken for a click.
        mPressed = mHot;
        if (mHot != cNone)
        {
            mObjects[mHot].mLook = 2;
        }
        return 0;
    }
    // A click needs press and release on the same button. mPressed is cleared below in either
    // case, hence the copy in pressed.
    const bool click = mPressed != cNone && mPressed == mHot;
    const std::uint32_t pressed = mPressed;
    mPressed = cNone;
    if (mHot != cNone)
    {
        mObjects[mHot].mLook = 1;
    }
    return click ? mObjects[pressed].mActions : 0;
}

// The first in table order that is shown together with its parents. A key of 0 accepts any button;
// otherwise the button's own key must be equal.
std::uint32_t tDisplayList::fFirstShownButton(std::uint32_t key) const noexcept
{
    for (std::uint32_t i = 0; i < mObjects.size(); ++i)
    {
        if (mObjects[i].mKind == eDisplayKind::cButton && (key == 0 || mObjects[i].mKey == key) &&
            fShownWithParents(i))
        {
            return i;
        }
    }
    return cNone;
}

// Shared by the focus and by the keys of single buttons. The caller passes the variable that
// remembers its press, mPressed or mKeyPressed, so the two kinds of press do not disturb each
// other. The index must be valid, since it is not checked here; lit chooses the look after the
// release.
std::size_t tDisplayList::fKeyPress(std::uint32_t button, bool down, std::uint32_t& pressed, bool lit) noexcept
{
    if (down)
    {
        pressed = button;
        mObjects[button].mLook = 2;
        return 0;
    }
    // Only a release of the button that this same variable remembers counts, so a release without
    // its press gives 0.
    const bool click = pressed == button;
    pressed = cNone;
    mObjects[button].mLook = lit ? 1 : 0;
    return click ? mObjects[button].mActions : 0;
}

std::size_t tDisplayList::fPressFocused(bool down) noexcept
{
    // The focused button may have been hidden since it was chosen; the first one shown then takes
    // over.
    if (mFocused == cNone || !fShownWithParents(mFocused))
    {
        mFocused = fFirstShownButton(0);
    }
    return mFocused != cNone ? fKeyPress(mFocused, down, mPressed, mFocused == mHot) : 0;
}

void tDisplayList::fMoveFocus(int step) noexcept
{
    // Gathered anew at each call because visibility and clip frames change. Buttons are stepped
    // through in table order, not by their place on the display.
    std::vector<std::uint32_t> buttons;
    for (std::uint32_t i = 0; i < mObjects.size(); ++i)
    {
        if (mObjects[i].mKind == eDisplayKind::cButton && fShownWithParents(i))
        {
            buttons.push_back(i);
        }
    }
    if (buttons.empty())
    {
        return;
    }
    const auto at = std::find(buttons.begin(), buttons.end(), mFocused);
    // Without a focus among the shown buttons, either direction leads to the first one.
    std::size_t next = 0;
    if (at != buttons.end())
    {
        const std::size_t now = static_cast<std::size_t>(at - buttons.begin());
        // Only the sign of step counts, and the ends do not wrap: with three buttons, a step
        // forward from index 2 stays at 2 and a step back from 0 stays at 0.
        next = step < 0 ? (now == 0 ? 0 : now - 1) : std::min(now + 1, buttons.size() - 1);
    }
    // The old focus goes dark unless the pointer or a press still determines its look.
    if (mFocused < mObjects.size() && mFocused != mHot && mFocused != mPressed)
    {
        mObjects[mFocused].mLook = 0;
    }
    mFocused = buttons[next];
    // Tells fPointerMove to leave this button lit while the pointer is elsewhere.
    mFocusGiven = true;
    if (mFocused != mPressed)
    {
        mObjects[mFocused].mLook = 1;
    }
}

// Moves the focus to a given button as fMoveFocus does to a neighbour. Anything that is not a
// button on show is ignored, and the present focus stays.
void tDisplayList::fFocus(std::uint32_t object) noexcept
{
    if (object >= mObjects.size() || mObjects[object].mKind != eDisplayKind::cButton ||
        !fShownWithParents(object))
    {
        return;
    }
    if (mFocused < mObjects.size() && mFocused != mHot && mFocused != mPressed)
    {
        mObjects[mFocused].mLook = 0;
    }
    mFocused = object;
    mFocusGiven = true;
    if (mFocused != mPressed)
    {
        mObjects[mFocused].mLook = 1;
    }
}

std::size_t tDisplayList::fPressKey(std::uint32_t key, bool down) noexcept
{
    // Key 0 is ruled out first, because fFirstShownButton would take it as any button.
    const std::uint32_t button = key != 0 ? fFirstShownButton(key) : cNone;
    if (button == cNone)
    {
        // With no button for this key the remembered press is dropped, so a button that appears
        // later is not clicked by a release alone.
        mKeyPressed = cNone;
        return 0;
    }
    // After the release the button stays lit if the pointer or the focus is on it.
    return fKeyPress(button, down, mKeyPressed, button == mHot || button == mFocused);
}

std::uint8_t tDisplayList::fLook(std::uint32_t object) const noexcept
{
    return object < mObjects.size() ? mObjects[object].mLook : 0;
}
} // namespace Platform::Flash
