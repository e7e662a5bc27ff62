// The entry functions that start the product itself: the public creation of an engine instance
// gives it the product's main half, so that an engine created the documented way runs.
#include "nimbral/sonvel/engine/EntryFunctions.hpp"

#include "nimbral/product/ProductSonvelImpl_Main.hpp"
#include "nimbral/sonvel/engine/RuntimeTypeList.hpp"

namespace nimbral::sonvel
{
EResult CreateInstance(Core* creator, const InterfaceVersion& version) noexcept
{
    CheckInterfaceVersion(version);
    // Two types of the layer that one id names would mistake each other's events.
    if (!CheckRuntimeTypeList())
        return EResult::Failed;
    // A maker installed before (a test's recording half) is kept.
    SetDefaultEngineHalfFactory(&ProductSonvelImpl_Main::MakeEngineHalf);
    if (creator)
        CreateEngineInstance(*creator);
    return GetEngineInstance() ? EResult::Ok : EResult::Failed;
}
} // namespace nimbral::sonvel
