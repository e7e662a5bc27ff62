#pragma once

// Native materials built from the stored materials of scene, mesh, effect and font files. The
// base values (flags, render state, material file) are copied for every kind; each kind the
// renderer draws also takes its own values. Resources the record names (the material file, the
// textures) are looked up in the depot; without one they stay empty.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/scene/render/tMaterial.hpp"

namespace Ekr
{
class tResourceDepot;
} // namespace Ekr

namespace Ekr::lip
{
struct tMaterial;
struct tTextureReference;
} // namespace Ekr::lip

namespace Ekr::Gfx
{
// The native material of a loaded (relocated) stored material; null for a class id that is no
// material kind, and for a ground-cover chain nested too deep.
tRefCounterPtr<tMaterial> fMakeMaterial(const lip::tMaterial& record, tResourceDepot* depot);
// A stored texture reference as the native one: the depot's texture resource of the path it
// names (none without a depot or a path) with its filter and address modes.
void fSetStoredTexture(tTextureReference& texture, const lip::tTextureReference& record, tResourceDepot* depot);
} // namespace Ekr::Gfx
