#pragma once

// The box in which a 64-bit integer crosses into script, whose integers have 32 bits: an
// instance of the script class "Script64" holding an 8-byte copy. Scripts keep and pass such
// values but cannot read or change them; one that script makes itself holds 0.
//
// The class is made once per VM, by its first registration; each box's 8 bytes come from the
// global heap and go back there when the VM releases the instance.

#include "engine/base/core/Types.hpp"
#include "squirrel/squirrel.h"

#include <cstddef>

namespace Ekr
{
class tScriptVm;

struct tScript64
{
    u64 mValue = 0;

    // From the global heap; a failed allocation leaves the instance without a box.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    // Makes the class on first use in the VM and binds it as "Script64" in the root table.
    static void fExportScriptInterface(tScriptVm& vm);
};

// Pushes a new "Script64" instance holding the value (null when the class is not made).
void fPushScript64(HSQUIRRELVM vm, u64 value) noexcept;
// The value of the "Script64" instance at the stack slot; 0 for anything else.
u64 fGetScript64(HSQUIRRELVM vm, SQInteger index) noexcept;
} // namespace Ekr
