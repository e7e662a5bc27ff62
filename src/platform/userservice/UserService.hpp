#pragma once

// The platform's per-user services: the service the game opens at start-up, per-user slots,
// user settings and users' stored data such as pictures. This platform has no back end for
// them, so every entry gives a fixed answer: the services open and close cleanly, find no data
// and never complete a request. Any thread may call.

#include <cstdint>

namespace Platform::UserService
{
// A user setting as read back.
struct tSettingRecord
{
    std::uint32_t mType = 0;
    std::uint32_t mValue = 0;
    const void* mData = nullptr;
    std::uint32_t mDataSize = 0;
};

// A user's stored data as read back.
struct tStoredDataRecord
{
    std::uint32_t mKind = 0;
    const void* mData = nullptr;
    std::uint32_t mSize = 0;
};

// The state of a user's pending request.
struct tRequestRecord
{
    std::uint32_t mState = 0;
    std::uint8_t mFlag = 0;
};

// The state a reset request record takes.
inline constexpr std::uint32_t cRequestRecordReset = 4;
// The only setting kind that reads (as an empty setting).
inline constexpr std::uint32_t cReadableSettingKind = 2;

// Opens the service: the value becomes the handle. False (the handle untouched) only when a
// test injected a failure.
bool fOpen(std::uint32_t value, std::uint32_t& handle) noexcept;
// Closes the service: the handle becomes 0.
void fClose(std::uint32_t& handle) noexcept;

// Reads a user's stored data: nothing is read and the record is untouched; 0.
std::uint32_t fReadStoredData(std::uint32_t userHandle, const void* userData, std::uint32_t kind,
                              tStoredDataRecord& record) noexcept;
// Asks whether a user has stored data: 0.
std::uint32_t fQueryStoredData(std::uint32_t userHandle, const void* userData) noexcept;
// Reads a user setting: the readable kind gives an empty setting (type 0, value 0, no data)
// and true; any other kind false, the record untouched.
bool fReadUserSetting(std::uint32_t user, std::uint32_t kind, tSettingRecord& record) noexcept;

// Per-user slots: setting or clearing a bit succeeds, no slot ever changes.
bool fSetSlotBit(std::uint32_t slot, std::uint32_t bit) noexcept;
bool fClearSlotBit(std::uint32_t slot, std::uint32_t bit) noexcept;
std::uint32_t fChangedSlotMask() noexcept;
void fUpdateSlot(std::uint32_t slot) noexcept;

// Pending items, listed into word pairs: none is ever pending; applying one succeeds.
std::uint32_t fListPendingItems(std::uint32_t* pairs, std::uint32_t pairCapacity) noexcept;
bool fApplyPendingItem(std::uint32_t first, std::uint32_t second) noexcept;
// Consumes a packed record: all of its payload, at once.
std::uint32_t fConsumePackedRecord(std::uint32_t headerA, std::uint32_t headerB, const void* payload,
                                   std::uint32_t payloadSize) noexcept;

// Requests: none starts, so none completes.
void fResetRequestRecord(tRequestRecord& record) noexcept;
void fStartRequest(void* request) noexcept;
bool fPollRequest(void* request, std::uint32_t& word) noexcept;
void fDeliverResult(void* request) noexcept;
void fReleaseRequestData(void* request) noexcept;
// The per-update steps of the settings request manager.
void fIssueSettingsRequest() noexcept;
void fAdvanceSettingsRequest() noexcept;

std::uint32_t fAddWords(std::uint32_t a, std::uint32_t b) noexcept;

namespace Test
{
// The next `count` opens fail.
void fFailOpens(std::uint32_t count) noexcept;
} // namespace Test
} // namespace Platform::UserService
