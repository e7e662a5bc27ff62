#pragma once

// What one component writes at a send, as bytes, and handing bytes to a component, for the tests
// of the state kinds.

#include "game/level/net/tNetSyncComponent.hpp"

#include "engine/base/files/tBinaryStream.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Gav::NetSyncBytes
{
using tBytes = std::vector<Ekr::u8>;

// Empty when the component had nothing to send (and then it wrote nothing).
inline tBytes fSent(tNetSyncComponent& sync)
{
    Ekr::tBinaryStream out;
    const bool wrote = sync.fSerialize(out);
    tBytes bytes(out.fBuffer().fBegin(), out.fBuffer().fBegin() + out.fBuffer().fCount());
    EXPECT_EQ(wrote, !bytes.empty());
    return bytes;
}

inline void fGive(tNetSyncComponent& sync, const tBytes& bytes)
{
    Ekr::tBinaryStream in(bytes.data(), static_cast<Ekr::u32>(bytes.size()));
    sync.fDeserialize(in);
}
} // namespace Gav::NetSyncBytes
