/*
 * Turns a movie's bytes into a tree of variables and sorted tables of its scripts, then runs those
 * scripts when a frame comes up or the program calls a function. The tables hold offsets into
 * `state.mBytes`, not decoded actions, so building must come before running and the bytes must
 * stay as they were. Frames and calls both end in `fRunActions`, which decodes one action at a
 * time, gathers its values in a `tCallArguments`, and then writes a variable, changes the display
 * list or calls the program's native callback. That callback may call back in, so runs are held in
 * a `tRunScope` and look for a destroyed player or a pending shutdown between actions. Function
 * paths and fast names share the ids of `fInternName`, which lets a call find its function by
 * number.
 */
#include "platform/flash/FlashPlayer.hpp"

#include "platform/flash/FlashPlayerState.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

// Building a player from its movie and running the movie's scripts: frames, functions the
// program calls, and the native functions scripts call back.

namespace Platform::Flash
{
using namespace Detail;

namespace Detail
{
// Building a player -----------------------------------------------------------------------------
std::u16string_view fWideView(const std::uint8_t* units, std::uint32_t count, tFlashWide& out)
{
    // Puts each unit together from two bytes, low byte first, so the movie's bytes need no
    // alignment: 0x34 0x12 becomes 0x1234. The view returned points into `out` and holds only
    // while `out` is alive and unchanged.
    out.resize(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        out[i] = static_cast<char16_t>(units[2 * i] | units[2 * i + 1] << 8);
    }
    return out;
}

// Adds the movie's variables to the tree; false when two of them clash. Throws when memory runs
// out.
bool fBuildTree(tPlayerState& state)
{
    // Node 0 is the unnamed root object that each path starts from. Nodes refer to their children
    // by index in this one vector, so links stay right if it moves.
    state.mNodes.reserve(state.mLayout.mNodeCount);
    state.mNodes.emplace_back();
    state.mNodes[0].mKind = eNodeKind::cObject;
    tMovieCursor cursor(state.mBytes.data(), state.mBytes.size());
    cursor.fSeek(state.mLayout.mVariables);
    std::uint32_t count = 0;
    cursor.fU32(count);
    for (std::uint32_t v = 0; v < count; ++v)
    {
        std::string_view path;
        std::uint8_t kind = 0;
        cursor.fText(path, 1024);
        cursor.fU8(kind);
        tPathComponents components;
        fSplitPath(path, false, components);
        std::uint32_t node = 0;
        for (std::uint32_t c = 0; c < components.mCount; ++c)
        {
            // Walks the path from the root, adding what is not there yet: "a.b" adds a and b, and
            // a later "a.c" finds a and adds only c.
            const std::uint32_t name = fInternName(components.mItems[c].mName);
            const bool last = c + 1 == components.mCount;
            const tNode* const existing = fChild(state, state.mNodes[node], name);
            if (existing != nullptr)
            {
                // A path that ends on an existing node is a duplicate, and one that runs through a
                // number, text or array has no place to hang its next name. So "a" followed by
                // "a.b" works only if "a" is an object, and "a" after "a.b" is a clash.
                if (last || existing->mKind != eNodeKind::cObject)
                {
                    return false;
                }
                // Kept as an index because a pointer into `mNodes` would not survive the vector
                // growing.
                node = static_cast<std::uint32_t>(existing - state.mNodes.data());
                continue;
            }
            if (state.mNodes[node].mKind != eNodeKind::cObject)
            {
                return false;
            }
            // Each new node starts as an object so that the next component can go under it; the
            // switch below gives the last one its real kind.
            const std::uint32_t added = static_cast<std::uint32_t>(state.mNodes.size());
            state.mNodes.emplace_back();
            state.mNodes[added].mName = name;
            state.mNodes[added].mKind = eNodeKind::cObject;
            state.mNodes[node].mChildren.push_back(added);
            node = added;
        }
        tNode& leaf = state.mNodes[node];
        switch (static_cast<eVariableKind>(kind))
        {
            case eVariableKind::cNumber:
                cursor.fF64(leaf.mNumber);
                leaf.mKind = eNodeKind::cNumber;
                break;
            case eVariableKind::cBool:
            {
                std::uint8_t value = 0;
                cursor.fU8(value);
                fSetNumber(leaf, eNodeKind::cBool, value);
                break;
            }
            case eVariableKind::cText:
            {
                std::string_view text;
                cursor.fText(text, cMaxTextBytes);
                leaf.mKind = eNodeKind::cText;
                leaf.mText.assign(text.data(), text.size());
                break;
            }
            case eVariableKind::cWide:
            {
                const std::uint8_t* units = nullptr;
                std::uint32_t unitCount = 0;
                cursor.fWide(units, unitCount, cMaxTextBytes);
                leaf.mKind = eNodeKind::cWide;
                fWideView(units, unitCount, leaf.mWide);
                break;
            }
            case eVariableKind::cArray:
            {
                std::uint32_t length = 0;
                cursor.fU32(length);
                // Goes through `state.mNodes[node]` from here on instead of `leaf`, since
                // `emplace_back` may move the nodes and leave that reference dangling. Elements
                // get no name: they are pushed in order, so child i is element i.
                state.mNodes[node].mKind = eNodeKind::cArray;
                state.mNodes[node].mChildren.reserve(length);
                for (std::uint32_t i = 0; i < length; ++i)
                {
                    const std::uint32_t added = static_cast<std::uint32_t>(state.mNodes.size());
                    state.mNodes.emplace_back();
                    state.mNodes[node].mChildren.push_back(added);
                }
                break;
            }
            case eVariableKind::cObject:
                break;
        }
    }
    // The reads in the loop are not checked one by one; a cursor that has failed by the end turns
    // the whole tree down.
    return !cursor.fFailed();
}

// Skips one value of an action.
void fSkipValue(tMovieCursor& cursor)
{
    // Has to pass over the same fields that `fReadValue` reads for each kind, although the results
    // are thrown away. A new value kind needs a case in both, or the offsets recorded after it
    // point into the middle of something else.
    std::uint8_t kind = 0;
    cursor.fU8(kind);
    double number = 0.0;
    std::uint8_t byte = 0;
    std::uint32_t word = 0;
    std::string_view text;
    const std::uint8_t* units = nullptr;
    switch (static_cast<eValueKind>(kind))
    {
        case eValueKind::cNumber:
            cursor.fF64(number);
            break;
        case eValueKind::cBool:
            cursor.fU8(byte);
            break;
        case eValueKind::cText:
        case eValueKind::cVariable:
            cursor.fText(text, cMaxTextBytes);
            break;
        case eValueKind::cWide:
            cursor.fWide(units, word, cMaxTextBytes);
            break;
        case eValueKind::cArgument:
            cursor.fU32(word);
            break;
        case eValueKind::cAllArguments:
            break;
    }
}

// Passes over one block of actions in the layout `fRunActions` reads: a count, then for each
// action its op, target, value count and values. Both loops stop once the cursor has failed, so a
// damaged count cannot keep them spinning.
void fSkipActions(tMovieCursor& cursor)
{
    std::uint32_t count = 0;
    cursor.fU32(count);
    for (std::uint32_t i = 0; i < count && !cursor.fFailed(); ++i)
    {
        std::uint8_t op = 0;
        std::string_view target;
        std::uint32_t values = 0;
        cursor.fU8(op);
        cursor.fText(target, 1024);
        cursor.fU32(values);
        for (std::uint32_t v = 0; v < values && !cursor.fFailed(); ++v)
        {
            fSkipValue(cursor);
        }
    }
}

// The functions (first of a path wins) and the frame scripts, sorted for the look-ups. Throws
// when memory runs out.
void fIndexScripts(tPlayerState& state)
{
    // The frame table has no offset of its own: it begins where the last function's actions end,
    // so the first loop must skip each block in full before the second count is read.
    tMovieCursor cursor(state.mBytes.data(), state.mBytes.size());
    cursor.fSeek(state.mLayout.mFunctions);
    std::uint32_t count = 0;
    cursor.fU32(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::string_view path;
        cursor.fText(path, 1024);
        // The offset is taken after the path and before the actions, which is where `fRunActions`
        // expects to find the action count.
        state.mFunctions.push_back({fInternName(path), cursor.fOffset()});
        fSkipActions(cursor);
    }
    cursor.fU32(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::uint32_t frame = 0;
        cursor.fU32(frame);
        state.mFrames.push_back({frame, cursor.fOffset()});
        fSkipActions(cursor);
    }
    // Keys are interned ids for functions and frame numbers for frames, so the order is numeric,
    // not alphabetical. The binary searches in `fPlayerCallFunction` and `fRunFrame` depend on it.
    const auto byKey = [](const tScriptEntry& a, const tScriptEntry& b) { return a.mKey < b.mKey; };
    const auto sameKey = [](const tScriptEntry& a, const tScriptEntry& b) { return a.mKey == b.mKey; };
    // The first function of a path wins.
    std::stable_sort(state.mFunctions.begin(), state.mFunctions.end(), byKey);
    // `std::unique` keeps the first of each run of equal keys, and the stable sort has left those
    // in file order. Entries 7a, 3b, 7c sort to 3b, 7a, 7c and end as 3b, 7a.
    state.mFunctions.erase(std::unique(state.mFunctions.begin(), state.mFunctions.end(), sameKey),
                           state.mFunctions.end());
    // Equal frames are kept, unlike functions: a frame may have several scripts, and the stable
    // sort makes them run in file order.
    std::stable_sort(state.mFrames.begin(), state.mFrames.end(), byKey);
}

// Running scripts --------------------------------------------------------------------------------
// The arguments of one native call a script makes, with the texts they point at.
class tCallArguments
{
public:
    // Larger than the number of values an action may have, because a single all-arguments value
    // can add several arguments.
    static constexpr std::int32_t cCapacity = cMaxActionValues * 2;

    // At most `texts` texts will be copied: their storage is reserved at the first, so that none
    // moves while the call is built.
    explicit tCallArguments(std::size_t texts) noexcept : mTextRoom(texts) {}

    const tArgument* fItems() const noexcept { return reinterpret_cast<const tArgument*>(mStorage); }
    std::int32_t fCount() const noexcept { return mCount; }
    // Arguments past the capacity are dropped without a sign. The ones placed here are never
    // destroyed, which is fine only while `tArgument` needs no destructor.
    void fAdd(const tArgument& argument) noexcept
    {
        if (mCount < cCapacity)
        {
            new (mStorage + sizeof(tArgument) * static_cast<std::size_t>(mCount++)) tArgument(argument);
        }
    }
    // Arguments keep raw pointers into these strings, and a short string may hold its characters
    // inside itself, so moving the string would break the pointer. Reserving the full room once
    // prevents that, provided no more than `mTextRoom` texts are asked for. A call without texts
    // reserves nothing.
    tFlashString& fNewText()
    {
        if (mTexts.capacity() == 0)
        {
            mTexts.reserve(mTextRoom);
        }
        return mTexts.emplace_back();
    }
    tFlashWide& fNewWide()
    {
        if (mWides.capacity() == 0)
        {
            mWides.reserve(mTextRoom);
        }
        return mWides.emplace_back();
    }

private:
    // Left uninitialised: only the arguments added are ever read.
    alignas(tArgument) unsigned char mStorage[sizeof(tArgument) * cCapacity];
    std::int32_t mCount = 0;
    // Bounds each of the two vectors on its own, since all the texts of a call may be of one kind.
    std::size_t mTextRoom;
    tFlashVector<tFlashString> mTexts;
    tFlashVector<tFlashWide> mWides;
};

void fAddArgument(tCallArguments& call, const tArgument& argument)
{
    call.fAdd(argument);
}

// The value of a variable as an argument (texts copied: the callback may change the variable).
tArgument fNodeArgument(const tNode* node, tCallArguments& call)
{
    // A null node gives the default argument, undefined, so a script that reads a variable that is
    // not there still makes its call.
    tArgument argument;
    if (node == nullptr)
    {
        return argument;
    }
    switch (node->mKind)
    {
        case eNodeKind::cNumber:
        case eNodeKind::cBool:
            argument.mType = node->mKind == eNodeKind::cNumber ? cTypeNumber : cTypeBoolean;
            argument.mNumber = node->mNumber;
            break;
        case eNodeKind::cText:
            argument.mType = cTypeStringUtf8;
            argument.mPointer = call.fNewText().assign(node->mText.data(), node->mText.size()).c_str();
            argument.mLength = static_cast<std::uint32_t>(node->mText.size());
            break;
        case eNodeKind::cWide:
            argument.mType = cTypeStringUtf16;
            argument.mPointer = call.fNewWide().assign(node->mWide.data(), node->mWide.size()).c_str();
            argument.mLength = static_cast<std::uint32_t>(node->mWide.size());
            break;
        default:
            // Objects and arrays cannot be passed as values and arrive as null; only an undefined
            // variable arrives as undefined.
            argument.mType = node->mKind == eNodeKind::cUndefined ? cTypeUndefined : cTypeNull;
            break;
    }
    return argument;
}

// Expects one of the two text types; whatever is not UTF-8 is read as UTF-16. The caller's text
// may lack a terminator, so exactly `mLength` units are copied and `c_str` supplies one. A null
// pointer becomes an empty text of length 0, so the result never points at null.
tArgument fTextArgument(const tArgument& text, tCallArguments& call)
{
    tArgument argument = text;
    if (text.mPointer == nullptr)
    {
        argument.mLength = 0;
    }
    if (text.mType == cTypeStringUtf8)
    {
        argument.mPointer =
            call.fNewText()
                .assign(text.mPointer != nullptr ? static_cast<const char*>(text.mPointer) : "",
                        argument.mLength)
                .c_str();
    }
    else
    {
        argument.mPointer =
            call.fNewWide()
                .assign(text.mPointer != nullptr ? static_cast<const char16_t*>(text.mPointer) : u"",
                        argument.mLength)
                .c_str();
    }
    return argument;
}

// A null path, or one that resolves to nothing, is passed as undefined and does not fail the call.
tArgument fPathArgument(const tValuePath* path, tCallArguments& call)
{
    return fNodeArgument(path != nullptr ? fResolve(path, nullptr) : nullptr, call);
}

// Reads one value of an action as arguments of a call (the all-arguments kind adds several).
void fReadValue(tPlayerState& state, tMovieCursor& cursor, const tArgument* arguments, std::int32_t count,
                tCallArguments& call)
{
    std::uint8_t kind = 0;
    cursor.fU8(kind);
    tArgument argument;
    switch (static_cast<eValueKind>(kind))
    {
        case eValueKind::cNumber:
            argument.mType = cTypeNumber;
            cursor.fF64(argument.mNumber);
            break;
        case eValueKind::cBool:
        {
            std::uint8_t value = 0;
            cursor.fU8(value);
            argument.mType = cTypeBoolean;
            argument.mNumber = value;
            break;
        }
        case eValueKind::cText:
        {
            std::string_view text;
            cursor.fText(text, cMaxTextBytes);
            argument.mType = cTypeStringUtf8;
            argument.mPointer = call.fNewText().assign(text.data(), text.size()).c_str();
            argument.mLength = static_cast<std::uint32_t>(text.size());
            break;
        }
        case eValueKind::cWide:
        {
            const std::uint8_t* units = nullptr;
            std::uint32_t unitCount = 0;
            cursor.fWide(units, unitCount, cMaxTextBytes);
            argument.mType = cTypeStringUtf16;
            argument.mPointer = fWideView(units, unitCount, call.fNewWide()).data();
            argument.mLength = unitCount;
            break;
        }
        case eValueKind::cArgument:
        {
            std::uint32_t index = 0;
            cursor.fU32(index);
            // `count` is never negative here: `fPlayerCallFunction` refuses such calls and frames
            // pass 0. An index past the end leaves the argument undefined: with two arguments, 0
            // and 1 give their values and 2 gives undefined.
            if (index < static_cast<std::uint32_t>(count))
            {
                argument = arguments[index];
            }
            break;
        }
        // Returns early because the line after the switch would add one more, undefined, argument.
        // Texts are not copied again: their pointers lead to the caller's own `tCallArguments`,
        // which outlives the run.
        case eValueKind::cAllArguments:
            for (std::int32_t i = 0; i < count; ++i)
            {
                fAddArgument(call, arguments[i]);
            }
            return;
        case eValueKind::cVariable:
        {
            std::string_view path;
            cursor.fText(path, 1024);
            argument = fNodeArgument(fMovieNodeAt(state, path, nullptr, 0), call);
            break;
        }
    }
    fAddArgument(call, argument);
}

// Texts are built before the node is touched, so running out of memory leaves the old value in
// place; the swap itself cannot fail. Text pointers must not be null. Null arguments end as
// undefined, so setting a variable from an object or an array makes it undefined.
void fSetFromArgument(tNode& node, const tArgument& value)
{
    switch (value.mType)
    {
        case cTypeNumber:
        case cTypeBoolean:
            fSetNumber(node, value.mType == cTypeNumber ? eNodeKind::cNumber : eNodeKind::cBool,
                       value.mNumber);
            break;
        case cTypeStringUtf8:
        {
            tFlashString text(static_cast<const char*>(value.mPointer), value.mLength);
            fSetNumber(node, eNodeKind::cText, 0.0);
            node.mText.swap(text);
            break;
        }
        case cTypeStringUtf16:
        {
            tFlashWide text(static_cast<const char16_t*>(value.mPointer), value.mLength);
            fSetNumber(node, eNodeKind::cWide, 0.0);
            node.mWide.swap(text);
            break;
        }
        default:
            fSetNumber(node, eNodeKind::cUndefined, 0.0);
            break;
    }
}

// The display path an action names when it holds an index: a component's index ("dot[3]", "dot[$0]") joins
// its decimal digits to the component's name ("dot3"), so that a movie reaches one of a row of objects by a
// call's argument. False when an argument index names no whole number from 0.
bool fDisplayPath(std::string_view target, const tArgument* arguments, std::int32_t count, tFlashString& path)
{
    // With 3 as argument 0, "row.dot[$0]" gives "row", then ".", then "dot" and "3", so the result
    // is "row.dot3". On false, `path` may hold a part of the name and must not be used.
    path.clear();
    tPathComponents components;
    if (!fSplitPath(target, true, components))
    {
        return false;
    }
    for (std::uint32_t i = 0; i < components.mCount; ++i)
    {
        const tPathComponent& component = components.mItems[i];
        if (i != 0)
        {
            path.push_back('.');
        }
        path.append(component.mName.data(), component.mName.size());
        if (!component.mHasIndex)
        {
            continue;
        }
        double index = component.mIndex;
        if (component.mIndexIsArgument)
        {
            // For an index such as "[$0]", `mIndex` holds the number of the argument, not the
            // index itself.
            const std::int32_t argument = static_cast<std::int32_t>(component.mIndex);
            // The range test is written as a negation so that NaN, for which both comparisons are
            // false, is refused too. The floor test refuses 2.5.
            if (argument >= count || arguments[argument].mType != cTypeNumber ||
                !(arguments[argument].mNumber >= 0.0 && arguments[argument].mNumber <= 1e9) ||
                arguments[argument].mNumber != std::floor(arguments[argument].mNumber))
            {
                return false;
            }
            index = arguments[argument].mNumber;
        }
        // An argument index is at most 1e9, ten digits and a terminator, so it fits. The format
        // drops the fraction point: 3.0 prints as "3".
        char digits[16];
        std::snprintf(digits, sizeof(digits), "%.0f", index);
        path.append(digits);
    }
    return true;
}

// A display action of a script: a path the display list lacks does nothing.
void fDisplayAction(tPlayerState& state, eActionOp kind, std::string_view named, const tArgument* arguments,
                    std::int32_t count, const tCallArguments& call)
{
    tDisplayList& display = state.mDisplay;
    tFlashString path;
    // Only names with an index are rebuilt; the rest are used where they lie in the movie. `path`
    // is declared outside the test because `target` may be a view of it.
    const bool indexed = named.find('[') != std::string_view::npos;
    if (indexed && !fDisplayPath(named, arguments, count, path))
    {
        return;
    }
    const std::string_view target = indexed ? std::string_view(path.data(), path.size()) : named;
    if (kind == eActionOp::cSetProperty)
    {
        // The last dot parts the object from its property: "a.b.c" sets property "c" of the object
        // "a.b". The write needs exactly one value, so an all-arguments value works only when the
        // call had one argument.
        const std::size_t dot = target.rfind('.');
        const std::uint32_t object = display.fFind(target.substr(0, dot));
        if (object != tDisplayList::cNone && call.fCount() == 1)
        {
            const eProperty property = fPropertyOf(target.substr(dot + 1));
            if (property == eProperty::cTexture)
            {
                display.fSetTexture(object, call.fItems()[0], &fGiveBackTexture);
            }
            else
            {
                display.fSetProperty(object, property, call.fItems()[0]);
            }
        }
        return;
    }
    const std::uint32_t object = display.fFind(target);
    switch (kind)
    {
        case eActionOp::cShow:
        case eActionOp::cHide:
            display.fSetVisible(object, kind == eActionOp::cShow);
            break;
        case eActionOp::cGoto:
            // A frame is given by one number; a boolean or a text is ignored, not converted.
            if (call.fCount() == 1 && call.fItems()[0].mType == cTypeNumber)
            {
                display.fGoto(object, call.fItems()[0].mNumber);
            }
            break;
        case eActionOp::cPlay:
        case eActionOp::cStop:
            display.fSetPlaying(object, kind == eActionOp::cPlay);
            break;
        case eActionOp::cFocus:
            display.fFocus(object);
            break;
        default:
            break;
    }
}

// Runs the actions at the offset. Stops when the player is destroyed or stopped meanwhile.
// Throws when memory runs out.
void fRunActions(tPlayerState& state, std::size_t offset, const tArgument* arguments, std::int32_t count)
{
    // Each run has its own cursor, so a native callback that starts another script of the same
    // player does not disturb the position here.
    tMovieCursor cursor(state.mBytes.data(), state.mBytes.size());
    cursor.fSeek(offset);
    std::uint32_t actions = 0;
    cursor.fU32(actions);
    for (std::uint32_t a = 0; a < actions && !cursor.fFailed(); ++a)
    {
        // Tested before each action because the native callback of the one before may have
        // destroyed the player or shut everything down. If the first of three actions does so, the
        // other two do not run.
        if (state.mDestroyed || gState->mShutdownPending)
        {
            return;
        }
        std::uint8_t op = 0;
        std::string_view target;
        std::uint32_t values = 0;
        cursor.fU8(op);
        cursor.fText(target, 1024);
        cursor.fU32(values);
        // Each value adds at most one text.
        tCallArguments call(values);
        for (std::uint32_t v = 0; v < values; ++v)
        {
            fReadValue(state, cursor, arguments, count, call);
        }
        const tPlayer handle = fHandle(state.mIndex);
        const eActionOp kind = static_cast<eActionOp>(op);
        if (kind == eActionOp::cSet || kind == eActionOp::cAdd)
        {
            tNode* const node = fMovieNodeAt(state, target, arguments, count);
            // A target that is no leaf, or a value list that did not come to exactly one argument,
            // makes the action do nothing.
            if (fIsLeaf(node) && call.fCount() == 1)
            {
                const tArgument& value = call.fItems()[0];
                const bool number = value.mType == cTypeNumber || value.mType == cTypeBoolean;
                if (kind == eActionOp::cSet || !number)
                {
                    fSetFromArgument(*node, value);
                }
                else
                {
                    // Only a number variable counts as a starting amount. Adding 3 to the number 2
                    // gives 5, while adding 3 to a text or to true gives 3, and the variable
                    // becomes a number. Adding a text takes the branch above and replaces the
                    // value.
                    fSetNumber(*node, eNodeKind::cNumber,
                               (node->mKind == eNodeKind::cNumber ? node->mNumber : 0.0) + value.mNumber);
                }
            }
            continue;
        }
        if (kind != eActionOp::cCallNative)
        {
            fDisplayAction(state, kind, target, arguments, count, call);
            continue;
        }
        // The name as the callback gets it, terminated: the interned copy, found once per action.
        auto known = state.mNativeNames.find(target.data());
        // Looked up by where the name lies in the movie's bytes, so an action that runs again
        // skips the interning. This is one more reason those bytes must not move.
        if (known == state.mNativeNames.end())
        {
            known = state.mNativeNames.emplace(target.data(), fInternName(target)).first;
        }
        const std::string_view name = fNameText(known->second);
        // Tested here as well so that no strings are put together while recording is off.
        if (gRecording)
        {
            fRecord(handle, "Native " + std::string(target) + " " + std::to_string(call.fCount()));
        }
        if (gState->mExternal != nullptr)
        {
            // The record, its arguments and the copied texts live only until this action ends; a
            // callback that wants them later must copy them. Its answer is ignored: the script
            // goes on whether or not the call was handled.
            tCallRecord record;
            record.mName = name.data();
            record.mNameLength = static_cast<std::uint32_t>(name.size());
            record.mArgumentCount = call.fCount();
            record.mArguments = call.fItems();
            gState->mExternal(gState->mExternalUser, handle, record);
        }
    }
}

// Runs the scripts of the player's current frame.
void fRunFrame(tPlayerState& state)
{
    // Does not catch a failed allocation itself, so the caller has to.
    const tRunScope running(state);
    const auto byKey = [](const tScriptEntry& entry, std::uint32_t key) { return entry.mKey < key; };
    // Starts at the first entry of the frame and runs on through equal keys: with entries for
    // frames 1, 3, 3 and 5, frame 3 runs two scripts. `mFrame` is read anew each time, so a script
    // that leads to a frame change ends the loop.
    for (auto at = std::lower_bound(state.mFrames.begin(), state.mFrames.end(), state.mFrame, byKey);
         at != state.mFrames.end() && at->mKey == state.mFrame && !state.mDestroyed &&
         !gState->mShutdownPending;
         ++at)
    {
        // Frame scripts have no arguments, so an argument value in one reads as undefined.
        fRunActions(state, at->mOffset, nullptr, 0);
    }
}
} // namespace Detail

// Calls -------------------------------------------------------------------------------------------
tFastName fPlayerCreateFastName(tPlayer player, const char* name, std::int32_t length)
{
    if (fFindOrRefuse(player, "fPlayerCreateFastName") == nullptr || name == nullptr)
    {
        return 0;
    }
    // A negative length means the name is terminated. The upper bound is the one function paths
    // are read with in `fIndexScripts`.
    const std::size_t size = length < 0 ? std::strlen(name) : static_cast<std::size_t>(length);
    if (size == 0 || size > 1024)
    {
        return 0;
    }
    tFastName id = 0;
    // The id does not depend on the player, only on the text. If memory runs out it stays 0, which
    // is no name.
    fGuarded([&] { id = fInternName(std::string_view(name, size)); });
    return id;
}

tResult fPlayerCallFunction(tPlayer player, tArgument* result, tFastName name, std::int32_t count,
                            const tArgument* arguments)
{
    // Cleared before any check, so each error return leaves it undefined too.
    if (result != nullptr)
    {
        *result = tArgument();
    }
    tPlayerState* const state = fFindOrRefuse(player, "fPlayerCallFunction");
    if (state == nullptr)
    {
        return cErrorInvalidPlayer;
    }
    const std::string_view text = fNameText(name);
    if (text.empty() || count < 0 || (count > 0 && arguments == nullptr))
    {
        fRecord(player, "CallRefused " + std::string(text));
        return cErrorInvalidArgument;
    }
    // Compares ids only, which works because `fIndexScripts` interned the function paths in the
    // same way as `fPlayerCreateFastName` does names.
    const auto found =
        std::lower_bound(state->mFunctions.begin(), state->mFunctions.end(), name,
                         [](const tScriptEntry& entry, tFastName key) { return entry.mKey < key; });
    if (found == state->mFunctions.end() || found->mKey != name)
    {
        fRecord(player, "CallUndefined " + std::string(text) + " " + std::to_string(count));
        return cErrorUndefinedEntity;
    }
    // Without this limit, a function whose native callback calls it again would recurse until the
    // stack ran out, as each level keeps argument buffers there.
    if (state->mDepth >= cMaxCallDepth)
    {
        fRecord(player, "CallTooDeep " + std::string(text));
        return cErrorProgramFlow;
    }
    if (gRecording)
    {
        fRecord(player, "Call " + std::string(text) + " " + std::to_string(count));
    }
    const std::size_t offset = found->mOffset;
    // Opened outside `fGuarded`, so it closes only after the guarded work has ended, by finishing
    // or by running out of memory. Nothing after it touches the player, which may be gone by then.
    const tRunScope running(*state);
    return fGuarded(
               [&]
               {
                   // A value path passes the value it names, as a movie reads it.
                   tCallArguments values(static_cast<std::size_t>(count));
                   // Each argument needs at most one text, which is why `count` is room enough.
                   // Arguments past the capacity are dropped, and `values.fCount()` is what the
                   // script sees.
                   for (std::int32_t i = 0; i < count; ++i)
                   {
                       const tArgument& argument = arguments[i];
                       if (argument.mType == cTypeValuePath)
                       {
                           fAddArgument(
                               values,
                               fPathArgument(static_cast<const tValuePath*>(argument.mPointer), values));
                       }
                       else if (argument.mType == cTypeStringUtf8 || argument.mType == cTypeStringUtf16)
                       {
                           // Copied with a terminator, as every text a movie hands on.
                           fAddArgument(values, fTextArgument(argument, values));
                       }
                       else
                       {
                           fAddArgument(values, argument);
                       }
                   }
                   // Success means the actions ran without running out of memory. It tells nothing
                   // of writes that found no variable, or of a run cut short because the player
                   // was destroyed.
                   fRunActions(*state, offset, values.fItems(), values.fCount());
               })
               ? cSuccess
               : cErrorOutOfMemory;
}
} // namespace Platform::Flash
