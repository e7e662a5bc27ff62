#include "avuservices/http/websocketFrames.hpp"

#include <cstring>
#include <iterator>

namespace avuservices
{
namespace
{

struct FrameName
{
    int32_t value;
    const char* name;
};

const FrameName kControlFrames[] = {
    {0, "CONTINUE"},      {8, "CLOSE"},           {9, "PING"},          {10, "PONG"},
    {11, "CONTROL_RSVB"}, {12, "CONTROL_RSVC"},   {13, "CONTROL_RSVD"}, {14, "CONTROL_RSVE"},
    {15, "CONTROL_RSVF"}, {255, "INVALID_FRAME"},
};

const FrameName kDataFrames[] = {
    {1, "Text"},          {2, "Binary"},        {3, "CustomFrame_1"}, {4, "CustomFrame_2"},
    {5, "CustomFrame_3"}, {6, "CustomFrame_4"}, {7, "CustomFrame_5"},
};

const FrameName kCloseStatuses[] = {
    {999, "INVALID_END"},
    {1000, "NORMAL"},
    {1001, "GOING_AWAY"},
    {1002, "PROTOCOL_ERROR"},
    {1003, "UNSUPPORTED_DATA"},
    {1004, "RSV_ADHOC_1"},
    {1005, "NO_STATUS"},
    {1006, "ABNORMAL_CLOSE"},
    {1007, "INVALID_PAYLOAD"},
    {1008, "POLICY_VIOLATION"},
    {1009, "MESSAGE_TOO_BIG"},
    {1010, "EXTENSION_REQUIRED"},
    {1011, "INTERNAL_ENDPOINT_ERROR"},
    {1012, "RSV_ADHOC_2"},
    {1013, "RSV_ADHOC_3"},
    {1014, "RSV_ADHOC_4"},
    {1015, "TLS_HANDSHAKE"},
    {1016, "RSV_START"},
    {2999, "RSV_END"},
    {5000, "INVALID_START"},
};

template <size_t N>
const char* findName(const FrameName (&table)[N], int32_t value)
{
    for (const FrameName& entry : table)
        if (entry.value == value)
            return entry.name;
    return "";
}

template <size_t N>
int32_t findFrame(const FrameName (&table)[N], const char* name)
{
    if (!name)
        return 0;
    for (const FrameName& frame : table)
        if (std::strcmp(frame.name, name) == 0)
            return frame.value;
    return 0;
}

} // namespace

int32_t getWebsocketControlFrameFromName(const char* name)
{
    return findFrame(kControlFrames, name);
}

int32_t getWebsocketDataFrameFromName(const char* name)
{
    return findFrame(kDataFrames, name);
}

const char* getHybiOpcodeName(int32_t opcode)
{
    return findName(kControlFrames, opcode);
}

const char* getWebsocketFrameTypeName(int32_t type)
{
    return findName(kDataFrames, type);
}

const char* getWebsocketCloseStatusName(int32_t code)
{
    return findName(kCloseStatuses, code);
}

int32_t getWebsocketCloseStatusFromName(const char* name)
{
    return findFrame(kCloseStatuses, name);
}

size_t maskWebsocketPayload(uint8_t* buffer, size_t length, uint32_t key)
{
    if (!buffer)
        return 0;
    uint8_t keyBytes[4];
    std::memcpy(keyBytes, &key, sizeof keyBytes);
    for (size_t i = 0; i < length; ++i)
        buffer[i] ^= keyBytes[i % 4];
    return length;
}

String getStreamBufferStateName(int32_t state)
{
    switch (state)
    {
        case 0:
            return "In use";
        case 1:
            return "Available";
        case 2:
            return "Waiting pop";
        default:
            return "Unknown";
    }
}

} // namespace avuservices
