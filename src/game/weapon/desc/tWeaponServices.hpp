#pragma once

// What the weapons ask of the application: the files an upgrade row names and the files of a
// descriptor, which the application adds to its resource list; the tracer table's rows and
// textures and the game effects' files the descriptors name; and the fire records of every
// bank, which a replicated weapon state would hear. These answers are the weapons' without it:
// no file is kept, no tracer or effect has a row or a file, and nothing is reported.

#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "game/services/tService.hpp"

#include <functional>

namespace Ekr
{
class tStringPtr;
} // namespace Ekr

namespace Gav
{
class tWeaponBank;
struct tWeaponFireRecord;

class tWeaponServices : public tService<tWeaponServices>
{
public:
    virtual ~tWeaponServices() = default;

    // A file an upgrade row or a script override names.
    virtual void fPreloadUpgradeFile(const Ekr::tFilePathPtr& /*path*/) {}
    // A file of a descriptor under WeaponStation_PermaResources: a scene file (true) or a
    // texture; never an empty path.
    virtual void fPreloadFile(const Ekr::tFilePathPtr& /*path*/, bool /*scene*/) {}
    // The row of a tracer name in the session's tracer table, -1 when it has none; never asked
    // for an empty name.
    virtual Ekr::s32 fTracerIndex(const Ekr::tStringPtr& /*name*/) { return -1; }
    // The texture of a tracer row; the null path for a row without one.
    virtual Ekr::tFilePathPtr fTracerTexture(Ekr::u16 /*tracerType*/) { return Ekr::tFilePathPtr(); }
    // Hands each scene file of the named game effect to the visitor.
    virtual void fEffectFiles(const Ekr::tStringPtr& /*effect*/,
                              const std::function<void(const Ekr::tFilePathPtr&)>& /*visitor*/)
    {
    }
    // A bank fired a weapon, ended its fire, fired a lock-on volley, or began or stopped
    // charging.
    virtual void fOnFireRecord(tWeaponBank& /*bank*/, const tWeaponFireRecord& /*record*/) {}
};
} // namespace Gav
