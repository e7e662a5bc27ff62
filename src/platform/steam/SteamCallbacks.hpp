#pragma once

// Callbacks by id: notices the Steam client broadcasts to every object registered for their
// id (an authentication ticket that became valid, a purchase the user authorised in the
// overlay, the overlay opening or closing, content that finished installing), as opposed to
// the call results of SteamClient.hpp, which answer one call each.
//
// The stand-in keeps what it posts until the next `fRunCallbacks`, which delivers each posted
// notice, in the order of posting, to the objects registered for its id at that moment, in
// the order in which they registered; a notice posted while the pump delivers waits for the
// next pump. An object unregistered (or destroyed) during a delivery is not called any more.
// Registration and delivery belong to the main thread; posting is locked and may come from
// any thread.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Platform::Steam
{
// The notices and their payloads, as the client lays them out.
struct tMicroTxnAuthorizationResponse
{
    static constexpr std::int32_t cCallbackId = 152;
    std::uint32_t mAppId = 0;
    std::uint64_t mOrderId = 0;
    // Non-zero when the user authorised the order.
    std::uint8_t mAuthorized = 0;
};
static_assert(sizeof(tMicroTxnAuthorizationResponse) == 24);

struct tGetAuthSessionTicketResponse
{
    static constexpr std::int32_t cCallbackId = 163;
    std::uint32_t mAuthTicket = 0;
    // 1 when the ticket is valid.
    std::int32_t mResult = 0;
};
static_assert(sizeof(tGetAuthSessionTicketResponse) == 8);

struct tGameOverlayActivated
{
    static constexpr std::int32_t cCallbackId = 331;
    // Non-zero when the overlay opened, zero when it closed.
    std::uint8_t mActive = 0;
};
static_assert(sizeof(tGameOverlayActivated) == 1);

struct tDlcInstalled
{
    static constexpr std::int32_t cCallbackId = 1005;
    std::uint32_t mAppId = 0;
};
static_assert(sizeof(tDlcInstalled) == 4);

namespace Test
{
void fResetCallbacks();
}

// The receiver of one notice id. The client sets the registered flag while the object is
// registered and fills in the id it was registered for.
class tCallbackBase
{
public:
    tCallbackBase() noexcept = default;
    tCallbackBase(const tCallbackBase&) = delete;
    tCallbackBase& operator=(const tCallbackBase&) = delete;
    virtual ~tCallbackBase();

    // A notice of the registered id, whose payload has exactly fPayloadSize() bytes.
    virtual void fRun(const void* payload) = 0;
    virtual std::size_t fPayloadSize() const noexcept = 0;

    bool fIsRegistered() const noexcept { return mRegistered.load(std::memory_order_acquire); }
    std::int32_t fCallbackId() const noexcept { return mCallbackId; }

private:
    friend void fRegisterCallback(tCallbackBase& receiver, std::int32_t callbackId) noexcept;
    friend void fUnregisterCallback(tCallbackBase& receiver) noexcept;
    friend void Test::fResetCallbacks();

    std::atomic<bool> mRegistered{false};
    std::int32_t mCallbackId = 0;
    // Orders the registrations; 0 while not registered.
    std::uint64_t mSerial = 0;
};

// Registers the receiver for the id, unregistering it first when it is registered already.
void fRegisterCallback(tCallbackBase& receiver, std::int32_t callbackId) noexcept;
// Nothing for a receiver that is not registered.
void fUnregisterCallback(tCallbackBase& receiver) noexcept;

// A receiver bound to a member function of its owner. The destructor unregisters it.
template <typename tPayload, typename tOwner>
class tCallback final : public tCallbackBase
{
public:
    using tHandler = void (tOwner::*)(const tPayload& payload);

    tCallback() noexcept = default;
    ~tCallback() override { fUnregister(); }

    // Binds the handler and registers for the payload's id (again, when registered already).
    void fRegister(tOwner* owner, tHandler handler) noexcept
    {
        mOwner = owner;
        mHandler = handler;
        fRegisterCallback(*this, tPayload::cCallbackId);
    }
    void fUnregister() noexcept { fUnregisterCallback(*this); }

    void fRun(const void* payload) override
    {
        if (mOwner != nullptr && mHandler != nullptr)
        {
            (mOwner->*mHandler)(*static_cast<const tPayload*>(payload));
        }
    }
    std::size_t fPayloadSize() const noexcept override { return sizeof(tPayload); }

private:
    tOwner* mOwner = nullptr;
    tHandler mHandler = nullptr;
};

// Delivers the notices posted before the call; run by `fRunCallbacks`.
void fRunPostedCallbacks();

namespace Test
{
// Posts a notice as the client would; delivered at the next pump.
void fPostCallback(std::int32_t callbackId, const void* payload, std::size_t size);
template <typename tPayload>
void fPostCallback(const tPayload& payload)
{
    fPostCallback(tPayload::cCallbackId, &payload, sizeof(tPayload));
}
// Notices posted and not yet delivered.
std::size_t fPostedCallbackCount();
// The registrations since the last call, in order: the id of each registration, the id negated
// for each unregistration of a registered receiver.
std::vector<std::int32_t> fTakeRegistrationLog();
// Drops every posted notice and every registration (the receivers read unregistered).
void fResetCallbacks();
} // namespace Test
} // namespace Platform::Steam
