#pragma once

// The library's error codes: an operation that fails answers a plain failure value and leaves the
// reason in the current error code, kept per thread once the core has started (the thread registry
// installs the per-thread accessor) and process-wide before. Also the base of objects that do input
// and output, which keep their own last error and may call back their owner; such an object is used
// by one thread at a time.

#include "vorn/base/Types.hpp"

#include <cstdarg>

namespace Vorn
{
enum ErrorCode : U32
{
    ERROR_OK = 0,
    ERROR_BAD_PARAMETER = 1,
    ERROR_OUT_OF_RANGE = 2,
    ERROR_OVERFLOW = 3,
    ERROR_UNSUPPORTED = 4,
    ERROR_NOT_FOUND = 5,
    ERROR_DEVICE_NOT_FOUND = 6,
    ERROR_ALREADY_IN_USE = 7,
    ERROR_FILE_NOT_FOUND = 8,
    ERROR_PATH_NOT_FOUND = 9,
    ERROR_CONFLICT = 10,
    ERROR_LOW_LEVEL = 11,
    ERROR_CORRUPTED = 12,
    ERROR_PROCESSING = 13,
    ERROR_ALREADY_EXIST = 14,
    ERROR_ACCESS_DENIED = 15,
    ERROR_DEVICE_FULL = 16,
    ERROR_DEVICE_NOT_READY = 17,
    ERROR_NOT_INITIALIZED = 18,
    ERROR_ALREADY_INITIALIZED = 19,
    ERROR_NO_DATA_AVAILABLE = 20,
    ERROR_WRONG_VERSION = 21,
    ERROR_OUT_OF_MEMORY = 22,
    ERROR_TIME_OUT = 23,
    ERROR_INPUT = 24,
    ERROR_OUTPUT = 25,
    ERROR_OUT_OF_MBUFS = 26,
    ERROR_OUT_OF_REQUESTS = 27,
    ERROR_OPERATION_ABORTED = 28,
    ERROR_SHARING_VIOLATION = 29,
    ERROR_BUFFER_TOO_SMALL = 30,
    ERROR_UNKNOWN = 31,
};

// Asks for the name of the current code.
constexpr U32 ERROR_CURRENT = 32;

// Mode 1 reads the current code into *value, mode 0 sets it from *value.
using ErrorAccessor = void (*)(U32 mode, U32* value);

U32 GetError() noexcept;
// Sets the current code; codes above 31 become 31.
void SetError(U32 code) noexcept;
void ClearError() noexcept;
// Installs an accessor (null: the process-wide one) and answers the previous one.
ErrorAccessor SetErrorAccessor(ErrorAccessor accessor) noexcept;
ErrorAccessor GetDefaultErrorAccessor() noexcept;

// The name of a code ("Ok" .. "Unknown"); ERROR_CURRENT names the current code; null above it.
const char* GetErrorName(U32 code) noexcept;
// Maps an errno value onto a code.
U32 MapSystemError(int systemError) noexcept;

// Keeps the caller's current code across clean-up code that may fail.
class ErrorState
{
public:
    ErrorState() noexcept : mSaved(GetError()) {}
    ~ErrorState() { SetError(mSaved); }
    ErrorState(const ErrorState&) = delete;
    ErrorState& operator=(const ErrorState&) = delete;

private:
    U32 mSaved;
};

// Base of objects that do input and output: they keep their own last error and may call back
// their owner when they fail.
class ErrorReporter
{
public:
    using Callback = S32 (*)(void* userData, ErrorReporter* object, uintptr_t detail, U32 code);

    void SetErrorCallback(Callback callback, void* userData) noexcept
    {
        mCallback = callback;
        mUserData = userData;
    }
    U32 GetLastError() const noexcept { return mLastError; }

    // Records the code (unclamped), sets the current code and answers the callback's result (0
    // without one).
    S32 ReportError(U32 code, uintptr_t detail = 0) noexcept;
    S32 ReportSystemError(int systemError) noexcept;
    // The forms for callers that pass their arguments on as a list: the object first, then the
    // code and the detail (a uintptr_t), or the system error number (an int).
    static S32 ReportErrorV(va_list args) noexcept;
    static S32 ReportSystemErrorV(va_list args) noexcept;
    // Succeeds when the mode holds any access bit (read, write, append); otherwise reports
    // Unsupported.
    bool CheckAccess(U32 mode) noexcept;
    // Succeeds when the mode holds all the flags; otherwise reports Unsupported.
    bool CheckFlags(U32 mode, U32 flags) noexcept;

protected:
    ErrorReporter() noexcept = default;
    ~ErrorReporter() = default;

private:
    Callback mCallback = nullptr;
    void* mUserData = nullptr;
    U32 mLastError = ERROR_OK;
};
} // namespace Vorn
