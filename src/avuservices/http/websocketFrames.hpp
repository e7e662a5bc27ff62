#pragma once

// Websocket frame types by name (the opcodes of RFC 6455), payload masking, and the names of the
// streaming buffers' states.

#include "avuservices/log/string.hpp"

#include <cstddef>
#include <cstdint>

namespace avuservices
{

// The control frame type with that exact name; 0 ("CONTINUE") for an unknown name.
int32_t getWebsocketControlFrameFromName(const char* name);
// The data frame type with that exact name; 0 for an unknown name.
int32_t getWebsocketDataFrameFromName(const char* name);

// "CONTINUE", "CLOSE", ... for an opcode; the empty text for data opcodes and unknown values.
const char* getHybiOpcodeName(int32_t opcode);
// "Text", "Binary", "CustomFrame_1".."CustomFrame_5"; the empty text otherwise.
const char* getWebsocketFrameTypeName(int32_t type);
// "NORMAL", "PROTOCOL_ERROR", ... for a close status code; the empty text otherwise.
const char* getWebsocketCloseStatusName(int32_t code);
// The close status code with that exact name; 0 for an unknown name.
int32_t getWebsocketCloseStatusFromName(const char* name);

// XORs byte i with byte (i mod 4) of the key as it lies in memory; returns `length`. Applying it
// twice with the same key restores the payload.
size_t maskWebsocketPayload(uint8_t* buffer, size_t length, uint32_t key);

// "In use", "Available", "Waiting pop", or "Unknown".
String getStreamBufferStateName(int32_t state);

} // namespace avuservices
