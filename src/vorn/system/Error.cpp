#include "vorn/system/Error.hpp"

#include <atomic>
#include <cerrno>

namespace Vorn
{
namespace
{
std::atomic<U32> sProcessError{ERROR_OK};

void ProcessErrorAccessor(U32 mode, U32* value)
{
    if (mode == 1)
        *value = sProcessError.load(std::memory_order_relaxed);
    else
        sProcessError.store(*value, std::memory_order_relaxed);
}

std::atomic<ErrorAccessor> sAccessor{&ProcessErrorAccessor};

const char* const sErrorNames[32] = {"Ok",
                                     "BadParameter",
                                     "OutOfRange",
                                     "Overflow",
                                     "Unsupported",
                                     "NotFound",
                                     "DeviceNotFound",
                                     "AlreadyInUse",
                                     "FileNotFound",
                                     "PathNotFound",
                                     "Conflict",
                                     "LowLevelError",
                                     "Corrupted",
                                     "Processing",
                                     "AlreadyExist",
                                     "AccessDenied",
                                     "DeviceFull",
                                     "DeviceNotReady",
                                     "NotInitialized",
                                     "AlreadyInitialized",
                                     "NoDataAvailable",
                                     "WrongVersion",
                                     "OutOfMemory",
                                     "TimeOut",
                                     "InputError",
                                     "OutputError",
                                     "OutOfMBufs",
                                     "OutOfRequests",
                                     "OperationAborted",
                                     "SharingViolation",
                                     "BufferTooSmall",
                                     "Unknown"};
} // namespace

U32 GetError() noexcept
{
    U32 value = 0;
    sAccessor.load(std::memory_order_acquire)(1, &value);
    return value;
}

void SetError(U32 code) noexcept
{
    U32 value = code > ERROR_UNKNOWN ? U32(ERROR_UNKNOWN) : code;
    sAccessor.load(std::memory_order_acquire)(0, &value);
}

void ClearError() noexcept
{
    SetError(ERROR_OK);
}

ErrorAccessor SetErrorAccessor(ErrorAccessor accessor) noexcept
{
    return sAccessor.exchange(accessor ? accessor : &ProcessErrorAccessor, std::memory_order_acq_rel);
}

ErrorAccessor GetDefaultErrorAccessor() noexcept
{
    return &ProcessErrorAccessor;
}

const char* GetErrorName(U32 code) noexcept
{
    if (code == ERROR_CURRENT)
        code = GetError();
    return code < 32 ? sErrorNames[code] : nullptr;
}

U32 MapSystemError(int systemError) noexcept
{
    switch (systemError)
    {
        case 0:
            return ERROR_OK;
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
            return ERROR_ACCESS_DENIED;
        case ENOSPC:
            return ERROR_DEVICE_FULL;
        case EEXIST:
            return ERROR_ALREADY_EXIST;
        case EMFILE:
        case ENFILE:
            return ERROR_OVERFLOW;
        default:
            return ERROR_UNKNOWN;
    }
}

S32 ErrorReporter::ReportError(U32 code, uintptr_t detail) noexcept
{
    mLastError = code;
    SetError(code);
    return mCallback ? mCallback(mUserData, this, detail, code) : 0;
}

S32 ErrorReporter::ReportSystemError(int systemError) noexcept
{
    return ReportError(MapSystemError(systemError));
}

S32 ErrorReporter::ReportErrorV(va_list args) noexcept
{
    ErrorReporter* object = va_arg(args, ErrorReporter*);
    const U32 code = va_arg(args, U32);
    const uintptr_t detail = va_arg(args, uintptr_t);
    return object ? object->ReportError(code, detail) : 0;
}

S32 ErrorReporter::ReportSystemErrorV(va_list args) noexcept
{
    ErrorReporter* object = va_arg(args, ErrorReporter*);
    const int systemError = va_arg(args, int);
    return object ? object->ReportSystemError(systemError) : 0;
}

bool ErrorReporter::CheckAccess(U32 mode) noexcept
{
    if (mode & 7)
        return true;
    ReportError(ERROR_UNSUPPORTED);
    return false;
}

bool ErrorReporter::CheckFlags(U32 mode, U32 flags) noexcept
{
    if ((mode & flags) == flags)
        return true;
    ReportError(ERROR_UNSUPPORTED);
    return false;
}
} // namespace Vorn
