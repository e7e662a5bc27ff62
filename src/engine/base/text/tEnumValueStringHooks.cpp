#include "engine/base/text/tEnumValueStringHooks.hpp"

namespace Ekr
{
namespace
{
// Main thread only: installed before the engine starts and read by its start-up and frames.
struct tHooks
{
    tEnumValueStringHooks::tToValueString mToValueString;
    tEnumValueStringHooks::tToValue mToValue;
};

tHooks& fHooks()
{
    // Never destroyed: a static object's destructor may still convert at exit.
    static auto* hooks = new tHooks;
    return *hooks;
}
} // namespace

void tEnumValueStringHooks::fInstall(tToValueString toValueString, tToValue toValue)
{
    fHooks().mToValueString = std::move(toValueString);
    fHooks().mToValue = std::move(toValue);
}

std::string tEnumValueStringHooks::fValueString(s32 kind, s32 value)
{
    const tHooks& hooks = fHooks();
    return hooks.mToValueString ? hooks.mToValueString(kind, value) : std::string();
}

s32 tEnumValueStringHooks::fValue(s32 kind, std::string_view valueString)
{
    const tHooks& hooks = fHooks();
    return hooks.mToValue ? hooks.mToValue(kind, valueString) : -1;
}
} // namespace Ekr
