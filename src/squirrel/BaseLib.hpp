#pragma once

// The functions every VM has in its root table from the start.

#include "squirrel/squirrel.h"

namespace Sq
{

void registerBaseLib(HSQUIRRELVM v);

} // namespace Sq
