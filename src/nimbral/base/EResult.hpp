#pragma once

// The outcome every Nimbral operation answers: a code from one closed table and an error feed text
// that copies share. A value that one thread uses at a time; a result handed to another thread goes
// inside an event.

#include "nimbral/base/Types.hpp"

#include "vorn/text/String.hpp"

namespace nimbral
{
// The outcome of every Nimbral operation: a code from one closed table and an error feed, a text the
// failing code may fill with details. Copies share the feed's buffer.
class EResult
{
public:
    enum Code : S32
    {
        NotAssigned = 0,
        Ok = 1,
        OkAsync = 2,
        Failed = -1000000,
        NotImplemented = -999999,
        FeatureNotActivated = -999998,
        InvalidHandlerReferenceId = -999997,
        HandlerAlreadyRemoved = -999996,
        UnexpectedInitState = -999995,
        ResultEventNotAvailable = -999994,
        LeavingOrMigrating = -999993,
        PeerIsNotHost = -999992,
        NeighboursOnly = -999991,
        ProxyNotFound = -999990,
        UnregisteredObjectType = -999989,
        UnregisteredObjectTypeId = -999988,
        UnregisteredObjectGroupType = -999987,
        UnregisteredProtocolEntryId = -999986,
        StreamReadError = -999985,
        MessageNotSent = -999980,
        BindFailure = -999977,
        OpenFailure = -999976,
        SetBlockingFailure = -999975,
        SocketAlreadyCreated = -999974,
        EngineNotCreated = -999971,
        EngineNotStarted = -999968,
        ProtocolValidationFailure = -999967,
        NoShutdownDuringUpdate = -999966,
        ModuleNotAvailable = -999965,
        ModuleOnlyInSession = -999964,
        TargetPeerNotPresent = -999962,
        InvalidObjectReferenceId = -999960,
        RouteNotAvailable = -999959,
        PeerNotPublished = -999958,
        NoRouteToTargetPeer = -999957,
        ObjectObserverAlreadyRemoved = -999955,
        InvalidSessionReferenceId = -999954,
        InvalidTicketGroup = -999953,
        HostMigrationDisabled = -999952,
        InvalidMigrationTopology = -999951,
        AudioHardwareError = -999950,
    };

    EResult() noexcept = default;
    EResult(S32 code) noexcept : mCode(code) {}
    EResult(const EResult& other) noexcept = default;
    EResult& operator=(const EResult& other) noexcept
    {
        if (this != &other)
        {
            mCode = other.mCode;
            mFeed = other.mFeed;
        }
        return *this;
    }

    S32 GetCode() const noexcept { return mCode; }
    bool HasFailed() const noexcept { return mCode < 0; }
    bool HasSucceeded() const noexcept { return mCode > 0; }

    Vorn::String GetErrorName() const noexcept;
    Vorn::String GetErrorFeed() const noexcept { return mFeed; }
    // The feed the failing code fills with details.
    Vorn::String& ErrorFeed() noexcept { return mFeed; }
    S32 GetErrorGroup() const noexcept;
    Vorn::String GetErrorGroupName() const noexcept;
    // "ErrorCode: <name>, ErrorGroup: <group>, ErrorFeed: <feed>": how log lines print a result.
    Vorn::String ToString() const noexcept;

    // The code's text; a code outside the table gives the unknown-error text.
    static const char* NameOf(S32 code) noexcept;

private:
    S32 mCode = NotAssigned;
    Vorn::String mFeed;
};
} // namespace nimbral
