#pragma once

// Names of device objects for graphics debuggers: the text is kept on the object as its debug
// name, and read back as graphics debuggers read it (at most 1000 bytes).

#include <string>

namespace Platform::D3d11
{
class tObject;
} // namespace Platform::D3d11

namespace Ekr::Gfx
{
// Nothing for a null object.
void fSetDebugName(Platform::D3d11::tObject* object, const char* name);
// "Null" for a null object, "Unnamed" for one never named, "Unknown Name" when the name cannot
// be read (longer than 1000 bytes), else the name.
std::string fDebugName(const Platform::D3d11::tObject* object);
} // namespace Ekr::Gfx
