#pragma once

// The machine id that the game start event carries: the hardware address of the network adapter,
// as 12 lower-case hexadecimal digits, or "" when the machine shows no usable one.

#include "avuservices/log/string.hpp"

#include <cstdint>

namespace avuservices
{

// Exactly 6 bytes, not all zero, neither multicast nor locally administered, and not from a
// virtual-machine maker's range.
bool isUsableMacAddress(const uint8_t* address, uint32_t length) noexcept;

// The adapter the system routes through towards the host of `eventsUrl`; failing that, the first
// adapter with a usable address.
String getMachineId(const String& eventsUrl);

} // namespace avuservices
