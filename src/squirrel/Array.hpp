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
    // Each false, and the array as it was, when it would grow beyond the limit or memory runs out.
    bool append(const SQObject& value);
    // Before item `at` (at most the size).
    bool insert(std::uint32_t at, const SQObject& value);
    // Appends the items of an array, which may be this one.
    bool extend(const Array& items);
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
