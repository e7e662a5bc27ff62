#pragma once

#include "nimbral/core/ProductImpl.hpp"

namespace nimbral::sonvel::engine
{
// The engine's initialisation parameters; copied field by field.
class SEngineParamInit : public IProductParamInit
{
public:
    NIMBRAL_DYNAMIC_TYPE(SEngineParamInit, "nimbral::sonvel::engine::SEngineParamInit", IProductParamInit)

    // Groups instead of sessions; no home session record.
    bool groupMode = false;
    // Creation flag 2 for the engine's sockets.
    bool socketCreationFlag = false;
    U32 maximumSessions = 1;
    U32 maximumPeers = 32;
    U32 maximumObjects = 1024;
};
} // namespace nimbral::sonvel::engine
