#pragma once

// The game's script export: the registrations that make every game class visible to the script
// VM and every game data provider visible to the Flash UI, in one fixed order. A class derived
// from another is registered after its base, since the script bridge makes a derived class
// from its base's class object. Rows whose classes the game does not have yet keep their place
// and do nothing; a row is filled by naming its registration in the table.

#include "engine/base/core/Types.hpp"

#include <functional>
#include <span>

namespace Ekr
{
class tScriptVm;
} // namespace Ekr

namespace Gav
{
class tGameApp;

namespace GameScriptExport
{
using tRegistration = void (*)(tGameApp& app, Ekr::tScriptVm& vm);

struct tRow
{
    // What the row registers: script class names (a namespace table's name before a dot), or
    // the Flash UI classes and functions; empty for a row that registers nothing.
    const char* mRegisters;
    // Null until the row's classes exist.
    tRegistration mRegister;
};

inline constexpr Ekr::u32 cRowCount = 142;

// The rows in the order they run.
std::span<const tRow, cRowCount> fRows() noexcept;

// Runs every row in order; the observer, when given, hears each row's index after it ran.
void fRun(tGameApp& app, Ekr::tScriptVm& vm, const std::function<void(Ekr::u32 row)>& observer = {});
} // namespace GameScriptExport
} // namespace Gav
