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
