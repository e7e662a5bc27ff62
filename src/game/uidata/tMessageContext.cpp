/*
 * Fixed arrays with a fill count back each list of a message's texts, icons and numbers. An add
 * writes the slot at the count and then raises it, so the filled slots run from 0 without gaps and
 * every read checks its index against that count. The UI functions registered at the end go
 * through the same checked getters, so a movie can't reach an unfilled slot.
 */
#include "game/uidata/tMessageContext.hpp"

#include "engine/ui/tFuiDataStore.hpp"

namespace Gav
{
bool tMessageContext::fAddString(const Ekr::tLocalizedString& text)
{
    if (mStringCount >= cMaxStrings)
    {
        return false;
    }
    // The count is both the next free slot and the number filled: the first text goes to slot 0
    // and leaves the count at 1.
    mStrings[mStringCount++] = text;
    return true;
}

bool tMessageContext::fAddIcon(const Ekr::tFilePathPtr& path)
{
    if (mIconCount >= cMaxIcons)
    {
        return false;
    }
    mIcons[mIconCount++] = path;
    return true;
}

bool tMessageContext::fAddValue(Ekr::s32 value)
{
    if (mValueCount >= cMaxValues)
    {
        return false;
    }
    mValues[mValueCount++] = value;
    return true;
}

Ekr::tLocalizedString tMessageContext::fStringAt(Ekr::u32 index) const
{
    return index < mStringCount ? mStrings[index] : Ekr::tLocalizedString();
}

Ekr::tFilePathPtr tMessageContext::fIconAt(Ekr::u32 index) const
{
    return index < mIconCount ? mIcons[index] : Ekr::tFilePathPtr();
}

void tMessageContext::fReleaseIcons()
{
    // The unsigned index is tested before it is lowered, so with two slots the body sees 1, then
    // 0, and stops without wrapping. It covers the whole array rather than the filled part.
    // Neither release touches the numbers or their count.
    for (Ekr::u32 i = cMaxIcons; i-- > 0;)
    {
        mIcons[i] = Ekr::tFilePathPtr();
    }
    mIconCount = 0;
}

void tMessageContext::fReleaseStrings()
{
    for (Ekr::u32 i = cMaxStrings; i-- > 0;)
    {
        mStrings[i] = Ekr::tLocalizedString();
    }
    mStringCount = 0;
}

namespace
{
// The cast is unchecked: the instance must be the address of a tMessageContext, bound under
// cDataStoreName.
const tMessageContext& fContext(void* instance) noexcept
{
    return *static_cast<const tMessageContext*>(instance);
}

// A negative index from a movie reads as past the end.
Ekr::u32 fMessageIndex(Ekr::tFuiFunctionArgs& args) noexcept
{
    const Ekr::s32 index = args.fNextInt();
    // No count exceeds 4, so this value fails each getter's index test: "valueAt" with -1 gives 0,
    // "stringAt" an empty text.
    return index < 0 ? 0xFFFFFFFFu : static_cast<Ekr::u32>(index);
}
} // namespace

void tMessageContext::fExportFuiInterface()
{
    using tFunction = Ekr::tDataStoreFunction;
    Ekr::tFuiDataStore::fInstance()
        .fRegisterClass(cDataStoreName)
        .fAddFunction({"stringCount", tFunction::tIntFunction(
                                          [](void* context, Ekr::tFuiFunctionArgs&) {
                                              return static_cast<Ekr::s32>(fContext(context).fStringCount());
                                          })})
        .fAddFunction({"stringAt", tFunction::tTextFunction(
                                       [](void* context, Ekr::tFuiFunctionArgs& args)
                                       { return fContext(context).fStringAt(fMessageIndex(args)); })})
        .fAddFunction({"iconCount", tFunction::tIntFunction(
                                        [](void* context, Ekr::tFuiFunctionArgs&)
                                        { return static_cast<Ekr::s32>(fContext(context).fIconCount()); })})
        .fAddFunction({"iconAt", tFunction::tTextFunction(
                                     [](void* context, Ekr::tFuiFunctionArgs& args) {
                                         // The path returned by value lives until the end of this
                                         // expression, so its characters are still there while the
                                         // text is made from them.
                                         return Ekr::tLocalizedString::fFromCString(
                                             fContext(context).fIconAt(fMessageIndex(args)).fCStr());
                                     })})
        .fAddFunction({"valueCount", tFunction::tIntFunction(
                                         [](void* context, Ekr::tFuiFunctionArgs&)
                                         { return static_cast<Ekr::s32>(fContext(context).fValueCount()); })})
        .fAddFunction({"valueAt",
                       tFunction::tIntFunction([](void* context, Ekr::tFuiFunctionArgs& args)
                                               { return fContext(context).fValueAt(fMessageIndex(args)); })});
}
} // namespace Gav
