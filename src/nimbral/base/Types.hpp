#pragma once

// The fixed-width names of the base library, used unqualified throughout Nimbral.

#include "vorn/base/Types.hpp"

namespace nimbral
{
using Vorn::F32;
using Vorn::F64;
using Vorn::S16;
using Vorn::S32;
using Vorn::S64;
using Vorn::S8;
using Vorn::U16;
using Vorn::U32;
using Vorn::U64;
using Vorn::U8;
} // namespace nimbral
