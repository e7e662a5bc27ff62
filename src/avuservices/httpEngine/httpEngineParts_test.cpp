/*
 * Exercises the parts around the HTTP engine one at a time, without a network transfer:
 * certificate checks, engine options, string and buffer streams, engine ids and entity views.
 * Table-driven tests loop over cases and name the failing row. Expected log lines are read back
 * through the test's LibraryScope, and tests that provoke assertions count or contain them with an
 * AssertRecorder. The stream tests play the transfer's role themselves by calling read, write and
 * seek in the order a transfer could.
 */
#include "avuservices/http/httpBinaryEntity.hpp"
#include "avuservices/httpEngine/httpBinaryStreams.hpp"
#include "avuservices/http/httpCertificateValidator.hpp"
#include "avuservices/httpEngine/httpClientRequestData.hpp"
#include "avuservices/httpEngine/httpEngineConfiguration.hpp"
#include "avuservices/httpEngine/httpEngineFactory.hpp"
#include "avuservices/httpEngine/httpEngineThread.hpp"
#include "avuservices/httpEngine/httpStream.hpp"
#include "avuservices/testSupport/libraryScope.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

namespace avuservices
{
namespace
{

using testing::AssertRecorder;
using testing::LibraryScope;
using testing::text;

// The adjacent raw strings join into one JSON text. The first entry is the one the cases rely on:
// its HostTarget selects the URLs, and its CN and Issuer are what the certificates below are
// compared with.
const char* kValidatorTable =
    R"({"Certificates":[{"HostTarget":"*.services.example","CN":"*.services.example","Issuer":"Example CA 1"},)"
    R"({"HostTarget":"","CN":"x","Issuer":"y"}]})";

// Builds one chain entry in the form the validator reads: a header whose fields are named
// "subject", "issuer", "start date" and "expire date". The dates use the same layout that
// formatCertificateTime prints.
HttpHeader validatorCertificate(const char* subject, const char* issuer, const char* start,
                                const char* expire)
{
    HttpHeader certificate;
    certificate.setValue(String("subject"), String(subject));
    certificate.setValue(String("issuer"), String(issuer));
    certificate.setValue(String("start date"), String(start));
    certificate.setValue(String("expire date"), String(expire));
    return certificate;
}

// 2030-06-15 12:00:00 UTC.
constexpr std::time_t kValidatorNow = 1907755200;

class CertificateValidatorTest : public ::testing::Test
{
protected:
    // The table is static and shared by every validator, so it is installed before each test and
    // replaced after it.
    void SetUp() override { HttpCertificateValidator::setCertificateTable(String(kValidatorTable)); }
    void TearDown() override { HttpCertificateValidator::setCertificateTable(String()); }
};

TEST_F(CertificateValidatorTest, OnlySecureUrlsOfListedHostsAreEnforced)
{
    LibraryScope library;
    struct Case
    {
        const char* url;
        bool enforced;
    };
    // The second row shows that the scheme is matched without regard to case, and the third that
    // wss counts as secure like https. The http and ws rows name a listed host, so only their
    // scheme keeps them from being enforced.
    const Case cases[] = {
        {"https://api.services.example/v1", true},
        {"HTTPS://api.services.example/v1", true},
        {"wss://push.services.example/", true},
        // Containment, not a suffix match.
        {"https://api.services.example.attacker.test/", true},
        {"http://api.services.example/v1", false},
        {"ws://push.services.example/", false},
        {"https://other.example/", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        HttpCertificateValidator validator;
        validator.prepare(URLInfo(String(c.url)));
        EXPECT_EQ(validator.isEnforced(), c.enforced);
        if (!c.enforced)
        {
            // A URL that is not enforced counts as valid without any call to validate, and it does
            // not count as failed either.
            EXPECT_TRUE(validator.isValid());
            EXPECT_FALSE(validator.hasFailed());
        }
    }
}

// Each rejection has its own code: 145 for an empty chain, 146 when no certificate matches, 147
// for expired, 148 for not yet valid. An accepted chain leaves the error at -1 with the message
// "N/A".
TEST_F(CertificateValidatorTest, ChecksNameIssuerAndDates)
{
    LibraryScope library;
    const char* subject = "/CN=*.services.example/O=Example";
    const char* issuer = "/C=US/CN=Example CA 1";
    struct Case
    {
        const char* name;
        List<HttpHeader> certificates;
        int32_t code; // -1: accepted
        const char* message;
    };
    // The date rows miss kValidatorNow by a single second: one expires at 11:59:59, the other
    // starts at 12:00:01. In the last row the first certificate ended in 2000, yet the chain is
    // accepted: its subject does not match, so its dates do not count.
    const Case cases[] = {
        {"empty chain",
         {},
         145,
         "Server didn't return any CA certificate as expected for hostname *.services.example. Please "
         "contact "
         "AvuServices support."},
        {"other issuer",
         {validatorCertificate(subject, "/CN=Other CA", "2030-01-01 00:00:00 GMT",
                               "2031-01-01 00:00:00 GMT")},
         146,
         "Couldn't match CA TSL/SSL certificate for hostname *.services.example. Please contact AvuServices "
         "support."},
        {"expired",
         {validatorCertificate(subject, issuer, "2029-01-01 00:00:00 GMT", "2030-06-15 11:59:59 GMT")},
         147,
         "CA certificate has expired. Expire Date: 2030-06-15 11:59:59 GMT"},
        {"not yet valid",
         {validatorCertificate(subject, issuer, "2030-06-15 12:00:01 GMT", "2031-01-01 00:00:00 GMT")},
         148,
         "CA certificate is not yet valid. Start date: 2030-06-15 12:00:01 GMT"},
        // Both ends are inclusive, compared in UTC whatever the local zone.
        {"expires this second",
         {validatorCertificate(subject, issuer, "2030-06-15 12:00:00 GMT", "2030-06-15 12:00:00 GMT")},
         -1,
         "N/A"},
        {"second certificate matches",
         {validatorCertificate("/CN=intermediate", issuer, "2000-01-01 00:00:00 GMT",
                               "2000-01-01 00:00:00 GMT"),
          validatorCertificate(subject, issuer, "2030-01-01 00:00:00 GMT", "2031-01-01 00:00:00 GMT")},
         -1,
         "N/A"},
    };
    // This zone is 14 hours ahead of UTC. Were the dates read as local time, 2030-06-15 12:00:00
    // would mean 22:00 UTC the day before, and the row that expires this second would be rejected.
    setenv("TZ", "Pacific/Kiritimati", 1);
    tzset();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HttpCertificateValidator validator;
        validator.prepare(URLInfo(String("https://api.services.example/")));
        // All rows log into the same scope, so the count before the call is kept and only the
        // lines added by this row are judged.
        const size_t debugBefore = library.lines().countContaining("subject: ");
        EXPECT_EQ(validator.validate(c.certificates, kValidatorNow), c.code == -1);
        EXPECT_EQ(validator.isValid(), c.code == -1);
        EXPECT_EQ(validator.hasFailed(), c.code != -1);
        EXPECT_EQ(validator.getError().code, c.code);
        EXPECT_EQ(text(validator.getError().message), c.message);
        // A chain without a match logs the subject of each certificate it held, so that the
        // mismatch can be diagnosed from the log.
        if (c.code == 146)
        {
            EXPECT_EQ(library.lines().countContaining("subject: "), debugBefore + c.certificates.size());
        }
    }
    // The zone belongs to the whole process; without this, later tests would run 14 hours ahead of
    // UTC.
    setenv("TZ", "UTC", 1);
    tzset();
}

// For an enforced host the answer before validate is false, not an optimistic true, and the early
// question raises exactly one assertion and a log line.
TEST_F(CertificateValidatorTest, AskingBeforeValidationIsReported)
{
    LibraryScope library;
    AssertRecorder asserts;
    HttpCertificateValidator validator;
    validator.prepare(URLInfo(String("https://api.services.example/")));
    EXPECT_FALSE(validator.isValid());
    EXPECT_EQ(AssertRecorder::count(), 1u);
    EXPECT_TRUE(library.lines().contains("Validation should have occurred before checking for validitiy"));
}

TEST(CertificateTime, UtcTimesPrintWithTheirCentury)
{
    struct Case
    {
        const char* asn1;
        const char* printed;
    };
    // Two-digit years turn at 50: 49 becomes 2049 and 50 becomes 1950. Missing seconds print as
    // 00, and without the final Z the text ends in a space instead of "GMT". The refused rows have
    // month 13, no minutes, and a letter among the digits.
    const Case cases[] = {
        {"4912312359Z", "2049-12-31 23:59:00 GMT"},
        {"500101000000Z", "1950-01-01 00:00:00 GMT"},
        {"2406150830", "2024-06-15 08:30:00 "},
        {"241315000000Z", "Invalid Time Received from certificate."},
        {"24061508", "Invalid Time Received from certificate."},
        {"2406x50830Z", "Invalid Time Received from certificate."},
    };
    // The length is passed separately from the characters, so it has to be the exact count,
    // without the terminating zero.
    for (const Case& c : cases)
        EXPECT_EQ(text(formatCertificateTime(c.asn1, std::string(c.asn1).size())), c.printed) << c.asn1;
}

TEST(HttpEngineConfiguration, DefaultsOptionsAndUnsupportedNumbers)
{
    LibraryScope library;
    HTTPEngineThreadConfiguration configuration;
    // Copying an untouched configuration checks the defaults and the copy constructor in one go.
    const HTTPEngineThreadConfiguration copy(configuration);
    EXPECT_EQ(copy.bufferSize, 16384u);
    EXPECT_EQ(copy.timeoutMs, 30000u);
    EXPECT_TRUE(copy.certificateValidation);
    EXPECT_EQ(copy.affinityMask, -1);
    EXPECT_EQ(copy.activePeriodMs, 1u);
    // The component engine's limit of answers held in memory.
    EXPECT_EQ(copy.maxResponseBytes, 64u * 1024u * 1024u);

    // SetOption receives only an address, so the variable's width must suit the option: the
    // timeout is passed as 64 bits, the other two as 32 bits.
    const uint64_t timeout = 1500;
    const uint32_t period = 5;
    EXPECT_TRUE(configuration.SetOption(HTTPEngineConfiguration::Timeout, &timeout));
    const uint32_t cap = 4096;
    EXPECT_TRUE(configuration.SetOption(HTTPEngineConfiguration::ActivePeriod, &period));
    EXPECT_TRUE(configuration.SetOption(HTTPEngineConfiguration::MaxResponseBytes, &cap));
    EXPECT_EQ(configuration.timeoutMs, 1500u);
    EXPECT_EQ(configuration.activePeriodMs, 5u);
    EXPECT_EQ(configuration.maxResponseBytes, 4096u);
    // Each of the two refused numbers logs one line, hence the count of 2, and the timeout set
    // earlier keeps its 1500.
    for (int32_t option : {5, 11})
        EXPECT_FALSE(configuration.SetOption(option, &timeout));
    EXPECT_EQ(library.lines().countContaining("HTTPEngineConfiguration::SetOption: unsupported option"), 2u);
    EXPECT_EQ(configuration.timeoutMs, 1500u);
}

TEST(HttpStringStreams, ReadSeekAndWriteKeepEveryByte)
{
    LibraryScope library;
    HTTPStringReader reader(String("0123456789"));
    char buffer[4];
    size_t copied = 0;
    // Ten bytes read through a 4-byte buffer arrive as 4, 4 and 2. The end is not a status of its
    // own: the fourth read also reports HttpStreamDone, with 0 bytes copied.
    for (size_t expected : {4u, 4u, 2u, 0u})
    {
        EXPECT_EQ(reader.read(buffer, sizeof buffer, copied), HttpStreamDone);
        EXPECT_EQ(copied, expected);
    }
    // Origin 2 counts from the end, as in fseek on common platforms: 10 - 3 gives position 7, so
    // the next read returns "789".
    EXPECT_TRUE(reader.seek(-3, 2));
    EXPECT_EQ(reader.read(buffer, sizeof buffer, copied), HttpStreamDone);
    EXPECT_EQ(std::string(buffer, copied), "789");
    {
        AssertRecorder asserts;
        // One byte past the end is refused when counted from the end, while position 20 counted
        // from the start is accepted.
        EXPECT_FALSE(reader.seek(1, 2));
        EXPECT_TRUE(reader.seek(20, 0));
        // Past the end nothing is copied.
        EXPECT_EQ(reader.read(buffer, sizeof buffer, copied), HttpStreamDone);
        EXPECT_EQ(copied, 0u);
    }

    HTTPStringWriter writer;
    // The zero byte in the middle shows that the writer goes by the given size: treated as a C
    // string, the text would stop after "a".
    const char chunk[] = {'a', '\0', 'b'};
    EXPECT_EQ(writer.write(chunk, sizeof chunk), HttpStreamDone);
    EXPECT_EQ(text(writer.getText()), std::string(chunk, sizeof chunk));
    EXPECT_FALSE(writer.isPaused());
    EXPECT_EQ(writer.getRequestData(), nullptr);
}

// Asking for kind 1 returns -1 and leaves no trace, so hasEngineKind stays false. Ids come from
// one counter shared by all kinds: the default engine takes 1 and the kind-3 engine 2. The factory
// owns both and deletes them at the end of the test.
TEST(HttpEngineFactory, IdsStartAtOneAndAreNeverReused)
{
    LibraryScope library;
    HTTPEngineFactory factory;
    EXPECT_EQ(factory.getDefaultEngineId(1), -1);
    EXPECT_FALSE(factory.hasEngineKind(1));
    EXPECT_EQ(factory.getDefaultEngineId(0), 1);
    EXPECT_EQ(factory.getDefaultEngineId(0), 1);
    EXPECT_EQ(factory.registerEngine(3, AVU_NEW HTTPEngineThread()), 2u);
    EXPECT_TRUE(factory.hasEngineKind(3));
    EXPECT_NE(factory.getEngine(2), nullptr);
    EXPECT_EQ(factory.getEngine(9), nullptr);
    // No request was scheduled: no engine thread exists.
    EXPECT_FALSE(static_cast<HTTPEngineThread*>(factory.getEngine(1))->hasThread());
}

TEST(HttpBinaryWriter, FullBuffersPauseAndTheRedeliveredChunkIsSkipped)
{
    LibraryScope library;
    HTTPBinaryWriter writer;
    char source[100];
    for (int i = 0; i < 100; ++i)
        source[i] = static_cast<char>(i);
    // No buffer yet: the transfer must wait.
    EXPECT_EQ(writer.write(source, 100), HttpStreamNotNow);
    EXPECT_TRUE(writer.isWaiting());

    char first[60];
    char second[50];
    writer.pushBuffer(HttpBuffer{first, 60, 0});
    EXPECT_FALSE(writer.isWaiting());
    // Only 60 of the 100 bytes fit. They are stored and the buffer counts as completed, but the
    // answer is still HttpStreamNotNow because 40 bytes have no room.
    EXPECT_EQ(writer.write(source, 100), HttpStreamNotNow);
    EXPECT_EQ(writer.getQueue().getCompletedCount(), 1u);
    const HttpBuffer filled = writer.popBuffer();
    EXPECT_EQ(filled.data, first);
    EXPECT_EQ(filled.processed, 60);

    // libcurl hands the whole chunk again: the 60 bytes already stored are skipped.
    writer.pushBuffer(HttpBuffer{second, 50, 0});
    EXPECT_EQ(writer.write(source, 100), HttpStreamDone);
    const HttpBuffer rest = writer.popBuffer();
    EXPECT_EQ(rest.processed, 40);
    EXPECT_EQ(std::string(first, 60) + std::string(second, 40), std::string(source, 100));
    // Popping with no buffer left gives the none value instead of failing.
    EXPECT_TRUE(writer.popBuffer().isNone());

    // Paused only while the transfer's record says so.
    EXPECT_FALSE(writer.isPaused());
    HTTPClientRequestData record(0, 0, nullptr);
    writer.setRequestData(&record);
    record.setState(HTTPClientRequestData::ResumeAsked);
    EXPECT_TRUE(writer.isPaused());
    // The record is declared after the writer and so is destroyed first; detaching it keeps the
    // writer from holding a dangling pointer.
    writer.setRequestData(nullptr);
}

TEST(HttpBinaryReader, SendsTheDeclaredSizeAndSeeksBeforeAnyPop)
{
    LibraryScope library;
    char data[12] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l'};
    // The declared size is 10, while the three buffers pushed below hold 12 bytes, so the last two
    // must never be sent.
    HTTPBinaryReader reader(10);
    char out[16];
    // The start value 99 proves that read sets the count to 0 even when it has no data to give.
    size_t copied = 99;
    EXPECT_EQ(reader.read(out, 8, copied), HttpStreamNotNow);
    EXPECT_EQ(copied, 0u);
    EXPECT_TRUE(reader.isWaiting());
    for (int i = 0; i < 3; ++i)
        reader.pushBuffer(HttpBuffer{data + 4 * i, 4, 0});
    // This read crosses a buffer border: four bytes from the first buffer and two from the second.
    EXPECT_EQ(reader.read(out, 6, copied), HttpStreamDone);
    EXPECT_EQ(std::string(out, copied), "abcdef");
    // Back to byte 2: the first buffer is drained to 2, the others are whole again.
    EXPECT_TRUE(reader.seek(2, 0));
    EXPECT_EQ(reader.read(out, 16, copied), HttpStreamDone);
    EXPECT_EQ(std::string(out, copied), "cdefghij");
    // The declared 10 bytes are sent: the rest of the data is not.
    EXPECT_EQ(reader.read(out, 16, copied), HttpStreamDone);
    EXPECT_EQ(copied, 0u);
    EXPECT_FALSE(reader.seek(13, 0));
    // The position is 10 after the reads, so 11 back would be -1, before the start.
    EXPECT_FALSE(reader.seek(-11, 1));
    // A popped buffer has left the reader, so its bytes cannot be sent again and even a seek to 0
    // is refused.
    reader.popBuffer();
    EXPECT_FALSE(reader.seek(0, 0));
}

TEST(HttpBinaryEntity, WriteViewsGrowToTheExactEnd)
{
    LibraryScope library;
    AssertRecorder asserts;
    HttpBinaryEntity entity(String("abcd"));
    HttpEntityBuffer view;
    entity.getBuffer(view, 2, 2);
    EXPECT_EQ(std::string(view.data, view.size), "cd");
    // A read view past the end is refused whole.
    EXPECT_EQ(entity.getBuffer(view, 2, 10).data, nullptr);
    EXPECT_EQ(view.size, 0u);
    EXPECT_EQ(asserts.count(), 1u);
    EXPECT_TRUE(library.lines().contains("HttpBinaryEntity cannot get buffer of size 10 at position 2"));
    // The write view starts beyond the 4 bytes held, so the entity grows to 6 + 3 = 9. Bytes 4 and
    // 5 are never written here, which is why the checks below skip them.
    entity.getWriteBuffer(view, 6, 3);
    EXPECT_EQ(entity.getSize(), 9);
    std::memcpy(view.data, "xyz", 3);
    entity.getBuffer(view, 0, 9);
    EXPECT_EQ(std::string(view.data, 4), "abcd");
    EXPECT_EQ(std::string(view.data + 6, 3), "xyz");
    // A write view that lies within the block leaves its size alone: it never shrinks to the end
    // of the view.
    entity.getWriteBuffer(view, 0, 2);
    EXPECT_EQ(entity.getSize(), 9);
    // A range ending past 4 GiB neither wraps nor grows the block.
    EXPECT_EQ(entity.getWriteBuffer(view, 0xFFFFFFF0u, 0x20).data, nullptr);
    EXPECT_EQ(entity.getSize(), 9);
    entity.resize(0);
    EXPECT_EQ(entity.getBuffer(view, 0, 0).size, 0u);
}

} // namespace
} // namespace avuservices
