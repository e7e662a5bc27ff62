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

void writeUpload(StringStream& stream, HttpTrafficStatistics& counts, uint32_t kind, const char* name)
{
    using S = HttpTrafficStatistics;
    const uint64_t url = counts.getByteCount(S::Upload, kind, S::UrlBytes);
    const uint64_t header = counts.getByteCount(S::Upload, kind, S::HeaderBytes);
    const uint64_t body = counts.getByteCount(S::Upload, kind, S::BodyBytes);
    beginSection(stream, name);
    stream << "URL Bytes: " << url << "\n"
           << "Header Bytes: " << header << "\n"
           << "Body Bytes: " << body << "\n"
           << "Total Bytes: " << url + header + body << "\n";
    endSection(stream, name);
}

void writeDownload(StringStream& stream, HttpTrafficStatistics& counts, uint32_t kind, const char* name)
{
    using S = HttpTrafficStatistics;
    const uint64_t header = counts.getByteCount(S::Download, kind, S::HeaderBytes);
    const uint64_t body = counts.getByteCount(S::Download, kind, S::BodyBytes);
    const uint64_t url = counts.getByteCount(S::Download, kind, S::UrlBytes);
    beginSection(stream, name);
    stream << "Header Bytes: " << header << "\n"
           << "Body Bytes: " << body << "\n"
           << "Total Bytes: " << header + body + url << "\n";
    endSection(stream, name);
}

} // namespace

StringStream& operator<<(StringStream& stream, const SmartPointer<HttpTrafficStatistics>& statistics)
{
    HttpTrafficStatistics* counts = statistics.get();
    if (!counts)
        return stream;
    using S = HttpTrafficStatistics;
    stream << "\n>>>> "
           << "HttpTrafficStatistics"
           << " [BEGIN] <<<<\n";
    beginSection(stream, "RequestCount");
    stream << "Http" << counts->getRequestCount(S::Upload, S::PlainHttp) << "\n"
           << "StreamHttp" << counts->getRequestCount(S::Upload, S::StreamedHttp) << "\n";
    endSection(stream, "RequestCount");
    writeUpload(stream, *counts, S::PlainHttp, "HttpUpload");
    writeDownload(stream, *counts, S::PlainHttp, "HttpDownload");
    writeUpload(stream, *counts, S::StreamedHttp, "StreamUpload");
    writeDownload(stream, *counts, S::StreamedHttp, "StreamDownload");
    return stream << "\n>>>> "
                  << "HttpTrafficStatistics"
                  << " [END] <<<<\n";
}

} // namespace avuservices
