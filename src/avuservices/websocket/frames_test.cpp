#include "avuservices/http/websocketFrames.hpp"
#include "avuservices/testSupport/libraryScope.hpp"
#include "avuservices/websocket/hybiHeader.hpp"
#include "avuservices/websocket/textValidation.hpp"
#include "avuservices/websocket/webSocketReadProcessor.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace avuservices
{
namespace
{

using testing::LibraryScope;
using testing::text;

using FrameBytes = std::vector<uint8_t>;

// An unmasked server frame, laid out by hand after RFC 6455 section 5.2.
FrameBytes framesServerFrame(uint8_t first, const std::string& payload, bool masked = false)
{
    FrameBytes frame{first};
    const size_t n = payload.size();
    const uint8_t mask = masked ? 0x80 : 0;
    if (n < 126)
        frame.push_back(static_cast<uint8_t>(mask | n));
    else if (n < 65536)
        frame.insert(frame.end(), {static_cast<uint8_t>(mask | 126), static_cast<uint8_t>(n >> 8),
                                   static_cast<uint8_t>(n)});
    else
    {
        frame.push_back(static_cast<uint8_t>(mask | 127));
        for (int i = 7; i >= 0; --i)
            frame.push_back(static_cast<uint8_t>(static_cast<uint64_t>(n) >> (8 * i)));
    }
    if (masked)
        frame.insert(frame.end(), {0, 0, 0, 0});
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

// Takes messages and pings up to the counts given (as a connection with a full queue, or with
// too many pongs owed, would).
struct FramesRecorder final : WebSocketReadHandler
{
    bool onMessage(const SmartPointer<WebSocketBuffer>& message) override
    {
        if (messages.size() >= messageRoom)
            return false;
        messages.emplace_back(reinterpret_cast<const char*>(message->getData()), message->getSize());
        types.push_back(message->getType());
        return true;
    }
    bool onPing(const SmartPointer<WebSocketBuffer>& body) override
    {
        if (pongs.size() >= pongRoom)
            return false;
        pongs.emplace_back(reinterpret_cast<const char*>(body->getData()), body->getSize());
        return true;
    }
    void onClose(int32_t code, const String& reason) override
    {
        closes.push_back(code);
        reasons.push_back(text(reason));
    }
    std::vector<std::string> messages;
    std::vector<int32_t> types;
    std::vector<std::string> pongs;
    std::vector<int32_t> closes;
    std::vector<std::string> reasons;
    size_t messageRoom = SIZE_MAX;
    size_t pongRoom = SIZE_MAX;
};

// Feeds the bytes in one piece and runs the processor until it stops.
void framesFeed(WebSocketReadProcessor& processor, WebSocketBuffer& receive, const FrameBytes& bytes)
{
    receive.append(bytes.data(), bytes.size());
    while (processor.process())
    {
    }
}

TEST(HybiHeaderTest, HeaderSizesAndLengthFields)
{
    LibraryScope scope;
    struct Case
    {
        size_t payload;
        uint32_t header;
        FrameBytes lengthBytes; // byte 1 onwards, unmasked
    };
    const Case cases[] = {
        {0, 2, {0x00}},
        {125, 2, {0x7D}},
        {126, 4, {0x7E, 0x00, 0x7E}},
        {65535, 4, {0x7E, 0xFF, 0xFF}},
        {65536, 10, {0x7F, 0, 0, 0, 0, 0, 0x01, 0x00, 0x00}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.payload);
        WebSocketBuffer payload;
        payload.resize(c.payload);
        for (bool masked : {false, true})
        {
            HYBIHeader header;
            ASSERT_TRUE(header.build(&payload, masked, 0x11223344, false));
            const uint32_t expected = c.header + (masked ? 4 : 0);
            EXPECT_EQ(header.getHeaderSize(), expected);
            const WebSocketBuffer& frame = *header.getBuffer();
            ASSERT_EQ(frame.getSize(), expected + c.payload);
            EXPECT_EQ(frame.getData()[0], 0x82); // FIN, Binary
            FrameBytes lengthBytes(frame.getData() + 1, frame.getData() + 1 + c.lengthBytes.size());
            lengthBytes[0] &= 0x7F;
            EXPECT_EQ(lengthBytes, c.lengthBytes);
            EXPECT_EQ((frame.getData()[1] & 0x80) != 0, masked);
        }
    }
    HYBIHeader tooBig;
    tooBig.setHeaderSize(false, 1ull << 63);
    EXPECT_EQ(tooBig.getHeaderSize(), 0u);
    EXPECT_TRUE(scope.lines().contains("Payload size should not exceed 9223372036854775807 bytes."));
}

TEST(HybiHeaderTest, MaskedTextFrameUnmasksByTheKeyInTheHeader)
{
    LibraryScope scope;
    TextBuffer payload(String("hello websocket"));
    HYBIHeader header;
    ASSERT_TRUE(header.build(&payload, true, newWebsocketMaskKey(), true));
    const WebSocketBuffer& frame = *header.getBuffer();
    EXPECT_EQ(frame.getData()[0], 0x01); // no FIN, Text
    const uint8_t* key = frame.getData() + 2;
    std::string unmasked;
    for (size_t i = 0; i < 15; ++i)
        unmasked.push_back(static_cast<char>(frame.getData()[6 + i] ^ key[i % 4]));
    EXPECT_EQ(unmasked, "hello websocket");

    HYBIHeader close;
    ASSERT_TRUE(close.build(nullptr, false, 0, false));
    EXPECT_EQ(close.getBuffer()->getData()[0], 0x88);
    HYBIHeader pong;
    ASSERT_TRUE(pong.buildControl(HybiPong, &payload, false, 0));
    EXPECT_EQ(pong.getBuffer()->getData()[0], 0x8A);

    pong.setReserved(0x40);
    EXPECT_EQ(pong.getBuffer()->getData()[0], 0xCA);
    EXPECT_TRUE(scope.lines().contains("Using specific reserved flag."));

    EXPECT_EQ(rotateMaskKey(0x44332211, 1), 0x11443322u);
    EXPECT_EQ(rotateMaskKey(0x44332211, 4), 0x44332211u);
}

TEST(HybiHeaderTest, ReadHeaderNeedsTwoBytes)
{
    SmartPointer<WebSocketBuffer> one(new WebSocketBuffer("\x81", 1));
    HYBIHeader header;
    EXPECT_FALSE(header.readHeader(one));
    SmartPointer<WebSocketBuffer> two(new WebSocketBuffer("\x81\xFE", 2));
    EXPECT_TRUE(header.readHeader(two));
    EXPECT_EQ(header.getHeaderSize(), 8u); // 16-bit length and a mask
}

TEST(WebSocketReadProcessorTest, MessagesFragmentsAndPings)
{
    LibraryScope scope;
    SmartPointer<WebSocketBuffer> receive(new WebSocketBuffer());
    FramesRecorder recorder;
    WebSocketReadProcessor processor(recorder, receive);

    // A partial frame waits for the rest.
    const FrameBytes abc = framesServerFrame(0x81, "abc");
    framesFeed(processor, *receive, FrameBytes(abc.begin(), abc.begin() + 4));
    EXPECT_TRUE(recorder.messages.empty());
    framesFeed(processor, *receive, FrameBytes(abc.begin() + 4, abc.end()));

    FrameBytes burst;
    for (const FrameBytes& frame :
         {framesServerFrame(0x01, "one "), framesServerFrame(0x89, "are you there"),
          framesServerFrame(0x00, "two "), framesServerFrame(0x80, "three"),
          framesServerFrame(0x82, std::string(70000, 'b')), framesServerFrame(0x82, "\xC3\x28"),
          framesServerFrame(0x8A, "late pong")})
        burst.insert(burst.end(), frame.begin(), frame.end());
    framesFeed(processor, *receive, burst);

    const std::vector<std::string> messages = {"abc", "one two three", std::string(70000, 'b'), "\xC3\x28"};
    EXPECT_EQ(recorder.messages, messages);
    EXPECT_EQ(recorder.types, (std::vector<int32_t>{1, 1, 2, 2}));
    EXPECT_EQ(recorder.pongs, std::vector<std::string>{"are you there"});
    EXPECT_TRUE(recorder.closes.empty());
    EXPECT_EQ(receive->getSize(), 0u);
    EXPECT_TRUE(
        scope.lines().contains("Hybi received: HEADER-LEN=2, OPCODE=1, FIN=true, RSV=false, PAYLOAD-LEN=3, "
                               "MASK=false, "));
}

TEST(WebSocketReadProcessorTest, ViolationsAndClosesEndTheConnection)
{
    LibraryScope scope;
    struct Case
    {
        const char* name;
        FrameBytes bytes;
        int32_t code;
        std::string reason;
    };
    auto join = [](std::initializer_list<FrameBytes> frames)
    {
        FrameBytes all;
        for (const FrameBytes& frame : frames)
            all.insert(all.end(), frame.begin(), frame.end());
        return all;
    };
    const std::string tooLong = std::string(126, 'p');
    const Case cases[] = {
        {"masked", framesServerFrame(0x81, "x", true), 1002, "Received masked message"},
        {"rsv", framesServerFrame(0xC1, "x"), 1002, "Received unexpected reserved bits"},
        {"opcode 3", framesServerFrame(0x83, "x"), 1002, "Received a undefined protocol frame"},
        {"stray continuation", framesServerFrame(0x80, "x"), 1002,
         "Received a unexpected discontinued fragmented frame"},
        {"continuation first", framesServerFrame(0x00, "x"), 1002,
         "Received a fragmented message with continue frame"},
        {"new message amid fragments", join({framesServerFrame(0x01, "a"), framesServerFrame(0x81, "b")}),
         1002, "Received a new frame when we where expecting a fragmented frame"},
        {"long ping", framesServerFrame(0x89, tooLong), 1002, "Received unexpected control payload size"},
        {"fragmented ping", framesServerFrame(0x09, "x"), 1002, "Received unexpected fragmented control"},
        {"opcode 11", framesServerFrame(0x8B, ""), 1002, "Received unmmanaged Control frame."},
        {"bad text", framesServerFrame(0x81, "\xC3\x28"), 1007,
         "Received text frame, but it failed the UTF8 validation"},
        {"too big frame", framesServerFrame(0x82, std::string(1025, 'z')), 1009,
         "Received a message above the size limit"},
        {"too big message",
         join({framesServerFrame(0x02, std::string(600, 'z')),
               framesServerFrame(0x80, std::string(600, 'z'))}),
         1009, "Received a message above the size limit"},
        // A frame both too big and in violation of the protocol is a protocol error first.
        {"masked and too big", framesServerFrame(0x82, std::string(1025, 'z'), true), 1002,
         "Received masked message"},
        {"reserved bits and too big", framesServerFrame(0xA2, std::string(1025, 'z')), 1002,
         "Received unexpected reserved bits"},
        {"opcode 4 and too big", framesServerFrame(0x84, std::string(1025, 'z')), 1002,
         "Received a undefined protocol frame"},
        {"ping too big", framesServerFrame(0x89, std::string(1025, 'p')), 1002,
         "Received unexpected control payload size"},
        {"close empty", framesServerFrame(0x88, ""), 1000, "NORMAL"},
        {"close one byte", framesServerFrame(0x88, "\x03"), 1002,
         "Invalid close payload received from server. Should be at least 2 bytes when payload is present."},
        {"close with reason", framesServerFrame(0x88, std::string("\x03\xE9", 2) + "bye"), 1001, "1001 bye"},
        {"close 1005", framesServerFrame(0x88, std::string("\x03\xED", 2)), 1002,
         "Close handshake with protocol error : NO_STATUS"},
        {"close reserved range", framesServerFrame(0x88, std::string("\x07\xD0", 2)), 1002,
         "Invalid close payload code. Shouldn't be in the reserved protocol range."},
        {"close below range", framesServerFrame(0x88, std::string("\x03\xE7", 2)), 1002,
         "Invalid close payload code. The code is not in the valid range."},
        {"close bad reason", framesServerFrame(0x88, std::string("\x0F\xA0\xFF", 3)), 1007,
         "Invalid close payload received from server. Close reason should be valid UTF8 encoding."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SmartPointer<WebSocketBuffer> receive(new WebSocketBuffer());
        FramesRecorder recorder;
        WebSocketReadProcessor processor(recorder, receive, 1024);
        // A valid frame after the offending one is never handled.
        FrameBytes bytes = c.bytes;
        const FrameBytes after = framesServerFrame(0x81, "after");
        bytes.insert(bytes.end(), after.begin(), after.end());
        framesFeed(processor, *receive, bytes);
        EXPECT_EQ(recorder.closes, std::vector<int32_t>{c.code});
        EXPECT_EQ(recorder.reasons, std::vector<std::string>{c.reason});
        EXPECT_TRUE(recorder.messages.empty());
        EXPECT_TRUE(processor.isClosed());
    }
}

// The close code check at the edges of its ranges.
TEST(WebSocketReadProcessorTest, CloseCodesAtTheEdgesOfTheirRanges)
{
    struct Case
    {
        int32_t code;
        int32_t answer;
        const char* reason;
    };
    const char* const kReserved = "Invalid close payload code. Shouldn't be in the reserved protocol range.";
    const char* const kOutside = "Invalid close payload code. The code is not in the valid range.";
    const Case cases[] = {
        {999, 1002, kOutside},
        {1004, 1002, "Close handshake with protocol error : RSV_ADHOC_1"},
        {1012, 1002, "Close handshake with protocol error : RSV_ADHOC_2"},
        {1016, 1002, kReserved},
        {2999, 1002, kReserved},
        {5000, 1002, kOutside},
        {1000, 1000, "1000 "},
        {1011, 1011, "1011 "},
        {3000, 3000, "3000 "},
        {4999, 4999, "4999 "},
    };
    for (const Case& c : cases)
    {
        const uint8_t payload[2] = {static_cast<uint8_t>(c.code >> 8), static_cast<uint8_t>(c.code & 0xFF)};
        String reason;
        EXPECT_EQ(parseWebsocketClosePayload(WebSocketBuffer(payload, sizeof payload), reason), c.answer)
            << c.code;
        EXPECT_EQ(text(reason), c.reason) << c.code;
    }
}

TEST(WebSocketReadProcessorTest, ViolationsShowingInTheHeaderCloseBeforeThePayloadComes)
{
    LibraryScope scope;
    // The headers alone: a masked frame announcing 100 MB, and the same unmasked.
    const struct
    {
        FrameBytes header;
        int32_t code;
    } cases[] = {
        {{0x82, 0xFF, 0, 0, 0, 0, 0x05, 0xF5, 0xE1, 0x00, 1, 2, 3, 4}, 1002},
        {{0x82, 0x7F, 0, 0, 0, 0, 0x05, 0xF5, 0xE1, 0x00}, 1009},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        SmartPointer<WebSocketBuffer> receive(new WebSocketBuffer());
        FramesRecorder recorder;
        WebSocketReadProcessor processor(recorder, receive, 1024);
        framesFeed(processor, *receive, c.header);
        EXPECT_EQ(recorder.closes, std::vector<int32_t>{c.code});
    }
}

TEST(WebSocketReadProcessorTest, MessagesAndPingsBeyondWhatTheConnectionTakesClose)
{
    LibraryScope scope;
    const struct
    {
        const char* name;
        uint8_t first;
        int32_t code;
        const char* reason;
    } cases[] = {
        {"messages", 0x81, 1009, "Received more messages than the unread limit holds"},
        {"pings", 0x89, 1008, "Received pings faster than they can be answered"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SmartPointer<WebSocketBuffer> receive(new WebSocketBuffer());
        FramesRecorder recorder;
        recorder.messageRoom = 2;
        recorder.pongRoom = 2;
        WebSocketReadProcessor processor(recorder, receive);
        FrameBytes bytes;
        for (int i = 0; i < 5; ++i)
        {
            const FrameBytes frame = framesServerFrame(c.first, "x");
            bytes.insert(bytes.end(), frame.begin(), frame.end());
        }
        framesFeed(processor, *receive, bytes);
        EXPECT_EQ(recorder.messages.size() + recorder.pongs.size(), 2u);
        EXPECT_EQ(recorder.closes, std::vector<int32_t>{c.code});
        EXPECT_EQ(recorder.reasons, std::vector<std::string>{c.reason});
        EXPECT_TRUE(processor.isClosed());
    }
}

TEST(WebSocketReadProcessorTest, RandomBytesNeverOverrun)
{
    LibraryScope scope(LogLevel::Error);
    for (uint32_t seed = 1; seed <= 200; ++seed)
    {
        std::mt19937 random(seed);
        SmartPointer<WebSocketBuffer> receive(new WebSocketBuffer());
        FramesRecorder recorder;
        WebSocketReadProcessor processor(recorder, receive, 4096);
        for (int chunk = 0; chunk < 20 && !processor.isClosed(); ++chunk)
        {
            FrameBytes bytes(random() % 64);
            for (uint8_t& byte : bytes)
                byte = static_cast<uint8_t>(random());
            // Mostly frames the parser accepts, so that it goes past the first header.
            if (!bytes.empty() && seed % 2 == 0)
            {
                bytes[0] &= 0x8F;
                if (bytes.size() > 1)
                    bytes[1] &= 0x7F;
            }
            framesFeed(processor, *receive, bytes);
        }
        EXPECT_LE(recorder.closes.size(), 1u);
    }
}

TEST(TextValidation, Utf8Cases)
{
    struct Case
    {
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain", true},
        {"\xC3\xA9", true},
        {"\xC3", false},
        {"\xED\xA0\x80", false},     // surrogate
        {"\xF4\x90\x80\x80", false}, // above U+10FFFF
        {"\xF4\x8F\xBF\xBF", true},
        {"\xC0\xAF", false},     // overlong
        {"\xE0\x80\xAF", false}, // overlong
        {"\xE2\x82\xAC", true},
        {"\xE2\x82", false},
        {"\x80", false},
        {"\xF0\x9F\x98\x80", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(isValidUtf8(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), c.valid);
    }
}

TEST(WebsocketNames, CloseStatusesAndOpcodes)
{
    EXPECT_STREQ(getWebsocketCloseStatusName(1009), "MESSAGE_TOO_BIG");
    EXPECT_STREQ(getWebsocketCloseStatusName(1002), "PROTOCOL_ERROR");
    EXPECT_STREQ(getWebsocketCloseStatusName(4000), "");
    EXPECT_EQ(getWebsocketCloseStatusFromName("TLS_HANDSHAKE"), 1015);
    EXPECT_EQ(getWebsocketCloseStatusFromName("nope"), 0);
    EXPECT_STREQ(getHybiOpcodeName(9), "PING");
    EXPECT_STREQ(getHybiOpcodeName(1), "");
    EXPECT_STREQ(getWebsocketFrameTypeName(1), "Text");
}

} // namespace
} // namespace avuservices
