/*
 * Checks the diagnostic texts against exact expected output: the call stack logged by a failed
 * check, the location and symbol of an address, the HTTP traffic counters and the report of a
 * step. The log tests read back the lines collected by a LibraryScope, while the step test runs on
 * an injected clock so that its duration is a fixed number. Marker lines and blank lines are
 * compared too, so a change of layout in the dumps has to be made here as well.
 */
#include "avuservices/diagnostics/stackTracer.hpp"

#include "avuservices/diagnostics/httpTrafficDump.hpp"
#include "avuservices/http/httpTrafficStatistics.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/tasks/job.hpp"
#include "avuservices/testSupport/injectedSteadyClock.hpp"
#include "avuservices/testSupport/libraryScope.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace avuservices
{
namespace
{

using testing::AssertRecorder;
using testing::LibraryScope;

TEST(StackTracer, FailedCheckWithoutCallbackLogsItsCallStackAndGoesOn)
{
    LibraryScope library;
    // The test needs the path a failed check takes with no callback installed, so any callback is
    // removed before the check fails.
    clearAssertCallback();
    bool continued = false;
    AVU_ASSERT(1 + 1 == 3, "arithmetic");
    continued = true;
    EXPECT_TRUE(continued);

    const auto lines = library.lines().get();
    // The line count stands for "not found". The ASSERT_LT below then fails both when the header
    // is missing and when it is the last line, so lines[header + 1] is never read past the end.
    size_t header = lines.size();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == "[AvuServices - Always| Core]: Call Stack for assertion failure: conditionResult\n")
            header = i;
    ASSERT_LT(header + 1, lines.size()) << "no call stack after the check";
    // Frames name a 64-bit address, with the module when one holds it.
    const std::regex frame(R"(\[AvuServices - Error\| Core\]: ([^ ]+!)?0x[0-9A-F]{16}: .*\n)");
    EXPECT_TRUE(std::regex_match(lines[header + 1], frame)) << lines[header + 1];
}

// No module is loaded at 0x10, so the location has no "module!" prefix and the symbol falls back
// to "?". The address is still padded to 16 digits.
TEST(StackTracer, LocationOfAnAddressOutsideEveryModule)
{
    EXPECT_EQ(testing::text(StackTracer::getLocationText(reinterpret_cast<const void*>(0x10))),
              "0x0000000000000010");
    EXPECT_EQ(testing::text(StackTracer::getSymbolName(reinterpret_cast<const void*>(0x10))), "?");
}

TEST(HttpTrafficStatistics, KeysCountsAndSnapshots)
{
    LibraryScope library;
    // Each argument fills one byte of the key, so 1, 1, 3 gives 01 01 03.
    EXPECT_EQ(HttpTrafficStatistics::makeByteKey(1, 1, 3), 0x010103u);
    EXPECT_EQ(HttpTrafficStatistics::makeRequestKey(1, 2), 0x01010200u);
    {
        AssertRecorder asserts;
        EXPECT_EQ(HttpTrafficStatistics::makeByteKey(0, 1, 1), 0x000101u);
        // An out-of-range kind is reported but still gives a key: 256 << 8 is 0x10000, a bit
        // already set in 0x01010000, so the result is 0x01010000 itself.
        EXPECT_EQ(HttpTrafficStatistics::makeRequestKey(1, 256), 0x01010000u | (256u << 8));
        EXPECT_EQ(AssertRecorder::count(), 2u);
    }

    SmartPointer<HttpTrafficStatistics> live(AVU_NEW HttpTrafficStatistics());
    live->addRequest(1, HttpTrafficStatistics::PlainHttp);
    live->addRequest(1, HttpTrafficStatistics::PlainHttp);
    // More than fits in 32 bits.
    live->addBytes(HttpTrafficStatistics::Upload, HttpTrafficStatistics::PlainHttp,
                   HttpTrafficStatistics::BodyBytes, 0xFFFFFFF0ull);
    // Carries the count over the 32-bit limit: 0xFFFFFFF0 + 0x20 is 0x100000010, which the dump
    // below shows as 4294967312, and as 4294967317 with the 5 URL bytes.
    live->addBytes(HttpTrafficStatistics::Upload, HttpTrafficStatistics::PlainHttp,
                   HttpTrafficStatistics::BodyBytes, 0x20);
    live->addBytes(HttpTrafficStatistics::Upload, HttpTrafficStatistics::PlainHttp,
                   HttpTrafficStatistics::UrlBytes, 5);
    // The snapshot holds its own numbers: the request added after it leaves it at 2 while the live
    // object goes to 3.
    const HttpStatistics snapshot(*live);
    live->addRequest(1, HttpTrafficStatistics::PlainHttp); // after the snapshot

    EXPECT_EQ(snapshot.getRequestCount(HttpTrafficStatistics::PlainHttp), 2u);
    EXPECT_EQ(snapshot.getRequestCount(HttpTrafficStatistics::StreamedHttp), 0u);
    EXPECT_EQ(snapshot.getTotalByteCount(HttpTrafficStatistics::Upload, HttpTrafficStatistics::PlainHttp),
              0x100000010ull + 5);
    EXPECT_EQ(snapshot.getTotalByteCount(HttpTrafficStatistics::Download, HttpTrafficStatistics::PlainHttp),
              0u);
    EXPECT_EQ(live->getRequestCount(1, HttpTrafficStatistics::PlainHttp), 3u);

    // The log form: totals in 64 bits, the download total also counts URL bytes.
    live->addBytes(HttpTrafficStatistics::Download, HttpTrafficStatistics::StreamedHttp,
                   HttpTrafficStatistics::HeaderBytes, 7);
    live->addBytes(HttpTrafficStatistics::Download, HttpTrafficStatistics::StreamedHttp,
                   HttpTrafficStatistics::UrlBytes, 1);
    StringStream dump;
    dump << live;
    EXPECT_EQ(dump.getString(),
              "\n>>>> HttpTrafficStatistics [BEGIN] <<<<\n"
              "\n---- RequestCount [BEGIN] ----\nHttp3\nStreamHttp0\n\n---- RequestCount [END] ----\n"
              "\n---- HttpUpload [BEGIN] ----\nURL Bytes: 5\nHeader Bytes: 0\nBody Bytes: 4294967312\n"
              "Total Bytes: 4294967317\n\n---- HttpUpload [END] ----\n"
              "\n---- HttpDownload [BEGIN] ----\nHeader Bytes: 0\nBody Bytes: 0\nTotal Bytes: 0\n"
              "\n---- HttpDownload [END] ----\n"
              "\n---- StreamUpload [BEGIN] ----\nURL Bytes: 0\nHeader Bytes: 0\nBody Bytes: 0\n"
              "Total Bytes: 0\n\n---- StreamUpload [END] ----\n"
              "\n---- StreamDownload [BEGIN] ----\nHeader Bytes: 7\nBody Bytes: 0\nTotal Bytes: 8\n"
              "\n---- StreamDownload [END] ----\n"
              "\n>>>> HttpTrafficStatistics [END] <<<<\n");
}

// Starts the injected clock at 0, so the time a test sees is the sum of its own advances.
class StepReport : public testing::InjectedSteadyClock
{
protected:
    StepReport() : InjectedSteadyClock(0) {}
};

TEST_F(StepReport, ShowsDescriptionDurationAndCount)
{
    Step step;
    step.timeStampMs = 1000;
    step.callCount = 3;
    // The duration is the clock less the step's time stamp: 1250 - 1000 = 250.
    advanceMs(1250);
    EXPECT_EQ(testing::text(step.toString()), "\n>>>> Current step [BEGIN] <<<<\n"
                                              "\n---- Description [BEGIN] ----\n"
                                              "\n---- Description [END] ----\n"
                                              "\n---- Duration [BEGIN] ----\n250\n---- Duration [END] ----\n"
                                              "\n---- Execution Count [BEGIN] ----\n3"
                                              "\n---- Execution Count [END] ----\n"
                                              "\n>>>> Current step [END] <<<<\n");
    // The text goes between the newline ending the BEGIN marker and the one opening the END
    // marker, which is why the empty description above leaves a blank line.
    step.description = "Send";
    EXPECT_NE(testing::text(step.toString()).find("[BEGIN] ----\nSend\n---- Description [END]"),
              std::string::npos);
}

} // namespace
} // namespace avuservices
