#pragma once

// The online services of one local user: the user's facade of the online-services library, the
// login with the platform client's ticket and the logout, the one entity search the game makes
// (the space entities that name the web-backend address), the session questions and the punch
// addresses of the network start-up. Found or created per user in a registry that holds no
// reference; the companion objects (telemetry, rewards, news, profile and feed caches) each hold
// one reference on it and reach the library through `mFacade`.
//
// No request blocks: results wait in wait lists polled once a frame, and their outcome arrives
// through `mOnLogin` (login or logout finished, whatever the outcome: ask `fHasValidSession`)
// and `mOnSearch`. The library must have been started (fInitializeOnlineServices) before the
// first object is made, and every object must be gone before it is released. Main thread only.

#include "avuservices/core/facade.hpp"
#include "engine/base/containers/tCallbackEvent.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/user/tUser.hpp"
#include "game/online/tAsyncWaitList.hpp"

#include <optional>
#include <string>

namespace Gav::Online
{
// A play time in seconds as the services want it ("TTPA"): rounded to the nearest whole number
// (half up), 0 for a time that is not a number, saturated beyond a 32-bit number.
Ekr::s32 fRoundedPlayTime(float seconds) noexcept;

class tOnlineServices;
using tOnlineServicesPtr = Ekr::tRefCounterPtr<tOnlineServices>;

// One entity found by a search; the texts belong to the finished result and are valid only
// during the signal's call.
struct tSearchEntry
{
    const char* mSpaceId = nullptr;
    const char* mName = nullptr;
    // The entity's JSON object text.
    const char* mObject = nullptr;
};

// What `mOnSearch` fires with.
struct tSearchResult
{
    static constexpr Ekr::u32 cMaxEntries = 64;
    bool mSucceeded = false;
    const tSearchEntry* mEntries = nullptr;
    Ekr::u32 mCount = 0;
};

class tOnlineServices : public Ekr::tRefCounter
{
public:
    using tLoginSignal = Ekr::tCallbackEvent<tOnlineServices*>;
    using tSearchSignal = Ekr::tCallbackEvent<const tSearchResult*>;
    // The space entities the game asks for carry this tag; at most this many are asked for.
    static constexpr const char* cSearchTag = "tag1";
    static constexpr Ekr::s32 cSearchLimit = 10;
    // The game's space ("Avuservices_SpaceId", this GUID text by default), whose entities the
    // players search after their login.
    static constexpr const char* cDefaultSpaceId = "8e2f4c1a-7d3b-4a96-b0e5-2c9d61f37a48";
    static const char* fGameSpaceId() noexcept;

    // The user's object, made on first use.
    static tOnlineServicesPtr fFindOrCreate(Ekr::tUser* user);
    ~tOnlineServices() override;
    tOnlineServices(const tOnlineServices&) = delete;
    tOnlineServices& operator=(const tOnlineServices&) = delete;

    // 1 when a login with the platform client's ticket and {"TTPA": rounded play time} is
    // pending; 0 without the platform client (nothing is asked) or when the library refused it.
    int fLogin(float playTimeSeconds);
    // 1 when a logout is pending, 0 otherwise; it does not need the platform client.
    int fLogout();
    bool fIsLoginPending() const noexcept { return !mLoginRequests.fIsEmpty(); }
    // For the program's end: a login under way is waited for first (with its post-login work), at
    // most the milliseconds given; then, with a session, logs out and waits, at most the
    // milliseconds given again, for the logout to end (it first sends the telemetry still
    // waiting). True when there was nothing to wait for or both ended; false when the login or
    // the logout ran out of time (`fLoginUnderWay` tells which).
    bool fLogoutAndWait(Ekr::u32 milliseconds);
    // Whether the last login asked for has not ended yet. Its session may already be valid while
    // the login still fetches the configuration the services' other requests need.
    bool fLoginUnderWay() const noexcept { return mLogin.isProcessing(); }
    // The owner tells that a login will be asked for soon (the platform client runs and what the
    // login needs is on its way): work that needs the session waits for it as for a login under
    // way. The next `fLogin` ends the expectation, whatever its answer; so does the cancel.
    void fExpectLogin() noexcept { mLoginExpected = true; }
    void fCancelExpectedLogin() noexcept { mLoginExpected = false; }
    bool fLoginExpected() const noexcept { return mLoginExpected; }
    // A login under way or expected.
    bool fLoginComing() const noexcept { return mLoginExpected || fLoginUnderWay(); }
    // Waits, at most the milliseconds given, for the login under way to end with its post-login
    // work; true when none is under way any more.
    bool fWaitForLogin(Ekr::u32 milliseconds);
    // 1 when a search of that space's entities tagged "tag1" (at most 10) is pending.
    int fSearchSpaceEntities(const char* spaceId);
    bool fHasValidSession();
    // Empty without a session; else whether its session id is valid.
    std::optional<bool> fSessionIdIsValid();
    // The punch address of that key; empty when unknown.
    std::string fGetPunchUrl(const char* key);

    Ekr::tUser* fUser() const noexcept { return mUser.fGetRawPtr(); }

    tLoginSignal* const mOnLogin = &mLoginSignal;
    tSearchSignal* const mOnSearch = &mSearchSignal;
    tLoginSignal mLoginSignal;
    tSearchSignal mSearchSignal;
    Ekr::tRefCounterPtr<Ekr::tUser> mUser;
    avuservices::Facade mFacade;

private:
    explicit tOnlineServices(Ekr::tUser* user);

    static void fOnLoginDone(void* self, avuservices::AsyncResult<int32_t>& result);
    static void fOnSearchDone(void* self,
                              avuservices::AsyncResult<avuservices::List<avuservices::Entity>>& result);

    tAsyncWaitList<int32_t> mLoginRequests;
    bool mLoginExpected = false;
    // The last login asked for, for the program's end to wait on.
    avuservices::AsyncResult<int32_t> mLogin{avuservices::String("tOnlineServices::fLogin")};
    tAsyncWaitList<avuservices::List<avuservices::Entity>> mSearchRequests;
};
} // namespace Gav::Online
