#pragma once

// A descriptor's members as one line of text, for tests to compare with a layout table.

#include "engine/rtti/tClassDescriptor.hpp"

#include <string>

namespace Ekr::Rtti
{
// "offset name:type " for each member, with "*" for a pointer and "xN" for N elements.
inline std::string fMemberList(const tClassDescriptor& descriptor)
{
    std::string text;
    for (const tMemberDescriptor* member = descriptor.mMembers; member->fType() != nullptr; ++member)
    {
        text += std::to_string(member->mOffset) + ' ' + member->mName + ':' + member->fType()->mName;
        text += member->mIsPointer != 0 ? "*" : "";
        text += member->mCount != 1 ? "x" + std::to_string(member->mCount) : "";
        text += ' ';
    }
    return text;
}
} // namespace Ekr::Rtti
