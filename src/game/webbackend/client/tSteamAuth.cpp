/*
 * Turns a Steam ticket into a backend session in two steps. The ticket request asks Steam, then
 * waits across polls until the callback moves its status from waiting to granted or refused. The
 * session request reads the ticket from the client context, not from the first request, so the
 * ticket must have been placed there before it is sent.
 */
#include "game/webbackend/client/tSteamAuth.hpp"

#include "engine/web/UrlUtil.hpp"
#include "game/webbackend/request/WebJson.hpp"
#include "platform/steam/SteamUser.hpp"

#include <algorithm>
#include <cstring>

namespace Gav::Client
{
// A class is recognised by the address of this object, not by its text.
const tRequestClass tSteamAuthTicketRequest::cClass = {"Client::tSteamAuthTicketRequest"};
const tRequestClass tSteamAuthRequest::cClass = {"Client::tSteamAuthRequest"};

tRequestBase* tSteamAuthTicketRequest::fQueryDerived(const tRequestClass* requestClass)
{
    return requestClass == &cClass ? this : tRequestBase::fQueryDerived(requestClass);
}

ePoll tSteamAuthTicketRequest::fPoll()
{
    switch (mStatus)
    {
        case cStatusNone:
            return cPollIdle;
        case cStatusWaiting:
            return cPollRunning;
        default:
            // The status is read again after this call; a release during it would reset the status
            // and turn a granted ticket into a failure.
            fFinish(false);
            return mStatus == cStatusGranted ? cPollDone : cPollFailed;
    }
}

void tSteamAuthTicketRequest::fReleaseTransfer()
{
    mCallback.fUnregister();
    mTicket.fClear();
    mStatus = cStatusNone;
}

bool tSteamAuthTicketRequest::fSend(tClientContext&)
{
    // Registered before Steam is asked, so that no answer can arrive unheard.
    mCallback.fRegister(this, &tSteamAuthTicketRequest::fOnTicketAnswer);
    mTicket.fClear();
    Ekr::u32 length = 0;
    mTicket.mHandle =
        Platform::Steam::fGetAuthSessionTicket(mTicket.mBytes, tSteamTicket::cCapacity, &length);
    mTicket.mLength = std::min(length, tSteamTicket::cCapacity);
    if (mTicket.mHandle == Platform::Steam::cInvalidAuthTicket)
    {
        mCallback.fUnregister();
        mTicket.fClear();
        return false;
    }
    mStatus = cStatusWaiting;
    return true;
}

void tSteamAuthTicketRequest::fOnTicketAnswer(const Platform::Steam::tGetAuthSessionTicketResponse& answer)
{
    // Steam's answer may concern a ticket requested elsewhere, so the handle must match.
    if (mStatus != cStatusWaiting || answer.mAuthTicket != mTicket.mHandle)
    {
        return;
    }
    mStatus = answer.mResult == 1 ? cStatusGranted : cStatusRefused;
    mCallback.fUnregister();
}

Ekr::tRefCounterPtr<tSteamAuthRequest>
tSteamAuthRequest::fCreate(const Ekr::tRefCounterPtr<Ekr::tHttpServer>& connection)
{
    if (!connection)
    {
        return {};
    }
    return Ekr::tRefCounterPtr<tSteamAuthRequest>(
        new tSteamAuthRequest(tRequestDesc(connection, "POST", "/v1/game/auth/steam")));
}

tRequestBase* tSteamAuthRequest::fQueryDerived(const tRequestClass* requestClass)
{
    return requestClass == &cClass ? this : tRequest::fQueryDerived(requestClass);
}

bool tSteamAuthRequest::fSend(tClientContext& context)
{
    if (!context.mTicket.fHeld())
    {
        return false;
    }
    std::string token;
    // Each byte becomes two digits, so a 3-byte ticket gives 6 characters.
    Ekr::fToHex(context.mTicket.mBytes, std::min(context.mTicket.mLength, tSteamTicket::cCapacity), token);
    Ekr::tJsonWriter writer;
    writer.fBeginObject();
    writer.fMember("token", token);
    writer.fEndObject();
    // Rebuilt on every send, so a repeated login carries the current ticket.
    mBody = fJsonText(writer);
    return fSendHttp(context);
}
} // namespace Gav::Client
