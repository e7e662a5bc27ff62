#pragma once

// The names of keys as the key-binding menus show them: the text the system gives for a virtual
// key's position in the user's keyboard layout. This layer has one fixed layout (English, United
// States): the navigation keys named by their own block ("Up", "Page Up"), not by the numeric
// pad's keys that share their scan codes.

#include <cstdint>
#include <string_view>

namespace Platform
{
// Empty for a key without a name (0, the mouse buttons, unassigned codes).
std::u16string_view fKeyNameText(std::uint32_t virtualKey) noexcept;
} // namespace Platform
