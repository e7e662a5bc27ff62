#pragma once

// The Debug-log form of the HTTP traffic counters.

#include "avuservices/http/httpTrafficStatistics.hpp"
#include "avuservices/log/stringStream.hpp"

namespace avuservices
{

// Requests, then upload and download bytes of plain and streamed HTTP, with their totals.
StringStream& operator<<(StringStream& stream, const SmartPointer<HttpTrafficStatistics>& statistics);

} // namespace avuservices
