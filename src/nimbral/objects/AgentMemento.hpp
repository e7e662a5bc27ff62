#pragma once

#include "nimbral/objects/Agent.hpp"
#include "nimbral/sonvel/ObjectTypeRegistry_Common.hpp"

namespace nimbral::sonvel
{
// The agent of one memento entry of an object's type, with the entry's three memento parameters.
class AgentMemento : public Agent
{
public:
    NIMBRAL_DYNAMIC_TYPE(AgentMemento, "nimbral::sonvel::AgentMemento", Agent)

    AgentMemento(NetObject& owner, const U32 (&parameters)[3]) noexcept
        : Agent(owner), mParameters{parameters[0], parameters[1], parameters[2]}
    {
    }

    void Bind(const ProtocolEntry& entry) noexcept { mEntry = &entry; }
    const ProtocolEntry* GetEntry() const noexcept { return mEntry; }
    U32 GetParameter(U32 index) const noexcept { return mParameters[index < 3 ? index : 2]; }
    // Reports the memento to the application; until mementos are carried there is none to report.
    EResult ReportMemento(LogContext*, S32 /*objectRefId*/, bool /*force*/) noexcept { return EResult::Ok; }

    bool IsSerializationNeeded(LogContext*, U32) noexcept override { return false; }
    bool IsSerializationPeriodValid(LogContext*, U32, const U8*, F32, F32, bool, bool) noexcept override
    {
        return false;
    }
    void NetSerialize(LogContext*, void*, U32, BitStream&) noexcept override {}
    EResult NetDeserialize(LogContext*, void*, U32, BitStream&) noexcept override { return EResult::Failed; }
    EResult OnThresholdRaise(LogContext* engine, U32 peer) noexcept override;
    EResult OnThresholdClear(LogContext* engine, U32 peer) noexcept override;

protected:
    CTransmissionHistory* CreatePeerRecord(LogContext* engine, U32 recordArg) noexcept override;

private:
    const ProtocolEntry* mEntry = nullptr;
    U32 mParameters[3];
};
} // namespace nimbral::sonvel
