#pragma once

// Two strings side by side, each owning its share of its buffer; destroying the pair releases both.
// One thread uses a pair at a time.

#include "vorn/containers/Pair.hpp"
#include "vorn/text/String.hpp"

namespace Vorn
{
// Two strings side by side; destroying the pair releases both buffers.
using StringPair = Pair<String, String>;
using WStringPair = Pair<WString, WString>;
} // namespace Vorn
