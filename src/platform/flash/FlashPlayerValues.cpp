/*
 * Lets the program build paths to a movie's variables and read or set the values found there. A
 * path is a chain of elements owned by the caller, each pointing at its parent, that begins at the
 * root element of a player. fResolve walks that chain again for every read or set, so a path made
 * earlier is tested against the movie as it is now. The setters take a leaf node and refuse an
 * object, and a refusal comes back as false or an error code.
 */
#include "platform/flash/FlashPlayer.hpp"

#include "platform/flash/FlashPlayerState.hpp"

#include <cstring>
#include <string>

// The program's paths to a player's variables, and the values it reads and sets through them.

namespace Platform::Flash
{
using namespace Detail;

// Values ------------------------------------------------------------------------------------------
const tValuePath* fPlayerRootPath(tPlayer player)
{
    const tPlayerState* const state = fFindOrRefuse(player, "fPlayerRootPath");
    return state != nullptr ? &gRoots[state->mIndex] : nullptr;
}

bool fValuePathMakeNameRef(tValuePath& element, const tValuePath* parent, std::string_view name)
{
    tPlayerState* owner = nullptr;
    tNode* const node = parent != nullptr ? fResolve(parent, nullptr, &owner) : nullptr;
    std::uint32_t id = 0;
    // The order of the tests matters: owner is dereferenced only once node is known to be
    // non-null, and the child is looked up by the id that interning has just written. On a failure
    // element keeps what it held.
    if (node == nullptr || name.empty() || name.size() > cMaxNameBytes ||
        !fGuarded([&] { id = fInternName(name); }) || fChild(*owner, *node, id) == nullptr)
    {
        return false;
    }
    element = tValuePath();
    // The parent is kept as a bare pointer, so the parent element must stay alive and in place for
    // as long as this one is used.
    element.mParent = parent;
    element.mKind = tValuePath::cName;
    element.mPlayer = fHandle(owner->mIndex);
    element.mName = id;
    return true;
}

bool fValuePathMakeArrayRef(tValuePath& element, const tValuePath* parent, std::int32_t index)
{
    tPlayerState* owner = nullptr;
    const tNode* const node = parent != nullptr ? fResolve(parent, nullptr, &owner) : nullptr;
    if (node == nullptr || node->mKind != eNodeKind::cArray)
    {
        return false;
    }
    // The index is not compared with the array's length here. The range counts when the path is
    // used: with 4 elements, index 4 can be stored but a set through it fails.
    element = tValuePath();
    element.mParent = parent;
    element.mKind = tValuePath::cArrayElement;
    element.mPlayer = fHandle(owner->mIndex);
    element.mIndex = index;
    return true;
}

void fValuePathSetArrayIndex(tValuePath& element, std::int32_t index)
{
    if (element.mKind == tValuePath::cName || element.mKind == tValuePath::cArrayElement)
    {
        element.mIndex = index;
    }
}

bool fValueSetS32(const tValuePath& path, const char* subName, std::int32_t value)
{
    // A double holds every 32-bit integer exactly, so the detour through fValueSetF64 loses
    // nothing.
    return fValueSetF64(path, subName, value);
}

bool fValueSetU32(const tValuePath& path, const char* subName, std::uint32_t value)
{
    return fValueSetF64(path, subName, value);
}

bool fValueSetF64(const tValuePath& path, const char* subName, double value)
{
    tNode* const node = fResolve(&path, subName);
    if (!fIsLeaf(node))
    {
        return false;
    }
    fSetNumber(*node, eNodeKind::cNumber, value);
    return true;
}

bool fValueGetF64(const tValuePath& path, const char* subName, double& value)
{
    const tNode* const node = fResolve(&path, subName);
    // There is no conversion: a text such as "7" is refused, and value is left untouched.
    if (node == nullptr || node->mKind != eNodeKind::cNumber)
    {
        return false;
    }
    value = node->mNumber;
    return true;
}

bool fValueSetStringUtf8(const tValuePath& path, const char* subName, const char* text, std::int32_t length)
{
    tNode* const node = fResolve(&path, subName);
    // Null text passes with length 0, as the empty string. With a negative length it must be
    // refused, since the length would be measured by reading through it.
    if (!fIsLeaf(node) || (text == nullptr && length != 0))
    {
        return false;
    }
    tArgument value;
    value.mType = cTypeStringUtf8;
    value.mPointer = text != nullptr ? text : "";
    value.mLength =
        static_cast<std::uint32_t>(length < 0 ? std::strlen(text) : static_cast<std::size_t>(length));
    return fGuarded([&] { fSetFromArgument(*node, value); });
}

bool fValueSetStringUtf16(const tValuePath& path, const char* subName, const char16_t* text,
                          std::int32_t length)
{
    tNode* const node = fResolve(&path, subName);
    if (!fIsLeaf(node) || (text == nullptr && length != 0))
    {
        return false;
    }
    tArgument value;
    value.mType = cTypeStringUtf16;
    value.mPointer = text != nullptr ? text : u"";
    // The length counts char16_t units, not bytes: u"wide" is 4. A negative one asks for a
    // terminated text to be measured.
    value.mLength = static_cast<std::uint32_t>(length < 0 ? std::char_traits<char16_t>::length(text)
                                                          : static_cast<std::size_t>(length));
    return fGuarded([&] { fSetFromArgument(*node, value); });
}

bool fValueSetUserData(const tValuePath& path, const char* subName, void* data)
{
    tNode* const node = fResolve(&path, subName);
    if (!fIsLeaf(node))
    {
        return false;
    }
    // The node changes its kind first and then takes the pointer, which is stored as given;
    // nothing here frees it.
    fSetNumber(*node, eNodeKind::cUserData, 0.0);
    node->mUserData = data;
    return true;
}

tResult fValueGetUserData(const tValuePath& path, const char* subName, void** data)
{
    const tNode* const node = fResolve(&path, subName);
    // A null data is answered before the path's own error. Otherwise the result is nulled before
    // the kind is tested, so a failed read never leaves an old pointer behind.
    if (data == nullptr)
    {
        return cErrorInvalidArgument;
    }
    *data = nullptr;
    if (node == nullptr || node->mKind != eNodeKind::cUserData)
    {
        return cErrorValuePath;
    }
    *data = node->mUserData;
    return cSuccess;
}
} // namespace Platform::Flash
