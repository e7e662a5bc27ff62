#pragma once

// The data container of a message without content. It holds nothing.

#include "nimbral/data/DataContainer.hpp"

namespace nimbral
{
// A message without content.
class DataContainerEmpty : public DataContainer
{
public:
    NIMBRAL_DYNAMIC_TYPE(DataContainerEmpty, "nimbral::DataContainerEmpty", DataContainer)
    void Accept(DataVisitor&) noexcept override {}
    void AssignFrom(const DataContainer&) noexcept override {}
};
} // namespace nimbral
