#pragma once

// What the events' initialisers make of their parameters.
//
// Pure helpers over the caller's values.

#include "vorn/text/String.hpp"

namespace nimbral::sonvel
{
// A text parameter: a copy, empty for none.
inline Vorn::String TextOf(const char* text) noexcept
{
    return Vorn::String(text ? text : "");
}

// A value passed by pointer, or the field's default for none.
template <class T>
T ValueOf(const T* value, const T& none) noexcept
{
    return value ? *value : none;
}
} // namespace nimbral::sonvel
