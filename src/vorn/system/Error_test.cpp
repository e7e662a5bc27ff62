#include "vorn/system/Error.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <cerrno>

namespace Vorn
{
namespace
{
using ErrorTest = Testing::LeakChecked;

class Reporter : public ErrorReporter
{
};

TEST_F(ErrorTest, CodesClampNamesAndTheGuardRestores)
{
    SetError(40);
    EXPECT_EQ(GetError(), 31u);
    EXPECT_STREQ(GetErrorName(ERROR_CURRENT), "Unknown");
    EXPECT_STREQ(GetErrorName(0), "Ok");
    EXPECT_STREQ(GetErrorName(19), "AlreadyInitialized");
    EXPECT_STREQ(GetErrorName(30), "BufferTooSmall");
    EXPECT_EQ(GetErrorName(33), nullptr);
    ClearError();
    {
        ErrorState keep;
        SetError(ERROR_FILE_NOT_FOUND);
    }
    EXPECT_EQ(GetError(), 0u);
}

TEST_F(ErrorTest, SystemErrorsMapOntoCodes)
{
    const struct
    {
        int system;
        U32 code;
    } cases[] = {{0, ERROR_OK},
                 {ENOENT, ERROR_FILE_NOT_FOUND},
                 {ENOTDIR, ERROR_PATH_NOT_FOUND},
                 {EACCES, ERROR_ACCESS_DENIED},
                 {ENOSPC, ERROR_DEVICE_FULL},
                 {EEXIST, ERROR_ALREADY_EXIST},
                 {EMFILE, ERROR_OVERFLOW},
                 {EIO, ERROR_UNKNOWN}};
    for (const auto& c : cases)
        EXPECT_EQ(MapSystemError(c.system), c.code) << c.system;
}

TEST_F(ErrorTest, ObjectReportsKeepTheRawCodeAndCallBack)
{
    Reporter reporter;
    EXPECT_EQ(reporter.ReportError(ERROR_CORRUPTED), 0);
    EXPECT_EQ(GetError(), U32(ERROR_CORRUPTED));

    struct Seen
    {
        ErrorReporter* object = nullptr;
        uintptr_t detail = 0;
        U32 code = 0;
    } seen;
    reporter.SetErrorCallback(
        [](void* user, ErrorReporter* object, uintptr_t detail, U32 code) -> S32
        {
            auto* s = static_cast<Seen*>(user);
            s->object = object;
            s->detail = detail;
            s->code = code;
            return 7;
        },
        &seen);
    EXPECT_EQ(reporter.ReportError(45, 3), 7);
    EXPECT_EQ(seen.object, &reporter);
    EXPECT_EQ(seen.detail, 3u);
    EXPECT_EQ(seen.code, 45u);
    EXPECT_EQ(reporter.GetLastError(), 45u);
    EXPECT_EQ(GetError(), 31u);

    EXPECT_TRUE(reporter.CheckAccess(2));
    EXPECT_FALSE(reporter.CheckAccess(8));
    EXPECT_EQ(seen.code, U32(ERROR_UNSUPPORTED));
    EXPECT_TRUE(reporter.CheckFlags(0x13, 0x11));
    EXPECT_FALSE(reporter.CheckFlags(0x03, 0x11));
    reporter.ReportSystemError(ENOSPC);
    EXPECT_EQ(reporter.GetLastError(), U32(ERROR_DEVICE_FULL));
    ClearError();
}

S32 ForwardReport(int kind, ...)
{
    va_list args;
    va_start(args, kind);
    const S32 result =
        kind == 0 ? ErrorReporter::ReportErrorV(args) : ErrorReporter::ReportSystemErrorV(args);
    va_end(args);
    return result;
}

TEST_F(ErrorTest, ListFormsTakeTheObjectFirst)
{
    Reporter reporter;
    reporter.SetErrorCallback([](void*, ErrorReporter*, uintptr_t detail, U32 code) -> S32
                              { return S32(code * 100 + detail); },
                              nullptr);
    EXPECT_EQ(ForwardReport(0, static_cast<ErrorReporter*>(&reporter), U32(ERROR_TIME_OUT), uintptr_t(4)),
              2304);
    EXPECT_EQ(ForwardReport(1, static_cast<ErrorReporter*>(&reporter), EACCES), ERROR_ACCESS_DENIED * 100);
    EXPECT_EQ(reporter.GetLastError(), U32(ERROR_ACCESS_DENIED));
    ClearError();
}

U32 sOwnCode = 0;
void OwnAccessor(U32 mode, U32* value)
{
    if (mode == 1)
        *value = sOwnCode;
    else
        sOwnCode = *value;
}

TEST_F(ErrorTest, AccessorsCanBeReplacedAndANullOneFallsBack)
{
    SetError(ERROR_TIME_OUT);
    const ErrorAccessor previous = SetErrorAccessor(&OwnAccessor);
    EXPECT_EQ(previous, GetDefaultErrorAccessor());
    SetError(ERROR_INPUT);
    EXPECT_EQ(sOwnCode, U32(ERROR_INPUT));
    EXPECT_EQ(SetErrorAccessor(nullptr), &OwnAccessor);
    EXPECT_EQ(GetError(), U32(ERROR_TIME_OUT));
    ClearError();
}
} // namespace
} // namespace Vorn
