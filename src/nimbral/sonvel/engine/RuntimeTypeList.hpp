#pragma once

// The layer's list of run-time types and its start-up clash check, made once per process. Constant
// data; any thread may read it.

#include "nimbral/base/Types.hpp"

namespace nimbral::sonvel
{
// One run-time type of the layer: its full name and its base's (null for a root).
struct RuntimeTypeRow
{
    const char* name;
    const char* base;
};

// The layer's list of run-time types, in namespace groups.
U32 GetRuntimeTypeCount() noexcept;
const RuntimeTypeRow& GetRuntimeTypeRow(U32 index) noexcept;

// The depth of a type of the rows, following its bases down to a root of the rows or to one of
// the core's and neighbouring layers' bases; 0 for a name that is neither.
U32 GetRuntimeTypeDepth(const RuntimeTypeRow* rows, U32 count, const char* name) noexcept;

// Two names with one 32-bit id at one depth would be one type to the kind and exact tests: true
// with the pair named when the rows hold such a pair.
bool FindRuntimeTypeClash(const RuntimeTypeRow* rows, U32 count, const char*& first,
                          const char*& second) noexcept;

// The start-up check of the layer's own list, made once per process: false when it holds a clash.
bool CheckRuntimeTypeList() noexcept;
} // namespace nimbral::sonvel
