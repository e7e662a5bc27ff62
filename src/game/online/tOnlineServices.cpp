/*
 * Runs one user's login, logout and entity search against the library's facade. fLogin, fLogout
 * and fSearchSpaceEntities start asynchronous requests and park the results in wait lists, whose
 * static callbacks get the object back through the self pointer and fire its signals. The last
 * login's result is also kept in mLogin for the blocking path: fLogoutAndWait goes through
 * fWaitForLogin, then checks the session, and only then logs out.
 */
#include "game/online/tOnlineServices.hpp"

#include "avuservices/json/jsonWriter.hpp"
#include "avuservices/serviceData/playerCredentials.hpp"
#include "game/online/Orvia.hpp"
#include "game/online/tOnlineRegistry.hpp"

#include "engine/base/devvars/tDevVar.hpp"

#include <cmath>
#include <limits>

namespace Gav::Online
{
namespace
{
// The game's space on the services, whose entities name the web-backend address.
Ekr::tDevVarStringPtr gGameSpaceId("Avuservices_SpaceId", Ekr::tStringPtr(tOnlineServices::cDefaultSpaceId));
} // namespace

const char* tOnlineServices::fGameSpaceId() noexcept
{
    return gGameSpaceId.mValue.fCStr();
}

Ekr::s32 fRoundedPlayTime(float seconds) noexcept
{
    // Half up in single precision, floored in double, as the services' other clients round.
    const float half = seconds + 0.5f;
    // NaN fails both range checks below and would reach the integer cast, which is undefined for
    // it.
    if (std::isnan(half))
    {
        return 0;
    }
    // 12.5 gives 13, and -2.5 gives -2, because halves go up rather than away from zero.
    const auto rounded = static_cast<float>(std::floor(static_cast<double>(half)));
    // 2147483647 has no exact float, so the test is against 2^31 with >=; the lower limit, -2^31,
    // is exact and still fits, hence the plain < there.
    if (rounded >= 2147483648.0f)
    {
        return std::numeric_limits<Ekr::s32>::max();
    }
    if (rounded < -2147483648.0f)
    {
        return std::numeric_limits<Ekr::s32>::min();
    }
    return static_cast<Ekr::s32>(rounded);
}

tOnlineServicesPtr tOnlineServices::fFindOrCreate(Ekr::tUser* user)
{
    return fFindOrCreateOnline<tOnlineServices>(user, [user] { return new tOnlineServices(user); });
}

tOnlineServices::tOnlineServices(Ekr::tUser* user) : mUser(user) {}

tOnlineServices::~tOnlineServices()
{
    fForgetOnline<tOnlineServices>(mUser.fGetRawPtr(), this);
}

int tOnlineServices::fLogin(float playTimeSeconds)
{
    // Cleared before the platform check, so a login that returns 0 here also ends the expectation.
    mLoginExpected = false;
    if (!fOrviaIsRunning())
    {
        return 0;
    }
    // The ticket goes straight into the credentials; nothing here keeps or logs it.
    const avuservices::PlayerCredentials credentials(avuservices::String(fOrviaTicket().c_str()),
                                                     avuservices::PlayerCredentials::OrviaPC);
    avuservices::JsonWriter extra;
    extra["TTPA"] = static_cast<int>(fRoundedPlayTime(playTimeSeconds));
    // The same result goes to two places: mLogin for fWaitForLogin to block on, and the wait list
    // for the callback.
    mLogin = mFacade.login(credentials, extra);
    return mLoginRequests.fAdd(mLogin, this, &fOnLoginDone);
}

int tOnlineServices::fLogout()
{
    // Shares the login's list and callback, so fIsLoginPending is also true while a logout waits.
    return mLoginRequests.fAdd(mFacade.logout(), this, &fOnLoginDone);
}

bool tOnlineServices::fLogoutAndWait(Ekr::u32 milliseconds)
{
    // A match that ends soon after the login has its telemetry waiting in the events client: the
    // login's session (and the logout that sends it) is still to come.
    if (!fWaitForLogin(milliseconds))
    {
        return false;
    }
    if (!fHasValidSession())
    {
        return true;
    }
    // This result is waited on directly and not added to mLoginRequests, so it does not fire
    // mOnLogin.
    avuservices::AsyncResult<int32_t> logout = mFacade.logout();
    return logout.wait(milliseconds);
}

bool tOnlineServices::fWaitForLogin(Ekr::u32 milliseconds)
{
    return !mLogin.isProcessing() || mLogin.wait(milliseconds);
}

int tOnlineServices::fSearchSpaceEntities(const char* spaceId)
{
    avuservices::EntitySearchFilter filter;
    filter.tags.push_back(avuservices::String(cSearchTag));
    avuservices::List<avuservices::Guid> spaces;
    spaces.push_back(avuservices::Guid(avuservices::String(spaceId != nullptr ? spaceId : "")));
    return mSearchRequests.fAdd(mFacade.getEntityClient()->searchSpaceEntities(
                                    spaces, filter, avuservices::ResultRange(0, cSearchLimit)),
                                this, &fOnSearchDone);
}

bool tOnlineServices::fHasValidSession()
{
    return mFacade.getAuthenticationClient()->hasValidSessionInfo();
}

std::optional<bool> tOnlineServices::fSessionIdIsValid()
{
    const auto session = mFacade.getAuthenticationClient()->getSessionInfo();
    if (!session)
    {
        return std::nullopt;
    }
    return session->hasValidSessionId();
}

std::string tOnlineServices::fGetPunchUrl(const char* key)
{
    const avuservices::String url =
        mFacade.getConfigurationClient()->getPunchUrl(avuservices::String(key != nullptr ? key : ""));
    // Copies the text by length, since url ends with this function.
    return std::string(url.getUtf8(), url.getLength());
}

void tOnlineServices::fOnLoginDone(void* self, avuservices::AsyncResult<int32_t>&)
{
    auto* services = static_cast<tOnlineServices*>(self);
    services->mLoginSignal.fFire(services);
}

void tOnlineServices::fOnSearchDone(void* self,
                                    avuservices::AsyncResult<avuservices::List<avuservices::Entity>>& result)
{
    auto* services = static_cast<tOnlineServices*>(self);
    tSearchEntry entries[tSearchResult::cMaxEntries];
    tSearchResult found;
    found.mSucceeded = result.hasSucceeded();
    found.mEntries = entries;
    if (found.mSucceeded)
    {
        // The search asks for at most ten; a service that sends more has the rest left out.
        for (const avuservices::Entity& entity : result.getResult())
        {
            // The cut comes at the array's 64 slots, not at the ten asked for: 12 entities all
            // reach the listeners, while a 65th would write past the end.
            if (found.mCount == tSearchResult::cMaxEntries)
            {
                break;
            }
            entries[found.mCount++] = {entity.spaceId.getText().getUtf8(), entity.name.getUtf8(),
                                       entity.obj.getUtf8()};
        }
    }
    // Fires after a failure too, with mCount 0. The entries live on this stack frame, so a
    // listener must copy what it keeps.
    services->mSearchSignal.fFire(&found);
}
} // namespace Gav::Online
