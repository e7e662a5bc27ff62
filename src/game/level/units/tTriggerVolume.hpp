#pragma once

// One trigger volume: a box or sphere entity whose row of the trigger-volume table says what
// it does. Its standing spatial query looks for units at the row's period; each refresh is
// turned into calls of the owner's script methods for the units that entered, stayed or left.
// A volume without a row, volume entity or owner is an inert record: it queries and calls
// nothing.
//
// The time step (`fStep`) runs on the owner's co-render worker and touches only the query and
// the changed flag; `fUpdate` and every script call run on the main thread the next frame.

#include "engine/base/containers/tHashTable.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/scene/proximity/tProximity.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "engine/script/tScriptFunction.hpp"

namespace Gav
{
class tLevelUnit;

class tTriggerVolume
{
public:
    using tInsideMap = Ekr::tHashTable<const Ekr::tEntity*, Ekr::tEntityWeakPtr>;

    tTriggerVolume();
    tTriggerVolume(Ekr::tEntity* volume, Ekr::tEntity* owner);
    tTriggerVolume(const tTriggerVolume& other);
    tTriggerVolume& operator=(const tTriggerVolume& other);
    ~tTriggerVolume();

    bool fIsInert() const noexcept { return mProximity == nullptr; }
    const Ekr::tStringPtr& fName() const noexcept { return mName; }
    // The volume entity, null once it is gone.
    Ekr::tEntity* fVolume() const noexcept { return mVolume.fGetEntity(); }
    Ekr::tProximity* fProximity() const noexcept { return mProximity.fGetRawPtr(); }
    const tInsideMap& fInside() const noexcept { return mInside; }
    bool fChanged() const noexcept { return mChanged != 0; }

    // The time step: refreshes the query when its countdown runs out.
    void fStep(Ekr::f32 frameTime);
    // The frame's processing: the query's clean-up, and the calls after a refresh.
    void fUpdate();
    // Whether the unit counts for this volume: its type passes the row's filter and, when the
    // row asks for it, a player controls it.
    bool fCounts(const tLevelUnit& unit) const;

private:
    void fProcessChanges();
    // The owner's method with the unit's script instance.
    void fCallWithUnit(const Ekr::tScriptFunction& function, tLevelUnit& unit) const;

    Ekr::tStringPtr mName;
    Ekr::tEntityWeakPtr mOwner;
    Ekr::tEntityWeakPtr mVolume;
    Ekr::tRefCounterPtr<Ekr::tProximity> mProximity;
    Ekr::tScriptFunction mOnEnter;
    Ekr::tScriptFunction mOnUpdate;
    Ekr::tScriptFunction mOnExit;
    Ekr::u8 mUnderUserControlOnly = 0;
    Ekr::u32 mChanged = 0;
    Ekr::Math::tMat3f mOwnerMatrix;
    tInsideMap mInside;
};
} // namespace Gav
