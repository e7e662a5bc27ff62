/*
 * Turns a dotted name into a chain of player path elements and writes or reads the movie variable
 * at its end. fBuild links each element to the one before it and the first to the caller's root;
 * the setters and fGetUserData then hand the last element to the player. An empty path is the
 * common failure state, which the writers answer with false. The root must outlive the path, as
 * the elements keep its address.
 */
#include "engine/ui/tFuiValuePath.hpp"

#include "engine/base/localisation/tLocalizedString.hpp"

namespace Ekr
{
namespace Flash = Platform::Flash;

bool tFuiValuePath::fBuild(const Flash::tValuePath* root, std::string_view text)
{
    // Counts the components so that room is reserved once. Empty pieces do not count: "a..b" gives
    // 2 and "." gives 0. The loop that builds the elements must split in the same way, or it could
    // push more than was reserved.
    u32 components = 0;
    for (std::size_t start = 0; start <= text.size();)
    {
        const std::size_t dot = std::min(text.find('.', start), text.size());
        components += dot > start ? 1 : 0;
        start = dot + 1;
    }
    if (root == nullptr || components == 0)
    {
        return false;
    }
    // From here on the old path is gone, even when the build fails.
    mElements.fSetCount(0);
    // Every element is made in place: none may move once a child refers to it.
    if (!mElements.fReserve(components))
    {
        return false;
    }
    const Flash::tValuePath* parent = root;
    for (std::size_t start = 0; start <= text.size();)
    {
        const std::size_t dot = std::min(text.find('.', start), text.size());
        if (dot > start)
        {
            Flash::tValuePath* const element = mElements.fPushBack(Flash::tValuePath());
            if (!Flash::fValuePathMakeNameRef(*element, parent, text.substr(start, dot - start)))
            {
                // A path cut short would name another variable: it names nothing.
                mElements.fSetCount(0);
                return false;
            }
            parent = element;
        }
        start = dot + 1;
    }
    return true;
}

void tFuiValuePath::fSetToCopyOf(const Flash::tValuePath& element)
{
    // The element must not be one of this path's own, which are dropped before the copy is made.
    mElements.fSetCount(0);
    mElements.fPushBack(element);
}

bool tFuiValuePath::fSetS32(s32 value) const
{
    // The test for an empty path comes first because fLast would index with fCount() - 1, which
    // wraps round to 0xFFFFFFFF at count 0.
    return !fEmpty() && Flash::fValueSetS32(fLast(), nullptr, value);
}

bool tFuiValuePath::fSetU32(u32 value) const
{
    return !fEmpty() && Flash::fValueSetU32(fLast(), nullptr, value);
}

bool tFuiValuePath::fSetF64(f32 value) const
{
    return !fEmpty() && Flash::fValueSetF64(fLast(), nullptr, static_cast<f64>(value));
}

bool tFuiValuePath::fSetString(std::string_view text) const
{
    return !fEmpty() &&
           Flash::fValueSetStringUtf8(fLast(), nullptr, text.data(), static_cast<s32>(text.size()));
}

bool tFuiValuePath::fSetWString(std::u16string_view text) const
{
    return !fEmpty() &&
           Flash::fValueSetStringUtf16(fLast(), nullptr, text.data(), static_cast<s32>(text.size()));
}

bool tFuiValuePath::fSetLocalizedString(const tLocalizedString& text) const
{
    return fSetWString(text.fView());
}

namespace
{
// Writes item i of an array at the path through one element moved from item to item.
template <typename tWrite>
bool fSetArray(const tFuiValuePath& path, u32 count, tWrite&& write)
{
    if (path.fEmpty())
    {
        return false;
    }
    Flash::tValuePath item;
    if (!Flash::fValuePathMakeArrayRef(item, &path.fLast(), 0))
    {
        return false;
    }
    bool written = true;
    // If item 1 of 3 is refused, item 0 stays written, item 2 is not tried and the answer is
    // false.
    for (u32 i = 0; i < count && written; ++i)
    {
        Flash::fValuePathSetArrayIndex(item, static_cast<s32>(i));
        written = write(item, i);
    }
    return written;
}
} // namespace

bool tFuiValuePath::fSetStringArray(const tGrowableArray<tStringPtr>& items) const
{
    return fSetArray(
        *this, items.fCount(),
        [&items](const Flash::tValuePath& item, u32 i)
        {
            // A null string is written as an empty text, so the items after it keep their index.
            const std::string_view text = items[i].fNull() ? std::string_view() : items[i].fView();
            return Flash::fValueSetStringUtf8(item, nullptr, text.data(), static_cast<s32>(text.size()));
        });
}

bool tFuiValuePath::fSetU32Array(const tGrowableArray<u32>& items) const
{
    return fSetArray(*this, items.fCount(),
                     [&items](const Flash::tValuePath& item, u32 i)
                     { return Flash::fValueSetU32(item, nullptr, items[i]); });
}

bool tFuiValuePath::fSetUserData(void* data) const
{
    return !fEmpty() && Flash::fValueSetUserData(fLast(), nullptr, data);
}

void* tFuiValuePath::fGetUserData() const
{
    void* data = nullptr;
    if (fEmpty() || Flash::fValueGetUserData(fLast(), nullptr, &data) != Flash::cSuccess)
    {
        return nullptr;
    }
    return data;
}
} // namespace Ekr
