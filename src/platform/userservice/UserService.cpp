#include "platform/userservice/UserService.hpp"

#include "platform/kernel/InjectedFailures.hpp"

namespace Platform::UserService
{
namespace
{
tInjectedFailures gOpenFailures;
} // namespace

bool fOpen(std::uint32_t value, std::uint32_t& handle) noexcept
{
    if (gOpenFailures.fTake())
    {
        return false;
    }
    handle = value;
    return true;
}

void fClose(std::uint32_t& handle) noexcept
{
    handle = 0;
}

std::uint32_t fReadStoredData(std::uint32_t, const void*, std::uint32_t, tStoredDataRecord&) noexcept
{
    return 0;
}

std::uint32_t fQueryStoredData(std::uint32_t, const void*) noexcept
{
    return 0;
}

bool fReadUserSetting(std::uint32_t, std::uint32_t kind, tSettingRecord& record) noexcept
{
    if (kind != cReadableSettingKind)
    {
        return false;
    }
    record = tSettingRecord();
    return true;
}

bool fSetSlotBit(std::uint32_t, std::uint32_t) noexcept
{
    return true;
}

bool fClearSlotBit(std::uint32_t, std::uint32_t) noexcept
{
    return true;
}

std::uint32_t fChangedSlotMask() noexcept
{
    return 0;
}

void fUpdateSlot(std::uint32_t) noexcept {}

std::uint32_t fListPendingItems(std::uint32_t*, std::uint32_t) noexcept
{
    return 0;
}

bool fApplyPendingItem(std::uint32_t, std::uint32_t) noexcept
{
    return true;
}

std::uint32_t fConsumePackedRecord(std::uint32_t, std::uint32_t, const void*,
                                   std::uint32_t payloadSize) noexcept
{
    return payloadSize;
}

void fResetRequestRecord(tRequestRecord& record) noexcept
{
    record.mState = cRequestRecordReset;
    record.mFlag = 0;
}

void fStartRequest(void*) noexcept {}

bool fPollRequest(void*, std::uint32_t&) noexcept
{
    return false;
}

void fDeliverResult(void*) noexcept {}
void fReleaseRequestData(void*) noexcept {}
void fIssueSettingsRequest() noexcept {}
void fAdvanceSettingsRequest() noexcept {}

std::uint32_t fAddWords(std::uint32_t a, std::uint32_t b) noexcept
{
    return a + b;
}

namespace Test
{
void fFailOpens(std::uint32_t count) noexcept
{
    gOpenFailures.fSet(count);
}
} // namespace Test
} // namespace Platform::UserService
