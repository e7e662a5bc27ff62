/*
 * Sets and reads the debug name of a device object, with a fixed text for each case in which there
 * is no name to give.
 */
#include "engine/gfx/device/DebugNames.hpp"

#include "platform/gfx/D3d11.hpp"

namespace Ekr::Gfx
{
namespace D3d = Platform::D3d11;

namespace
{
// The bytes a name is read into.
constexpr std::size_t cNameBytes = 1000;
} // namespace

void fSetDebugName(D3d::tObject* object, const char* name)
{
    if (object != nullptr)
    {
        object->SetDebugName(name);
    }
}

std::string fDebugName(const D3d::tObject* object)
{
    if (object == nullptr)
    {
        return "Null";
    }
    std::string name;
    const D3d::tResult result = object->GetDebugName(&name);
    if (result == D3d::cNotFound)
    {
        return "Unnamed";
    }
    // A name of exactly 1000 bytes is returned whole; one of 1001 gives "Unknown Name".
    return result == D3d::cOk && name.size() <= cNameBytes ? name : "Unknown Name";
}
} // namespace Ekr::Gfx
