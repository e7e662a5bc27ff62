#include "nimbral/sonvel/descriptors/ObjectDescriptor.hpp"

#include "nimbral/base/TextUtil.hpp"

#include <cstdio>

namespace nimbral::sonvel
{
const NameId& ObjectDescriptor::DefaultGroup() noexcept
{
    static const NameId group("NetObjectGroup.Default");
    return group;
}

ObjectDescriptor::ObjectDescriptor() noexcept
{
    mGroup.Set(DefaultGroup());
    mType.SetTouched(true);
    mGuid.SetTouched(true);
    mGroup.SetTouched(true);
    mValue.SetTouched(true);
}

void ObjectDescriptor::DescribeBase(Vorn::String& text) const noexcept
{
    const char* type = mType.Get().GetText();
    const char* group = mGroup.Get().GetText();
    text << "-- \"" << (type ? type : "") << "\".";
    char digits[3];
    for (U32 i = 0; i < mGuid.GetCount(); ++i)
    {
        std::snprintf(digits, sizeof digits, "%02x", mGuid.GetData()[i]);
        text << digits;
    }
    text << ". \"" << (group ? group : "") << "\"." << mValue.Get();
}

Vorn::String ObjectDescriptor::Describe() const noexcept
{
    Vorn::String text;
    DescribeBase(text);
    return text;
}
} // namespace nimbral::sonvel
