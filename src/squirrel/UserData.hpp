#pragma once

// A block of memory owned by the VM for native code, with a delegate, a type tag and a release hook
// that runs once when the block is freed.

#include "squirrel/Object.hpp"

#include <cstdint>

namespace Sq
{

class UserData final : public Delegable
{
public:
    // Null when the size is beyond the limit or cannot be allocated.
    static UserData* create(SharedState* shared, std::uint32_t size);

    void* data() noexcept { return mData; }
    void finalize() noexcept override;
    void traverse(RefVisitor& visitor) const noexcept override;

    static constexpr std::uint32_t cMaxSize = 1u << 28;

    SQUserPointer mTypeTag = nullptr;
    SQRELEASEHOOK mHook = nullptr;
    std::uint32_t mSize = 0;
    alignas(16) unsigned char mData[16];

private:
    explicit UserData(SharedState* shared) : Delegable(shared) {}
    ~UserData() override;
    void destroy() noexcept override;
};

} // namespace Sq
