#pragma once

// A reference to a named track of an animated entity: the motion state of that name on the
// motion map of the animatable its logic owns, started with a table of named whole numbers (a
// weapon's "Recoil" with "MuzzleID" and "BankID"). The logic is held weakly: once it is gone,
// or its map no longer has the state, the reference is blocked and a start does nothing.
// Main thread.

#include "engine/base/core/Types.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"

#include <initializer_list>
#include <utility>

namespace Ekr
{
class tAnimatable;
class tEntity;
} // namespace Ekr

namespace Gav
{
class tAnimTrackRef
{
public:
    using tParam = std::pair<const char*, Ekr::s32>;

    // Looks the track up on the entity's logic's animatable; false, and the reference empty,
    // when the entity, its logic, the animatable, its motion map or the state is missing.
    bool fFind(Ekr::tEntity* entity, const Ekr::tStringPtr& name);
    void fClear();
    bool fValid() const noexcept { return !mName.fEmpty(); }
    // Empty, or the animatable or its state gone.
    bool fBlocked() const;
    // Runs the state with a table of the parameters; true when it ran.
    bool fStart(std::initializer_list<tParam> params) const;
    const Ekr::tStringPtr& fName() const noexcept { return mName; }

private:
    Ekr::tAnimatable* fAnimatable() const;

    Ekr::tEntityWeakPtr mLogic;
    Ekr::tStringPtr mName;
};
} // namespace Gav
