/*
 * Binds four hinge fields to the script class and hands the binding function to the script VM as a
 * callback.
 */
#include "engine/scene/vehicles/VehicleScriptExports.hpp"

#include "engine/scene/vehicles/tOneWayHinge.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Ekr
{
using Physics::tOneWayHinge;

void fExportOneWayHinge(tScriptVm& vm)
{
    // Scripts reach the fields through member pointers, with no setter between: writing Angle does
    // not clamp it to the limits here.
    vm.fNamespace("Physics").fBind("OneWayHinge",
                                   tScriptClass<tOneWayHinge, tScriptNoConstructor<tOneWayHinge>>(vm.fVm())
                                       .fVar("Angle", &tOneWayHinge::mAngle)
                                       .fVar("LowerLimit", &tOneWayHinge::mLowerLimit)
                                       .fVar("UpperLimit", &tOneWayHinge::mUpperLimit)
                                       .fVar("Damping", &tOneWayHinge::mDamping));
}

void fRegisterVehicleScriptExporters() noexcept
{
    tScriptVm::fSetEngineExporter(tScriptVm::cExportOneWayHinge, &fExportOneWayHinge);
}
} // namespace Ekr
