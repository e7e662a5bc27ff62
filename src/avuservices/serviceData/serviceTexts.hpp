#pragma once

// Small texts the service requests share.

#include "avuservices/log/string.hpp"

#include <cstdint>

namespace avuservices
{

// "?" while `first` is set (and clears it), "&" afterwards: one flag per URL query.
String nextQuerySeparator(bool& first);

// 1 for "s3" in any letter case, 0 otherwise; `getStorageTypeName` is the reverse ("" for others).
int32_t getStorageType(const String& text);
String getStorageTypeName(int32_t type);

// 1 "Child", 2 "Teen", 3 "Adult", else "Unknown".
String getAgeGroupName(int32_t ageGroup);

} // namespace avuservices
