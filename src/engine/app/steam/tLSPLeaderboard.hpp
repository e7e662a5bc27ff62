#pragma once

// A board reader for scripts on a platform without a leaderboard service: every member of a
// board reader is there and callable, and none of them reads anything, so a script sees an
// empty board whose reads finish at once.

#include "engine/base/core/Types.hpp"

namespace Ekr
{
class tScriptVm;

class tLSPLeaderboard
{
public:
    // Registers "LSPLeaderboard" in the root table.
    static void fExportScriptInterface(tScriptVm& vm);

private:
    // Nothing reads or writes it: the class only needs a native object behind each instance.
    u32 mUnused = 0;
};
} // namespace Ekr
