#pragma once

// For death tests of the paths taken when memory runs out, called in the child process: every
// fatal-error box is written to standard error (a line each) and answered No, so that the
// failing call returns, and the address space is limited to 1 GB, so that larger requests are
// refused. The sanitizers' allocators ignore the limit, so such tests skip under them.

#include "platform/user/MessageBox.hpp"

#include <cstdio>

#include <sys/resource.h>

namespace Ekr
{
inline void fLimitAddressSpaceForDeathTest() noexcept
{
    Platform::fSetMessageBoxHook(
        [](const Platform::tMessageBoxRequest& request)
        {
            std::fputs(request.mText, stderr);
            std::fputs("\n", stderr);
            return Platform::eMessageBoxAnswer::cNo;
        });
    const rlimit limit{1u << 30, 1u << 30};
    setrlimit(RLIMIT_AS, &limit);
}
} // namespace Ekr
