#pragma once

// The box in which a 64-bit integer crosses into script, whose integers have 32 bits: an
// instance of the script class "Script64" holding an 8-byte copy. Scripts keep and pass such
// values but cannot read or change them.

#include "engine/base/core/Types.hpp"

namespace Ekr
{
class tScriptVm;

struct tScript64
{
    u64 mValue = 0;

    // Makes the class on first use and binds it as "Script64" in the root table.
    static void fExportScriptInterface(tScriptVm& vm);
};
} // namespace Ekr
