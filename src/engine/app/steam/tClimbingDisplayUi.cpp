/*
 * Lets the Flash UI call into a climbing display by name. The constructor registers functions with
 * the data store; each takes an untyped instance pointer, turns it back into the display and
 * returns the answer as an integer, a text or an object with its class. It also supplies the rule
 * that picks the player's own value when no other rule is installed.
 */
#include "engine/app/steam/tClimbingDisplayUi.hpp"

#include "engine/base/text/StringUtil.hpp"
#include "engine/ui/tFuiDataStore.hpp"

#include <cstring>

namespace Ekr
{
namespace
{
// On false, out keeps what it held, so the result has to be tested before out is used.
bool fClimbUiInt(const tDataValue& value, s32& out)
{
    if (value.fType() != tDataValue::cInt32 || value.fPayload() == nullptr)
    {
        return false;
    }
    std::memcpy(&out, value.fPayload(), sizeof(out));
    return true;
}

// The cast is unchecked: instance must point to a tPlayerClimbingDisplay.
tPlayerClimbingDisplay& fClimbUiDisplay(void* instance)
{
    return *static_cast<tPlayerClimbingDisplay*>(instance);
}
} // namespace

tClimbingDisplayUi::tClimbingDisplayUi(tFuiDataStore& store)
{
    // A value function installed before this object is made stays in place.
    if (fClimbingValueFunction() == nullptr)
    {
        fSetClimbingValueFunction(&fDefaultValue, 0);
    }
    tSingleBoardClimbingInfo::fExportDataStoreClass(store);
    using tIntFunction = tDataStoreFunction::tIntFunction;
    store.fRegisterClass(cDisplayClassName)
        .fAddFunction(
            {"AdvanceNextBoard", tIntFunction([](void* i, tFuiFunctionArgs&)
                                              { return fClimbUiDisplay(i).fAdvanceNextBoard() ? 1 : 0; })})
        .fAddFunction(
            {"CurrentBoardReady", tIntFunction([](void* i, tFuiFunctionArgs&)
                                               { return fClimbUiDisplay(i).fCurrentBoardReady() ? 1 : 0; })})
        .fAddFunction({"CurrentBoardId", tDataStoreFunction::tTextFunction(
                                             [](void* i, tFuiFunctionArgs&)
                                             {
                                                 const std::u16string id = StringUtil::fUtf8ToWide(
                                                     fClimbUiDisplay(i).fCurrentBoardId().fView());
                                                 tLocalizedString text;
                                                 text.fSet(id.c_str(), static_cast<s32>(id.size()));
                                                 return text;
                                             })})
        .fAddFunction({"ForLocalPlayerBoard",
                       tDataStoreFunction::tObjectFunction(
                           [&store](void* i, tFuiFunctionArgs& args)
                           {
                               tDataStoreObject object;
                               object.mInstance =
                                   fClimbUiDisplay(i).fForLocalPlayerBoard(tStringPtr(args.fNextString()));
                               // The class is looked up by name at each call, and only for a board
                               // that was found; otherwise the object goes back with a null
                               // instance.
                               if (object.mInstance != nullptr)
                               {
                                   object.mClass =
                                       store.fFindClass(tSingleBoardClimbingInfo::cDataStoreClassName);
                               }
                               return object;
                           })});
}

tDataValue tClimbingDisplayUi::fDefaultValue(uintptr_t, const tStringPtr&, const tDataValue& boardValue,
                                             const tDataValue& localValue)
{
    s32 board = 0;
    s32 local = 0;
    const bool hasBoard = fClimbUiInt(boardValue, board);
    const bool hasLocal = fClimbUiInt(localValue, local);
    tDataValue result;
    if (hasBoard || hasLocal)
    {
        // The larger value wins: board 120 and local 90 give 120. The flags keep a missing side
        // from counting as 0, so a lone board value of -5 stays -5. With neither side the result
        // stays unset.
        result.fSetS32(!hasLocal ? board : (!hasBoard ? local : (board > local ? board : local)));
    }
    return result;
}
} // namespace Ekr
