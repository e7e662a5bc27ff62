/*
 * Gives scripts a MeshEntity class that cannot be constructed and serves only to hold one static
 * function over an entity tree.
 */
#include "engine/gfxscene/MeshScriptExports.hpp"

#include "engine/gfxscene/tMeshEntity.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Ekr
{
namespace
{
Math::tAabbf fCombinedWorldSpaceBox(tEntity* root)
{
    // Without a root the box is inverted, minimum above maximum, so growing it by an ordinary box
    // yields that box.
    return root != nullptr
               ? Gfx::fCombinedMeshWorldSpaceBox(*root)
               : Math::tAabbf(Math::tVec3f(1e10f, 1e10f, 1e10f), Math::tVec3f(-1e10f, -1e10f, -1e10f));
}
} // namespace

void fExportMeshEntity(tScriptVm& vm)
{
    vm.fRootTable().fBind(
        "MeshEntity",
        tScriptClass<Gfx::tMeshEntity, tScriptNoConstructor<Gfx::tMeshEntity>>(vm.fVm()).fStaticFunc(
            "CombinedWorldSpaceBox", &fCombinedWorldSpaceBox));
}

void fRegisterMeshScriptExporters() noexcept
{
    tScriptVm::fSetEngineExporter(tScriptVm::cExportMeshEntity, &fExportMeshEntity);
}
} // namespace Ekr
