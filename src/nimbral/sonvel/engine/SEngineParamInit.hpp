#pragma once

// The engine's initialisation parameters. A record the game fills and the engine copies on the
// thread that initialises it.

#include "nimbral/core/ProductImpl.hpp"

namespace nimbral::punch
{
class PunchClient;
}

namespace nimbral::sonvel::engine
{
// The engine's initialisation parameters; copied field by field.
class SEngineParamInit : public IProductParamInit
{
public:
    NIMBRAL_DYNAMIC_TYPE(SEngineParamInit, "nimbral::sonvel::engine::SEngineParamInit", IProductParamInit)

    // The record's five fields in their order: the most sessions; groups instead of sessions (no
    // home session record); a byte and a word the engine does not read yet; creation flag 2 for
    // the engine's sockets.
    U32 maximumSessions = 1;
    bool groupMode = false;
    U8 reservedFlag = 0;
    U32 reservedWord = 0;
    bool socketCreationFlag = false;
    // Beyond the record's five, for the engine's own use.
    U32 maximumPeers = 32;
    U32 maximumObjects = 1024;
    // NAT traversal for the peer manager: peers are found through the traversal module this client
    // reaches (set, it must outlive the engine's run; the engine takes its own reference). The
    // switch without a client only logs that the traversal cannot start.
    bool natTraversal = false;
    punch::PunchClient* punchClient = nullptr;
};
} // namespace nimbral::sonvel::engine
