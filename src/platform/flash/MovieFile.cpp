/*
 * Turns a movie description into a flat run of bytes, and checks such bytes field by field before
 * they are used. Writing appends to one growing byte vector and refuses nothing, so the limits are
 * enforced on the reading side. Checking moves a single cursor through the header, variables,
 * functions, frame scripts and display objects in the order they were written, so a field changed
 * in the writer must change at the same place in the checker. The first failed check ends the walk
 * with a reason; success leaves the caller the start offset of each part. The path splitter and
 * the property lookup serve these checks and can be called on their own.
 */
#include "platform/flash/MovieFile.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Platform::Flash
{
namespace
{
constexpr char cMovieMagic[4] = {'F', 'U', 'I', 'M'};
constexpr std::uint32_t cMaxPathBytes = 1024;
// The byte limit of plain texts is shared: 65536 / 2 gives 32768 units of two bytes each.
constexpr std::uint32_t cMaxWideUnits = cMaxTextBytes / 2;
// An array costs the movie only its length field, however long it is, so fCheckMovie also counts
// the elements against the movie's size.
constexpr std::uint32_t cMaxArrayLength = 65536;
// Bounds both an argument used as a value and an argument used as a path index, so "[$63]" passes
// and "[$64]" does not.
constexpr std::uint32_t cMaxArgumentIndex = 63;
// The fewest bytes a display object takes: a name of one byte, its parent, kind, place, colour
// and frames, and the smallest shape (a bitmap's or a clip's).
constexpr std::uint32_t cMinObjectBytes = 5 + 4 + 1 + 24 + 1 + 32 + 8 + 13;

// Each method appends to the end of mBytes, so the order of the calls is the layout. No padding or
// field names are written; a reader finds a field only by having read everything before it.
class tMovieWriter
{
public:
    void fU8(std::uint8_t value) { mBytes.push_back(value); }
    void fU32(std::uint32_t value)
    {
        // The lowest byte goes out first whatever the machine's own byte order: 0x12345678 becomes
        // 78 56 34 12.
        for (int shift = 0; shift < 32; shift += 8)
        {
            mBytes.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    }
    void fF32(float value)
    {
        std::uint32_t bits = 0;
        // Copies the bit pattern instead of converting the value, so 1.0f travels as 0x3F800000
        // and tMovieCursor::fF32 gets back exactly the same float.
        std::memcpy(&bits, &value, sizeof(bits));
        fU32(bits);
    }
    void fF64(double value)
    {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        // The low half goes first, the order in which tMovieCursor::fF64 puts the two words
        // together again.
        fU32(static_cast<std::uint32_t>(bits));
        fU32(static_cast<std::uint32_t>(bits >> 32));
    }
    void fText(std::string_view text)
    {
        fU32(static_cast<std::uint32_t>(text.size()));
        mBytes.insert(mBytes.end(), text.begin(), text.end());
    }
    void fWide(std::u16string_view text)
    {
        // The count is in units, not bytes: a text of two units writes 2 and then four bytes, the
        // low byte of each unit first.
        fU32(static_cast<std::uint32_t>(text.size()));
        for (const char16_t unit : text)
        {
            fU8(static_cast<std::uint8_t>(unit));
            fU8(static_cast<std::uint8_t>(unit >> 8));
        }
    }
    void fValue(const tMovieValue& value)
    {
        // The kind byte comes first because fCheckValue picks how to read the rest from it.
        fU8(static_cast<std::uint8_t>(value.mKind));
        switch (value.mKind)
        {
            case eValueKind::cNumber:
                fF64(value.mNumber);
                break;
            case eValueKind::cBool:
                fU8(value.mBool ? 1 : 0);
                break;
            case eValueKind::cText:
            case eValueKind::cVariable:
                fText(value.mText);
                break;
            case eValueKind::cWide:
                fWide(value.mWide);
                break;
            case eValueKind::cArgument:
                fU32(value.mArgument);
                break;
            // The kind byte alone says everything, which makes this the one-byte value that the
            // minimum in fCheckActions's value count relies on.
            case eValueKind::cAllArguments:
                break;
        }
    }
    void fActions(const std::vector<tMovieAction>& actions)
    {
        fU32(static_cast<std::uint32_t>(actions.size()));
        for (const tMovieAction& action : actions)
        {
            fU8(static_cast<std::uint8_t>(action.mOp));
            fText(action.mTarget);
            fU32(static_cast<std::uint32_t>(action.mValues.size()));
            for (const tMovieValue& value : action.mValues)
            {
                fValue(value);
            }
        }
    }

    void fObject(const tDisplayObject& o)
    {
        fText(o.mName);
        fU32(o.mParent);
        fU8(static_cast<std::uint8_t>(o.mKind));
        // The checker reads these six into one array by position, so alpha has to stay last:
        // fCheckObject tests it as place[5].
        for (const float value : {o.mX, o.mY, o.mScaleX, o.mScaleY, o.mRotation, o.mAlpha})
        {
            fF32(value);
        }
        fU8(o.mVisible ? 1 : 0);
        for (const float value : o.mMultiply)
        {
            fF32(value);
        }
        for (const float value : o.mAdd)
        {
            fF32(value);
        }
        fU32(o.mFirstFrame);
        fU32(o.mLastFrame);
        switch (o.mKind)
        {
            case eDisplayKind::cRectangle:
                fF32(o.mWidth);
                fF32(o.mHeight);
                fU32(o.mFill);
                fU32(o.mOutline);
                fF32(o.mOutlineWidth);
                fF32(o.mRadius);
                break;
            case eDisplayKind::cLine:
                fF32(o.mWidth);
                fF32(o.mHeight);
                fU32(o.mFill);
                fF32(o.mOutlineWidth);
                break;
            case eDisplayKind::cBitmap:
                fText(o.mResource);
                fF32(o.mWidth);
                fF32(o.mHeight);
                break;
            case eDisplayKind::cText:
                fText(o.mResource);
                fF32(o.mFontSize);
                fU32(o.mFill);
                fU8(static_cast<std::uint8_t>(o.mAlign));
                // Packs three settings into one byte. The clamp keeps decimals + 1 between 0 and
                // 7, which fits bits 1 to 3 and cannot spill into the translate bit. With
                // wrapping, 2 decimals and translation the byte is 1 | (3 << 1) | 16 = 23; with
                // decimals at -1 those bits are 0.
                fU8(static_cast<std::uint8_t>((o.mWrap ? 1 : 0) |
                                              (std::clamp(o.mDecimals, -1, cMaxDecimals) + 1) << 1 |
                                              (o.mTranslate ? 16 : 0)));
                fF32(o.mWidth);
                fF32(o.mHeight);
                fText(o.mText);
                fText(o.mVariable);
                break;
            case eDisplayKind::cButton:
                fF32(o.mWidth);
                fF32(o.mHeight);
                fU32(o.mFill);
                fU32(o.mOver);
                fU32(o.mDown);
                fU32(o.mKey);
                fActions(o.mActions);
                break;
            case eDisplayKind::cClip:
                fU32(o.mFrameCount);
                fU8(static_cast<std::uint8_t>((o.mLoop ? 1 : 0) | (o.mCut ? 2 : 0)));
                fF32(o.mWidth);
                fF32(o.mHeight);
                break;
        }
    }

    std::vector<std::uint8_t> mBytes;
};

// Returns false in every case, so a check can end in "condition || fFail(...)" and yield its
// result in one expression. A null error pointer drops the reason and changes nothing else.
bool fFail(std::string* error, const char* reason)
{
    if (error != nullptr)
    {
        *error = reason;
    }
    return false;
}

// Accepts a path made of plain names and hands back how many there are, which fCheckMovie uses to
// count tree nodes. Any index, even a constant one, is refused: "a.b" gives 2 and "a.b[1]" fails.
// The count is written only on success.
bool fCheckVariablePath(std::string_view path, std::uint32_t& components)
{
    tPathComponents split;
    if (!fSplitPath(path, false, split))
    {
        return false;
    }
    for (std::uint32_t i = 0; i < split.mCount; ++i)
    {
        if (split.mItems[i].mHasIndex)
        {
            return false;
        }
    }
    components = split.mCount;
    return true;
}

// Reads one value and leaves the cursor just after it, so the next value or action can follow. An
// unknown kind has no known length, so nothing after it could be read; it falls out of the switch
// to the failure at the end.
bool fCheckValue(tMovieCursor& cursor, bool inSet, std::string* error)
{
    std::uint8_t kind = 0;
    if (!cursor.fU8(kind))
    {
        return fFail(error, "a value is cut short");
    }
    switch (static_cast<eValueKind>(kind))
    {
        case eValueKind::cNumber:
        {
            double number = 0.0;
            return cursor.fF64(number) || fFail(error, "a number is cut short");
        }
        case eValueKind::cBool:
        {
            std::uint8_t value = 0;
            return (cursor.fU8(value) && value <= 1) || fFail(error, "a boolean is not 0 or 1");
        }
        case eValueKind::cText:
        {
            std::string_view text;
            return cursor.fText(text, cMaxTextBytes) || fFail(error, "a text is too long or cut short");
        }
        case eValueKind::cWide:
        {
            const std::uint8_t* units = nullptr;
            std::uint32_t count = 0;
            return cursor.fWide(units, count, cMaxWideUnits) ||
                   fFail(error, "a wide text is too long or cut short");
        }
        case eValueKind::cArgument:
        {
            std::uint32_t index = 0;
            return (cursor.fU32(index) && index <= cMaxArgumentIndex) ||
                   fFail(error, "an argument index is out of range");
        }
        case eValueKind::cAllArguments:
            // Setting takes exactly one value, while this kind stands for however many arguments
            // the call had, so it is refused there.
            return !inSet || fFail(error, "a variable is set to every argument");
        case eValueKind::cVariable:
        {
            std::string_view path;
            std::uint32_t components = 0;
            return (cursor.fText(path, cMaxPathBytes) && fCheckVariablePath(path, components)) ||
                   fFail(error, "a variable read has a malformed path");
        }
    }
    return fFail(error, "a value of an unknown kind");
}

bool fCheckFloats(tMovieCursor& cursor, float* values, std::uint32_t count, float low, float high)
{
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // The finite test is needed beside the range: every comparison with NaN is false, so NaN
        // would pass both limits. The limits themselves are allowed values.
        if (!cursor.fF32(values[i]) || !std::isfinite(values[i]) || values[i] < low || values[i] > high)
        {
            return false;
        }
    }
    return true;
}

// Declared ahead of its body because a button in fCheckObject carries actions of its own.
bool fCheckActions(tMovieCursor& cursor, std::string* error);

// One display object; its parent's index is checked by the caller.
bool fCheckObject(tMovieCursor& cursor, std::uint32_t& parent, std::string* error)
{
    std::string_view name;
    std::uint8_t kind = 0;
    std::uint8_t visible = 0;
    float place[6] = {};
    float colour[8] = {};
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    // A dot, bracket or dollar sign has a meaning in a path, so a name holding one could not be
    // addressed by fSplitPath's rules.
    if (!cursor.fText(name, cMaxNameBytes) || name.empty() ||
        name.find_first_of(".[]$") != std::string_view::npos || !cursor.fU32(parent) || !cursor.fU8(kind))
    {
        return fFail(error, "a display object has a malformed name or is cut short");
    }
    // The first range is the wide one shared by all six place values; alpha is then narrowed to 0
    // to 1. The multiply colours, 0 to 3, may not be negative, while the add colours, 4 to 7, may
    // go down to -1. Frames 0 and 0 pass since first may equal last, and the upper bound is
    // cMaxFrames, not the parent clip's own frame count.
    if (!fCheckFloats(cursor, place, 6, -cMaxCoordinate, cMaxCoordinate) || !cursor.fU8(visible) ||
        visible > 1 || !fCheckFloats(cursor, colour, 8, -1.0f, 1.0f) || colour[0] < 0.0f ||
        colour[1] < 0.0f || colour[2] < 0.0f || colour[3] < 0.0f || place[5] < 0.0f || place[5] > 1.0f ||
        !cursor.fU32(first) || !cursor.fU32(last) || first > last || last > cMaxFrames)
    {
        return fFail(error, "a display object's place, colour or frames are out of range");
    }
    // Scratch space for the shape's fields: they are read to test them and to move the cursor on,
    // and are not kept. Later reads may therefore reuse a slot.
    float box[2] = {};
    std::uint32_t words[3] = {};
    float extra[2] = {};
    std::string_view text;
    std::uint8_t bytes[2] = {};
    // Stays false when the kind matches no case, so an unknown kind is refused by the same failure
    // as a malformed shape.
    bool ok = false;
    switch (static_cast<eDisplayKind>(kind))
    {
        case eDisplayKind::cRectangle:
            ok = fCheckFloats(cursor, box, 2, 0.0f, cMaxCoordinate) && cursor.fU32(words[0]) &&
                 cursor.fU32(words[1]) && fCheckFloats(cursor, extra, 2, 0.0f, cMaxCoordinate);
            break;
        case eDisplayKind::cLine:
            // A line's two numbers are its end point, so unlike a box they may be negative.
            ok = fCheckFloats(cursor, box, 2, -cMaxCoordinate, cMaxCoordinate) && cursor.fU32(words[0]) &&
                 fCheckFloats(cursor, extra, 1, 0.0f, cMaxCoordinate);
            break;
        case eDisplayKind::cBitmap:
            ok = cursor.fText(text, cMaxNameBytes) && !text.empty() &&
                 fCheckFloats(cursor, box, 2, 0.0f, cMaxCoordinate);
            break;
        case eDisplayKind::cText:
        {
            std::uint32_t components = 0;
            // The same view receives the font name, the content and then the variable path, so the
            // last test sees only the path. An empty path means no variable and skips the path
            // check. A flags byte of 32 or more would set a bit the layout does not use.
            ok = cursor.fText(text, cMaxNameBytes) && fCheckFloats(cursor, extra, 1, 0.0f, 4096.0f) &&
                 cursor.fU32(words[0]) && cursor.fU8(bytes[0]) && bytes[0] <= 2 && cursor.fU8(bytes[1]) &&
                 (bytes[1] & 14) >> 1 <= cMaxDecimals + 1 && bytes[1] < 32 &&
                 fCheckFloats(cursor, box, 2, 0.0f, cMaxCoordinate) && cursor.fText(text, cMaxTextBytes) &&
                 cursor.fText(text, cMaxPathBytes) && (text.empty() || fCheckVariablePath(text, components));
            break;
        }
        case eDisplayKind::cButton:
            // The three colours take any value. The key is then read over words[0], and the limit
            // of 255 applies to it alone.
            ok = fCheckFloats(cursor, box, 2, 0.0f, cMaxCoordinate) && cursor.fU32(words[0]) &&
                 cursor.fU32(words[1]) && cursor.fU32(words[2]) && cursor.fU32(words[0]) && words[0] <= 255;
            // Actions are read only once the fields before them are good, because otherwise the
            // cursor is not at their start. The failure returns directly to keep the more exact
            // reason fCheckActions has set.
            if (ok && !fCheckActions(cursor, error))
            {
                return false;
            }
            break;
        case eDisplayKind::cClip:
            ok = cursor.fU32(words[0]) && words[0] >= 1 && words[0] <= cMaxFrames && cursor.fU8(bytes[0]) &&
                 bytes[0] <= 3 && fCheckFloats(cursor, box, 2, 0.0f, cMaxCoordinate);
            break;
    }
    return ok || fFail(error, "a display object's kind or shape is malformed");
}

// The parents of the display objects make a tree no deeper than cMaxDisplayDepth: every chain
// of parents ends at the stage. Each object is walked once: a chain stops at an object whose
// depth is known already.
bool fCheckTree(const std::vector<std::uint32_t>& parents, std::string* error)
{
    // Neither marker can be mistaken for a finished depth: those run from 1 to cMaxDisplayDepth.
    constexpr std::uint32_t cUnknown = 0;
    constexpr std::uint32_t cWalking = 0xFFFFFFFFu;
    std::vector<std::uint32_t> depth(parents.size(), cUnknown);
    std::vector<std::uint32_t> chain;
    for (std::size_t start = 0; start < parents.size(); ++start)
    {
        chain.clear();
        std::uint32_t at = static_cast<std::uint32_t>(start);
        std::uint32_t base = 0;
        while (true)
        {
            // Meeting an object marked during this same walk means the chain has come back on
            // itself. With parents {1, 0} the walk marks 0, then 1, and returns to 0; an object
            // that is its own parent is caught the same way.
            if (depth[at] == cWalking)
            {
                return fFail(error, "the display objects' parents make a cycle");
            }
            if (depth[at] != cUnknown)
            {
                base = depth[at];
                break;
            }
            depth[at] = cWalking;
            chain.push_back(at);
            // Has to come before the range test, since cNoParent is itself larger than any index
            // and would be refused there.
            if (parents[at] == cNoParent)
            {
                break;
            }
            if (parents[at] >= parents.size())
            {
                return fFail(error, "a display object's parent is out of range");
            }
            at = parents[at];
        }
        // The chain was gathered from the object upwards, so it is numbered backwards, from the
        // top down. With parents {1, 2, cNoParent} the first chain is 0, 1, 2 and the depths
        // become 1 for object 2, 2 for object 1 and 3 for object 0. Starting at object 1 next
        // finds its depth known and leaves an empty chain.
        for (std::size_t i = chain.size(); i-- > 0;)
        {
            depth[chain[i]] = ++base;
            if (base > cMaxDisplayDepth)
            {
                return fFail(error, "the display tree is too deep");
            }
        }
    }
    return true;
}

// Checks a counted list of actions for functions, frame scripts and buttons alike. Each action's
// target and value count are tested against its operation before its values are read, and the
// cursor ends just after the list.
bool fCheckActions(tMovieCursor& cursor, std::string* error)
{
    std::uint32_t count = 0;
    // Nine bytes is the operation, the target's length and the value count: 1 + 4 + 4.
    if (!cursor.fCount(count, 9))
    {
        return fFail(error, "the action count is larger than the movie");
    }
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::uint8_t op = 0;
        std::string_view target;
        std::uint32_t values = 0;
        if (!cursor.fU8(op) || !cursor.fText(target, cMaxPathBytes) || !cursor.fCount(values, 1))
        {
            return fFail(error, "an action is cut short");
        }
        if (target.empty() || values > cMaxActionValues)
        {
            return fFail(error, "an action has no target or too many values");
        }
        // Testing the two ends is enough because the operations are numbered without gaps. A new
        // operation put after cFocus has to move this upper end.
        if (op < static_cast<std::uint8_t>(eActionOp::cCallNative) ||
            op > static_cast<std::uint8_t>(eActionOp::cFocus))
        {
            return fFail(error, "an action of an unknown kind");
        }
        const eActionOp kind = static_cast<eActionOp>(op);
        const bool set =
            kind == eActionOp::cSet || kind == eActionOp::cSetProperty || kind == eActionOp::cAdd;
        if (kind == eActionOp::cSet || kind == eActionOp::cAdd)
        {
            // Variable targets may carry an index, also one taken from a call argument, such as
            // "rows[$0]". This differs from reading a variable as a value, where
            // fCheckVariablePath allows no index.
            tPathComponents split;
            if (!fSplitPath(target, true, split) || values != 1)
            {
                return fFail(error, "a set has a malformed path or not one value");
            }
        }
        else if (kind != eActionOp::cCallNative)
        {
            // A display path's components may carry an index (Flash-side rows of objects); a
            // property's name may not.
            tPathComponents split;
            // Going to a frame and setting a property take one value; showing, hiding, playing,
            // stopping and focusing take none. A native call is not tested here, so its target
            // need only be non-empty and its values within cMaxActionValues.
            const std::uint32_t wanted = kind == eActionOp::cGoto || kind == eActionOp::cSetProperty ? 1 : 0;
            if (!fSplitPath(target, true, split) || values != wanted ||
                (kind == eActionOp::cSetProperty &&
                 (split.mCount < 2 || split.mItems[split.mCount - 1].mHasIndex ||
                  fPropertyOf(target.substr(target.rfind('.') + 1)) == eProperty::cNone)))
            {
                return fFail(error, "a display action has a malformed path or values");
            }
        }
        // Values are read after the target tests but still in written order, straight after their
        // count.
        for (std::uint32_t v = 0; v < values; ++v)
        {
            if (!fCheckValue(cursor, set, error))
            {
                return false;
            }
        }
    }
    return true;
}
} // namespace

// Builds the bytes in the exact order fCheckMovie reads them. The description is not validated: a
// name that is too long or a bad parent is written as it stands, and is found when the result is
// checked.
std::vector<std::uint8_t> fWriteMovie(const tMovieDesc& movie)
{
    tMovieWriter w;
    for (const char c : cMovieMagic)
    {
        w.fU8(static_cast<std::uint8_t>(c));
    }
    w.fU32(cMovieVersion);
    w.fF32(movie.mFrameRate);
    w.fU32(movie.mFrameCount);
    w.fU32(movie.mLoop ? 1u : 0u);
    w.fText(movie.mRoot);
    w.fF32(movie.mStageWidth);
    w.fF32(movie.mStageHeight);
    w.fU32(static_cast<std::uint32_t>(movie.mVariables.size()));
    for (const tMovieVariable& variable : movie.mVariables)
    {
        w.fText(variable.mPath);
        w.fU8(static_cast<std::uint8_t>(variable.mKind));
        switch (variable.mKind)
        {
            case eVariableKind::cNumber:
                w.fF64(variable.mNumber);
                break;
            case eVariableKind::cBool:
                w.fU8(variable.mBool ? 1 : 0);
                break;
            case eVariableKind::cText:
                w.fText(variable.mText);
                break;
            case eVariableKind::cWide:
                w.fWide(variable.mWide);
                break;
            case eVariableKind::cArray:
                w.fU32(variable.mLength);
                break;
            case eVariableKind::cObject:
                break;
        }
    }
    w.fU32(static_cast<std::uint32_t>(movie.mFunctions.size()));
    for (const tMovieScript& function : movie.mFunctions)
    {
        w.fText(function.mPath);
        w.fActions(function.mActions);
    }
    w.fU32(static_cast<std::uint32_t>(movie.mFrames.size()));
    for (const tMovieScript& frame : movie.mFrames)
    {
        w.fU32(frame.mFrame);
        w.fActions(frame.mActions);
    }
    w.fU32(static_cast<std::uint32_t>(movie.mObjects.size()));
    for (const tDisplayObject& object : movie.mObjects)
    {
        w.fObject(object);
    }
    // The vector is a member of the local writer, so a plain return would copy it; the move hands
    // its storage over.
    return std::move(w.mBytes);
}

void tMovieCursor::fSeek(std::size_t offset) noexcept
{
    // An offset equal to the size is allowed and leaves the cursor at the end. Refusing larger
    // ones keeps mAt at most mSize, without which the subtraction in fLeft would wrap round to a
    // huge number. Seeking does not clear an earlier failure.
    if (offset > mSize)
    {
        mFailed = true;
        return;
    }
    mAt = offset;
}

// Once a read has failed, every later one fails too, since mFailed is tested here and in fU32 and
// the other reads go through fU32. A caller may chain reads and look at the outcome once. On
// failure the value is left as it was.
bool tMovieCursor::fU8(std::uint8_t& value) noexcept
{
    if (mFailed || fLeft() < 1)
    {
        return fFail();
    }
    value = mBytes[mAt++];
    return true;
}

bool tMovieCursor::fU32(std::uint32_t& value) noexcept
{
    if (mFailed || fLeft() < 4)
    {
        return fFail();
    }
    value = 0;
    for (int i = 0; i < 4; ++i)
    {
        value |= static_cast<std::uint32_t>(mBytes[mAt++]) << (8 * i);
    }
    return true;
}

bool tMovieCursor::fF32(float& value) noexcept
{
    std::uint32_t bits = 0;
    if (!fU32(bits))
    {
        return false;
    }
    std::memcpy(&value, &bits, sizeof(value));
    return true;
}

bool tMovieCursor::fF64(double& value) noexcept
{
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    if (!fU32(low) || !fU32(high))
    {
        return false;
    }
    const std::uint64_t bits = static_cast<std::uint64_t>(high) << 32 | low;
    std::memcpy(&value, &bits, sizeof(value));
    return true;
}

// The result points into the movie's own bytes and is not terminated, so those bytes must outlive
// it. The same holds for the root name fCheckMovie puts in the layout.
bool tMovieCursor::fText(std::string_view& text, std::uint32_t maximum) noexcept
{
    std::uint32_t count = 0;
    // The count is compared with the bytes left rather than added to the position, so a huge count
    // cannot overflow the sum.
    if (!fU32(count) || count > maximum || count > fLeft())
    {
        return fFail();
    }
    text = std::string_view(reinterpret_cast<const char*>(mBytes + mAt), count);
    mAt += count;
    return true;
}

// Hands out bytes instead of char16_t because the units can start at an odd address and are stored
// low byte first; the caller joins each pair. The count may already have been overwritten when
// this fails.
bool tMovieCursor::fWide(const std::uint8_t*& units, std::uint32_t& count, std::uint32_t maximum) noexcept
{
    if (!fU32(count) || count > maximum || static_cast<std::size_t>(count) * 2 > fLeft())
    {
        return fFail();
    }
    units = mBytes + mAt;
    mAt += static_cast<std::size_t>(count) * 2;
    return true;
}

bool tMovieCursor::fCount(std::uint32_t& count, std::uint32_t minimumBytes) noexcept
{
    // The product is taken in 64 bits. In 32 bits a count of 477218589 with 9 bytes each would
    // wrap to 5 and pass; here it is 4294967301 and fails unless that many bytes are left.
    if (!fU32(count) || static_cast<std::uint64_t>(count) * minimumBytes > fLeft())
    {
        return fFail();
    }
    return true;
}

// Fills the layout as it goes, so after a failure it holds a mixture of new and old fields and
// must not be used. Parts are checked in file order because none of them says where the next
// begins.
bool fCheckMovie(const std::uint8_t* bytes, std::size_t size, tMovieLayout& layout, std::string* error)
{
    tMovieCursor cursor(bytes, size);
    std::uint8_t magic[4] = {};
    for (std::uint8_t& byte : magic)
    {
        if (!cursor.fU8(byte))
        {
            return fFail(error, "too short for a movie");
        }
    }
    if (std::memcmp(magic, cMovieMagic, sizeof(magic)) != 0)
    {
        return fFail(error, "not a movie");
    }
    std::uint32_t version = 0;
    std::uint32_t flags = 0;
    // Only the exact version passes, because the bytes carry nothing that would let another layout
    // be read with these steps.
    if (!cursor.fU32(version) || version != cMovieVersion)
    {
        return fFail(error, "a movie version this player does not play");
    }
    float stage[2] = {};
    if (!cursor.fF32(layout.mFrameRate) || !cursor.fU32(layout.mFrameCount) || !cursor.fU32(flags) ||
        !cursor.fText(layout.mRoot, cMaxNameBytes) || !cursor.fF32(stage[0]) || !cursor.fF32(stage[1]))
    {
        return fFail(error, "the header is cut short");
    }
    if (!std::isfinite(stage[0]) || !std::isfinite(stage[1]) || stage[0] < 1.0f || stage[1] < 1.0f ||
        stage[0] > 16384.0f || stage[1] > 16384.0f)
    {
        return fFail(error, "the stage size is out of range");
    }
    layout.mStageWidth = stage[0];
    layout.mStageHeight = stage[1];
    if (!std::isfinite(layout.mFrameRate) || layout.mFrameRate <= 0.0f || layout.mFrameRate > cMaxFrameRate)
    {
        return fFail(error, "the frame rate is out of range");
    }
    // Any flag bit other than the loop bit is refused, so a movie cannot carry a setting that
    // would go unnoticed.
    if (layout.mFrameCount == 0 || layout.mFrameCount > cMaxFrames || (flags & ~1u) != 0)
    {
        return fFail(error, "the frame count or the flags are out of range");
    }
    layout.mLoop = (flags & 1u) != 0;

    // Taken before the count is read, so a reader that seeks here meets the count first and then
    // the elements. The offsets of the other three parts are taken the same way.
    layout.mVariables = cursor.fOffset();
    std::uint32_t count = 0;
    // The smallest variable is an object with a one-letter path: 4 bytes of length, 1 of path and
    // 1 of kind.
    if (!cursor.fCount(count, 6))
    {
        return fFail(error, "the variable count is larger than the movie");
    }
    // Starts at 1 for the root of the tree. Sixty-four bits leave room for many long arrays to be
    // summed before the total is compared with the size.
    std::uint64_t nodes = 1;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::string_view path;
        std::uint8_t kind = 0;
        std::uint32_t components = 0;
        if (!cursor.fText(path, cMaxPathBytes) || !fCheckVariablePath(path, components) || !cursor.fU8(kind))
        {
            return fFail(error, "a variable has a malformed path");
        }
        // Shared beginnings are counted again for each variable, so this is an upper bound: "a.b"
        // and "a.c" add 4 although they make three nodes.
        nodes += components;
        bool ok = false;
        switch (static_cast<eVariableKind>(kind))
        {
            case eVariableKind::cNumber:
            {
                double number = 0.0;
                ok = cursor.fF64(number);
                break;
            }
            case eVariableKind::cBool:
            {
                std::uint8_t value = 0;
                ok = cursor.fU8(value) && value <= 1;
                break;
            }
            case eVariableKind::cText:
            {
                std::string_view text;
                ok = cursor.fText(text, cMaxTextBytes);
                break;
            }
            case eVariableKind::cWide:
            {
                const std::uint8_t* units = nullptr;
                std::uint32_t unitCount = 0;
                ok = cursor.fWide(units, unitCount, cMaxWideUnits);
                break;
            }
            case eVariableKind::cArray:
            {
                std::uint32_t length = 0;
                ok = cursor.fU32(length) && length <= cMaxArrayLength;
                // Elements weigh on the total as path names do. One array "a" of length 1000 gives
                // 1 + 1 + 1000 = 1002 nodes, which a movie of fewer than 938 bytes may not have.
                nodes += length;
                break;
            }
            case eVariableKind::cObject:
                ok = true;
                break;
        }
        if (!ok)
        {
            return fFail(error, "a variable's kind or value is malformed");
        }
    }
    // Every node of the tree is paid for by a byte of the movie.
    if (nodes > 64 + static_cast<std::uint64_t>(size))
    {
        return fFail(error, "the variables make more nodes than the movie's size allows");
    }
    layout.mNodeCount = static_cast<std::uint32_t>(nodes);

    layout.mFunctions = cursor.fOffset();
    // A one-letter path with its length takes 5 bytes and an empty action list 4.
    if (!cursor.fCount(count, 9))
    {
        return fFail(error, "the function count is larger than the movie");
    }
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::string_view path;
        if (!cursor.fText(path, cMaxPathBytes) || path.empty())
        {
            return fFail(error, "a function has no path");
        }
        if (!fCheckActions(cursor, error))
        {
            return false;
        }
    }

    layout.mFrames = cursor.fOffset();
    // The frame number and an empty action list take 4 bytes each.
    if (!cursor.fCount(count, 8))
    {
        return fFail(error, "the frame-script count is larger than the movie");
    }
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::uint32_t frame = 0;
        // Frames count from 1, so 0 is refused and the last frame is allowed. Two scripts may name
        // the same frame, and they need not be in frame order.
        if (!cursor.fU32(frame) || frame == 0 || frame > layout.mFrameCount)
        {
            return fFail(error, "a frame script's frame is out of range");
        }
        if (!fCheckActions(cursor, error))
        {
            return false;
        }
    }

    layout.mObjects = cursor.fOffset();
    // The minimum adds up to 88 bytes, so 8800 bytes left allow at most 100 objects. This also
    // bounds the parents vector below, which is sized from the count before any object has been
    // read.
    if (!cursor.fCount(count, cMinObjectBytes))
    {
        return fFail(error, "the display-object count is larger than the movie");
    }
    layout.mObjectCount = count;
    std::vector<std::uint32_t> parents(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (!fCheckObject(cursor, parents[i], error))
        {
            return false;
        }
    }
    // Runs after all objects are read because a parent may come later in the list than its child.
    if (!fCheckTree(parents, error))
    {
        return false;
    }
    // A well-formed movie followed by extra bytes is refused, so the size passed in must be the
    // movie's exact length.
    return cursor.fAtEnd() || fFail(error, "bytes follow the movie");
}

// Compares whole names with case, so "scalex" gives cNone. fCheckActions refuses a property action
// on that result, so a new property has to be added to this table before a movie can set it.
eProperty fPropertyOf(std::string_view name) noexcept
{
    struct tName
    {
        const char* mText;
        eProperty mProperty;
    };
    static constexpr tName cNames[] = {
        {"x", eProperty::cX},
        {"y", eProperty::cY},
        {"scaleX", eProperty::cScaleX},
        {"scaleY", eProperty::cScaleY},
        {"rotation", eProperty::cRotation},
        {"alpha", eProperty::cAlpha},
        {"visible", eProperty::cVisible},
        {"text", eProperty::cText},
        {"texture", eProperty::cTexture},
    };
    for (const tName& entry : cNames)
    {
        if (name == entry.mText)
        {
            return entry.mProperty;
        }
    }
    return eProperty::cNone;
}

// Cuts at each dot and tests a component as soon as it is cut. The names are views into the path,
// which must outlive them. After a failure the components hold whatever was split so far and
// should be ignored.
bool fSplitPath(std::string_view path, bool allowArgumentIndex, tPathComponents& components) noexcept
{
    components.mCount = 0;
    if (path.empty())
    {
        return false;
    }
    std::size_t start = 0;
    while (true)
    {
        const std::size_t dot = path.find('.', start);
        std::string_view part =
            path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // Tested before the slot is taken, so a seventeenth component fails instead of being
        // written past the array.
        if (components.mCount == cMaxPathComponents)
        {
            return false;
        }
        tPathComponent& component = components.mItems[components.mCount++];
        component = tPathComponent();
        const std::size_t open = part.find('[');
        if (open != std::string_view::npos)
        {
            // The bracket must close at the component's end with something inside. For "a[3]" open
            // is 1 and 1 + 2 is less than the size 4; for "a[]" it equals the size 3 and fails.
            if (part.back() != ']' || open + 2 >= part.size())
            {
                return false;
            }
            std::string_view index = part.substr(open + 1, part.size() - open - 2);
            part = part.substr(0, open);
            component.mHasIndex = true;
            if (index.front() == '$')
            {
                if (!allowArgumentIndex)
                {
                    return false;
                }
                component.mIndexIsArgument = true;
                index.remove_prefix(1);
            }
            // Nine digits at most give 999999999, which fits 32 bits, so the sum below cannot
            // overflow. This also catches "[$]", which is empty once the dollar sign is gone.
            if (index.empty() || index.size() > 9)
            {
                return false;
            }
            // The digit test also refuses a second index: in "a[3][4]" the text between the first
            // and last bracket is "3][4".
            for (const char digit : index)
            {
                if (digit < '0' || digit > '9')
                {
                    return false;
                }
                component.mIndex = component.mIndex * 10 + static_cast<std::uint32_t>(digit - '0');
            }
            if (component.mIndexIsArgument && component.mIndex > cMaxArgumentIndex)
            {
                return false;
            }
        }
        // Tests the name with its index already removed, so "[3]" alone fails as empty and a stray
        // "a]" fails on its bracket.
        if (part.empty() || part.size() > cMaxNameBytes ||
            part.find_first_of("[]$") != std::string_view::npos)
        {
            return false;
        }
        component.mName = part;
        if (dot == std::string_view::npos)
        {
            return true;
        }
        // After a trailing dot this equals the path's size; the next round then cuts an empty
        // component and fails, so "a." is malformed.
        start = dot + 1;
    }
}
} // namespace Platform::Flash
