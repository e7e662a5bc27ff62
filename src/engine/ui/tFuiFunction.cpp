/*
 * Binds a function path to one movie's player and calls it with arguments the caller lays out as
 * an array. The fast name and the player it was made for are kept together, and a call uses both,
 * so fCreate must run before fExecute can reach a movie. The argument makers fill in a type tag
 * and either a number or a borrowed pointer; they copy no text.
 */
#include "engine/ui/tFuiFunction.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/ui/FuiServices.hpp"

namespace Ekr
{
namespace Flash = Platform::Flash;

Flash::tFastName tFuiFastName::fCreate(std::string_view name, tFuiPlayer* player)
{
    if (player != mPlayer.fGetRawPtr())
    {
        mPlayer = player;
    }
    // Taken after the player is replaced, because the fast name must come from the player that
    // later calls will use.
    const Flash::tPlayer handle = mPlayer ? mPlayer->fHandle() : Flash::tPlayer::cNone;
    mName = Flash::fPlayerCreateFastName(handle, name.data(), static_cast<s32>(name.size()));
    return mName;
}

void tFuiFunction::fExecute(const Flash::tArgument* arguments, u32 count) const
{
    static tDevVarEnum report("Fui_Errors_FuiCallDataBaseExecuteFailed", cFuiErrorWarning, fFuiErrorLevels());
    static_cast<void>(report);
    if (mPlayer)
    {
        Flash::fPlayerCallFunction(mPlayer->fHandle(), nullptr, mName, static_cast<s32>(count), arguments);
    }
}

Flash::tArgument tFuiFunction::fNumber(f64 value) noexcept
{
    Flash::tArgument argument;
    argument.mType = Flash::cTypeNumber;
    argument.mNumber = value;
    return argument;
}

Flash::tArgument tFuiFunction::fBool(bool value) noexcept
{
    Flash::tArgument argument;
    argument.mType = Flash::cTypeBoolean;
    argument.mNumber = value ? 1.0 : 0.0;
    return argument;
}

Flash::tArgument tFuiFunction::fString(std::string_view text) noexcept
{
    Flash::tArgument argument;
    argument.mType = Flash::cTypeStringUtf8;
    // A default-made view has a null pointer; it becomes an empty text so that the argument never
    // carries null.
    argument.mPointer = text.data() != nullptr ? text.data() : "";
    argument.mLength = static_cast<u32>(text.size());
    return argument;
}

Flash::tArgument tFuiFunction::fWide(std::u16string_view text) noexcept
{
    Flash::tArgument argument;
    argument.mType = Flash::cTypeStringUtf16;
    argument.mPointer = text.data() != nullptr ? text.data() : u"";
    // Counted in UTF-16 units, not bytes: u"wide" gives 4.
    argument.mLength = static_cast<u32>(text.size());
    return argument;
}

Flash::tArgument tFuiFunction::fPath(const Flash::tValuePath& path) noexcept
{
    Flash::tArgument argument;
    argument.mType = Flash::cTypeValuePath;
    argument.mPointer = &path;
    return argument;
}
} // namespace Ekr
