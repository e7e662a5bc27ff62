#pragma once

// The script array.

#include "squirrel/Object.hpp"

#include <cstdint>
#include <vector>

namespace Sq
{

class Array final : public Collectable
{
public:
    // A new array of `size` nulls; null when the size is beyond the limit or cannot be allocated.
    static Array* create(SharedState* shared, std::uint32_t size);

    std::uint32_t size() const noexcept { return static_cast<std::uint32_t>(mValues.size()); }
    // False when the array would grow beyond the limit.
    bool append(const SQObject& value);
    bool resize(std::uint32_t size, const SQObject& fill);
    Array* clone() const;
    void finalize() noexcept override;
    void traverse(RefVisitor& visitor) const noexcept override;

    // The most items an array can hold.
    static constexpr std::uint32_t cMaxSize = 1u << 24;

    std::vector<ObjectPtr> mValues;

private:
    explicit Array(SharedState* shared) : Collectable(shared) {}
};

} // namespace Sq
