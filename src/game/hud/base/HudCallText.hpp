#pragma once

// The text form of an argument of a call the game makes on a HUD script, as the HUD elements
// keep their calls: booleans as "true"/"false", texts as they are, objects as "object" or
// "null", numbers in decimal, vectors and colours as "(x y ...)".

#include "engine/base/localisation/tLocalizedString.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tVector.hpp"
#include "engine/script/tScriptObject.hpp"

#include <string>
#include <type_traits>

namespace Gav::Gui
{
inline std::string fHudArgumentText(bool value)
{
    return value ? "true" : "false";
}
inline std::string fHudArgumentText(const char* value)
{
    return value != nullptr ? value : "null";
}
inline std::string fHudArgumentText(const std::string& value)
{
    return value;
}
inline std::string fHudArgumentText(const Ekr::tStringPtr& value)
{
    return value.fCStr();
}
// A script value (a table of named arguments, an instance).
inline std::string fHudArgumentText(const Ekr::tScriptObject& value)
{
    return value.fIsNull() ? "null" : "object";
}
inline std::string fHudArgumentText(const Ekr::Math::tVec4f& value)
{
    return "(" + std::to_string(value.x) + " " + std::to_string(value.y) + " " + std::to_string(value.z) +
           " " + std::to_string(value.w) + ")";
}
inline std::string fHudArgumentText(const Ekr::tLocalizedString& value)
{
    return value.fToCString();
}
inline std::string fHudArgumentText(const Ekr::Math::tVec2f& value)
{
    return "(" + std::to_string(value.x) + " " + std::to_string(value.y) + ")";
}
inline std::string fHudArgumentText(const Ekr::Math::tVec3f& value)
{
    return "(" + std::to_string(value.x) + " " + std::to_string(value.y) + " " + std::to_string(value.z) +
           ")";
}
template <typename T>
std::string fHudArgumentText(const T& value)
{
    if constexpr (std::is_pointer_v<T>)
    {
        return value != nullptr ? "object" : "null";
    }
    else
    {
        return std::to_string(value);
    }
}
} // namespace Gav::Gui
