#pragma once

// The message the peer programs send each other on their test channel: a running index and a
// payload whose bytes follow from the index and its length, so that a receiver can tell whether it
// came whole.
#include "nimbral/data/DataMembers.hpp"

#include <vector>

namespace nimbral::Testing
{
class ChannelTestMessage : public DataContainer
{
public:
    NIMBRAL_DYNAMIC_TYPE(ChannelTestMessage, "test::ChannelTestMessage", DataContainer)
    void Accept(DataVisitor& visitor) noexcept override
    {
        index.Accept(visitor);
        payload.Accept(visitor);
    }
    void AssignFrom(const DataContainer& other) noexcept override { AssignDataContainer(*this, other); }

    static U8 ByteAt(U32 index, U32 position) noexcept { return U8(index * 7 + position * 13 + 1); }
    void Fill(U32 number, U32 length) noexcept
    {
        std::vector<U8> bytes(length);
        for (U32 i = 0; i < length; ++i)
            bytes[i] = ByteAt(number, i);
        index.Set(number);
        payload.Set(bytes.data(), length);
    }
    bool IsWhole() const noexcept
    {
        for (U32 i = 0; i < payload.GetLength(); ++i)
            if (payload.GetData()[i] != ByteAt(index.Get(), i))
                return false;
        return true;
    }

    UInt32Member index{this};
    ByteBufferMember payload{this};
};
} // namespace nimbral::Testing
