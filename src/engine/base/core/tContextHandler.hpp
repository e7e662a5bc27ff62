#pragma once

// A counted object that works for a context object and handles one 32-bit argument at a time;
// its owner calls it (handlers are never given to the workers) and its last release deletes it.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"

namespace Ekr
{
class tContextHandler : public tRefCounter
{
public:
    explicit tContextHandler(void* context) noexcept : mContext(context) {}

    virtual void fHandle(u32 argument) = 0;

    // The object the handler works for; not counted.
    void* mContext;
};
} // namespace Ekr
