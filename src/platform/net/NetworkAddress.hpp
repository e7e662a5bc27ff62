#pragma once

// The machine's own address on its local network: where a search by broadcast goes out from.

#include <string>

namespace Platform
{
// The first IPv4 address, in dotted form, of an interface that is up, can broadcast and is not
// the loopback, in the order the system lists them; empty when the machine has none.
std::string fLocalNetworkAddress();
} // namespace Platform
