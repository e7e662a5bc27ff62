#pragma once

// The UI layer of the climbing display: installs the default value of the player's own row when
// no other is installed, and registers the data-store classes through which the Flash UI asks
// the display to move to the next ready board, whether the current one is ready, its id, and
// the board object of an id.

#include "engine/app/steam/tPlayerClimbingDisplay.hpp"

namespace Ekr
{
class tFuiDataStore;

class tClimbingDisplayUi
{
public:
    static constexpr const char* cDisplayClassName = "class Ekr::tPlayerClimbingDisplay";

    explicit tClimbingDisplayUi(tFuiDataStore& store);

    // The default value of the player's own row: the better of the player's value on the board
    // and their current value (boards keep a player's best score).
    static tDataValue fDefaultValue(uintptr_t context, const tStringPtr& aggregation,
                                    const tDataValue& boardValue, const tDataValue& localValue);
};
} // namespace Ekr
