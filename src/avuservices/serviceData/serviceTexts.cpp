#include "avuservices/serviceData/serviceTexts.hpp"

namespace avuservices
{

String nextQuerySeparator(bool& first)
{
    if (first)
    {
        first = false;
        return "?";
    }
    return "&";
}

int32_t getStorageType(const String& text)
{
    return text == "s3" || text.toUpper() == "S3" ? 1 : 0;
}

String getStorageTypeName(int32_t type)
{
    return type == 1 ? String("s3") : String();
}

String getAgeGroupName(int32_t ageGroup)
{
    switch (ageGroup)
    {
        case 1:
            return "Child";
        case 2:
            return "Teen";
        case 3:
            return "Adult";
        default:
            return "Unknown";
    }
}

} // namespace avuservices
