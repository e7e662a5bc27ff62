#pragma once

// The two requests of a Steam login to the game's web backend, which the client's tick stacks
// on a request the backend refused with 401: the ticket request asks the Steam client for an
// authentication session ticket and waits for Steam to confirm it (callback 163); the session
// request posts the ticket as hexadecimal text to "/v1/game/auth/steam", whose reply carries
// the session id in "Set-Session-Id".

#include "engine/base/core/Types.hpp"
#include "game/webbackend/request/tClientContext.hpp"
#include "game/webbackend/request/tRequest.hpp"
#include "game/webbackend/request/tRequestBase.hpp"
#include "platform/steam/SteamCallbacks.hpp"

namespace Gav::Client
{
class tSteamAuthTicketRequest : public tRequestBase
{
public:
    static const tRequestClass cClass;

    // The status: not asked, waiting for Steam, granted, refused.
    static constexpr Ekr::s32 cStatusNone = 0;
    static constexpr Ekr::s32 cStatusWaiting = 100;
    static constexpr Ekr::s32 cStatusGranted = 200;
    static constexpr Ekr::s32 cStatusRefused = 500;

    tSteamAuthTicketRequest() = default;

    tRequestBase* fQueryDerived(const tRequestClass* requestClass) override;
    Ekr::s32 fHttpStatus() const override { return mStatus; }
    ePoll fPoll() override;
    // Clears the ticket, forgets the answer and stops waiting for one.
    void fReleaseTransfer() override;
    // Asks Steam for a ticket; fails when Steam issues none.
    bool fSend(tClientContext& context) override;

    const tSteamTicket& fTicket() const noexcept { return mTicket; }

private:
    void fOnTicketAnswer(const Platform::Steam::tGetAuthSessionTicketResponse& answer);

    Ekr::s32 mStatus = cStatusNone;
    tSteamTicket mTicket;
    Platform::Steam::tCallback<Platform::Steam::tGetAuthSessionTicketResponse, tSteamAuthTicketRequest>
        mCallback;
};

class tSteamAuthRequest : public tRequest
{
public:
    static const tRequestClass cClass;

    // Null without a connection.
    static Ekr::tRefCounterPtr<tSteamAuthRequest>
    fCreate(const Ekr::tRefCounterPtr<Ekr::tHttpServer>& connection);

    tRequestBase* fQueryDerived(const tRequestClass* requestClass) override;
    // Fails while the client holds no ticket; otherwise sends {"token": "<ticket in hex>"}.
    bool fSend(tClientContext& context) override;

private:
    explicit tSteamAuthRequest(const tRequestDesc& description) : tRequest(description) {}
};
} // namespace Gav::Client
