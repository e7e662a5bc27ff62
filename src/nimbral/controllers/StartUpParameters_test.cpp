#include "nimbral/controllers/LogFilter.hpp"
#include "nimbral/log/LogOutput.hpp"
#include "nimbral/sonvel/engine/FindAvailablePort.hpp"
#include "nimbral/testing/LoopbackPorts.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace nimbral
{
namespace
{
using StartUpParametersTest = Vorn::Testing::LeakChecked;

// Holds UDP sockets bound on one loopback address for the test's length.
struct StartUpPortBlocker
{
    explicit StartUpPortBlocker(const char* address) : address(address) {}
    ~StartUpPortBlocker()
    {
        for (int handle : handles)
            ::close(handle);
    }
    void Take(U16 port)
    {
        const int handle = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(port);
        ::inet_pton(AF_INET, address, &where.sin_addr);
        // A port some other program already holds is taken all the same.
        ::bind(handle, reinterpret_cast<sockaddr*>(&where), sizeof(where));
        handles.push_back(handle);
    }
    const char* address;
    std::vector<int> handles;
};

TEST_F(StartUpParametersTest, PickPortSkipsTakenPortsAndFailsWhenAllAreTaken)
{
    // An address of its own per process keeps parallel runs apart, and ports leased to it no other
    // test takes.
    const std::string text = "127.0.0." + std::to_string(50 + getpid() % 150);
    const U16 first = Testing::LoopbackPorts::FreeOnAll({text.c_str()}, 200);
    ASSERT_NE(first, 0);
    StartUpPortBlocker blocker(text.c_str());
    for (U16 port = first; port < first + 3; ++port)
        blocker.Take(port);

    IpAddress local(text.c_str(), 0);
    sonvel::engine::SEngineParamStartUp parameters;
    parameters.localPort = first;
    parameters.key[0] = 0x5A;
    parameters.keyLength = 1;
    ASSERT_EQ(PickPort(parameters, local).GetCode(), EResult::Ok);
    EXPECT_EQ(parameters.localPort, first + 3);
    EXPECT_EQ(parameters.keyLength, 1u);
    EXPECT_EQ(parameters.key[0], 0x5A);

    parameters.localPort = first;
    ASSERT_EQ(PickPortAndKey(parameters, local).GetCode(), EResult::Ok);
    EXPECT_EQ(parameters.localPort, first + 3);
    EXPECT_EQ(parameters.keyLength, 4u);

    for (U16 port = first + 3; port < first + 200; ++port)
        blocker.Take(port);
    parameters.localPort = first;
    EXPECT_EQ(PickPort(parameters, local).GetCode(), EResult::Failed);
    EXPECT_EQ(parameters.localPort, first + 199);

    EXPECT_EQ(CheckStartUpParameters(parameters).GetCode(), EResult::Ok);
    parameters.keyLength = 65;
    EXPECT_EQ(CheckStartUpParameters(parameters).GetCode(), EResult::Failed);
}

struct StartUpLogLines
{
    static void Capture(const LogRecord& record, void* self)
    {
        static_cast<StartUpLogLines*>(self)->lines.push_back(std::to_string(record.level) + ":" +
                                                             record.text.CStr());
    }
    std::vector<std::string> lines;
};

TEST_F(StartUpParametersTest, LogFilterLevelsAndFilters)
{
    StartUpLogLines captured;
    LogOutput* output = CreateCallbackOutput(&StartUpLogLines::Capture, &captured);
    const NameId session("StartUpTest.Session");
    const NameId object("StartUpTest.Object");
    const U8 key[2] = {1, 2};
    const U8 other[2] = {1, 3};
    {
        LogFilter filter;
        Vorn::List<ChannelLevelEntry> levels;
        levels.PushBack(ChannelLevelEntry(session, 3, key, 2));
        EXPECT_FALSE(filter.IsEnabled(object, 1, nullptr, 0)); // no output yet
        ASSERT_EQ(filter.Configure(output, 2, levels).GetCode(), EResult::Ok);
        EXPECT_EQ(filter.GetLevel(session), 3);
        EXPECT_EQ(filter.GetLevel(object), 2);

        EXPECT_TRUE(filter.IsEnabled(session, 3, nullptr, 0));
        EXPECT_TRUE(filter.IsEnabled(session, 3, key, 2));
        EXPECT_FALSE(filter.IsEnabled(session, 3, other, 2));
        EXPECT_FALSE(filter.IsEnabled(session, 3, key, 1));
        EXPECT_FALSE(filter.IsEnabled(session, 4, key, 2));
        EXPECT_TRUE(filter.IsEnabled(object, 2, other, 2));

        // A new level keeps the entry's filter; the default level erases the entry.
        filter.SetLevel(session, 4, nullptr, 0);
        EXPECT_FALSE(filter.IsEnabled(session, 4, other, 2));
        filter.SetLevel(session, 2, nullptr, 0);
        EXPECT_TRUE(filter.IsEnabled(session, 2, other, 2));
        EXPECT_FALSE(filter.IsEnabled(session, 3, nullptr, 0));

        Vorn::String text("joined");
        EXPECT_EQ(filter.Write(object, 3, text).GetCode(), EResult::Failed);
        EXPECT_EQ(filter.Write(object, 2, text).GetCode(), EResult::Ok);
        filter.ClearOutput();
        EXPECT_EQ(filter.Write(object, 1, text).GetCode(), EResult::Failed);
    }
    EXPECT_EQ(captured.lines, std::vector<std::string>{"2:joined"});
    output->Release();
}
} // namespace
} // namespace nimbral
