#pragma once

#include "game/level/net/tNetSyncComponent.hpp"

namespace Gav
{
// The unit's state events (fire and overcharge records); its authority decides whether the
// unit runs AI fire and whether its hits count as remote.
class tStateEventSyncComponent : public tNetSyncComponent
{
public:
    using tNetSyncComponent::tNetSyncComponent;
};
} // namespace Gav
