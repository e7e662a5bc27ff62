#pragma once

// A state component that stands for one unit: it links the unit it was attached to, which it no
// longer reaches once the unit is gone.

#include "game/unit/tUnitLogic.hpp"

#include "engine/scene/world/tEntityWeakPtr.hpp"

namespace Gav
{
template <typename tBase>
class tUnitLinkedSync : public tBase
{
public:
    using tBase::tBase;
    tUnitLogic* fUnit() const noexcept { return static_cast<tUnitLogic*>(mUnit.fGet()); }

protected:
    void fLink(tUnitLogic& unit) { mUnit.fReset(&unit); }

private:
    Ekr::tEntityWeakPtr mUnit;
};
} // namespace Gav
