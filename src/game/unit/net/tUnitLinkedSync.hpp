#pragma once

// A state component that stands for one unit: it links the unit it was attached to, which it no
// longer reaches once the unit is gone. The unit's class is a parameter so that the components
// the unit's own header holds can use this with only its declaration.

#include "engine/scene/world/tEntityWeakPtr.hpp"

namespace Gav
{
class tUnitLogic;

template <typename tBase, typename tUnit = tUnitLogic>
class tUnitLinkedSync : public tBase
{
public:
    using tBase::tBase;
    tUnit* fUnit() const noexcept { return static_cast<tUnit*>(mUnit.fGet()); }

protected:
    void fLink(tUnit& unit) { mUnit.fReset(&unit); }

private:
    Ekr::tEntityWeakPtr mUnit;
};
} // namespace Gav
