/*
 * Writes the HTTP traffic counters as a block of text with BEGIN and END markers. The stream
 * operator prints the request counts first and then calls writeBytes once for each pairing of
 * direction and kind, with beginSection and endSection framing each part. The counters are only
 * read, and the numbers go out in the full width the counters return.
 */
#include "avuservices/diagnostics/httpTrafficDump.hpp"

namespace avuservices
{
namespace
{

void beginSection(StringStream& stream, const char* name)
{
    stream << "\n---- " << name << " [BEGIN] ----\n";
}

void endSection(StringStream& stream, const char* name)
{
    stream << "\n---- " << name << " [END] ----\n";
}

// Upload sections list the URL bytes, download sections do not; both totals count all three parts.
void writeBytes(StringStream& stream, HttpTrafficStatistics& counts, uint32_t direction, uint32_t kind,
                const char* name)
{
    using S = HttpTrafficStatistics;
    // The three counts are read once, before anything is written, so the total is the sum of these
    // same values and not of a second reading.
    const uint64_t url = counts.getByteCount(direction, kind, S::UrlBytes);
    const uint64_t header = counts.getByteCount(direction, kind, S::HeaderBytes);
    const uint64_t body = counts.getByteCount(direction, kind, S::BodyBytes);
    beginSection(stream, name);
    if (direction == S::Upload)
        stream << "URL Bytes: " << url << "\n";
    stream << "Header Bytes: " << header << "\n"
           << "Body Bytes: " << body << "\n"
           << "Total Bytes: " << url + header + body << "\n";
    endSection(stream, name);
}

} // namespace

StringStream& operator<<(StringStream& stream, const SmartPointer<HttpTrafficStatistics>& statistics)
{
    HttpTrafficStatistics* counts = statistics.get();
    // A null pointer writes nothing at all, not even the outer markers.
    if (!counts)
        return stream;
    using S = HttpTrafficStatistics;
    stream << "\n>>>> "
           << "HttpTrafficStatistics"
           << " [BEGIN] <<<<\n";
    beginSection(stream, "RequestCount");
    // Name and number are joined without a space, so three plain requests read "Http3".
    stream << "Http" << counts->getRequestCount(S::Upload, S::PlainHttp) << "\n"
           << "StreamHttp" << counts->getRequestCount(S::Upload, S::StreamedHttp) << "\n";
    endSection(stream, "RequestCount");
    writeBytes(stream, *counts, S::Upload, S::PlainHttp, "HttpUpload");
    writeBytes(stream, *counts, S::Download, S::PlainHttp, "HttpDownload");
    writeBytes(stream, *counts, S::Upload, S::StreamedHttp, "StreamUpload");
    writeBytes(stream, *counts, S::Download, S::StreamedHttp, "StreamDownload");
    return stream << "\n>>>> "
                  << "HttpTrafficStatistics"
                  << " [END] <<<<\n";
}

} // namespace avuservices
