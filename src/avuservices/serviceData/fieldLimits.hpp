#pragma once

// The longest text each kind of field of a services answer can need. A longer value is none of
// that kind: the reader refuses it, so that a hostile answer cannot make the library keep, send
// back with every request and log megabytes in a field meant for a few bytes.

#include "avuservices/log/logTypes.hpp"
#include "avuservices/log/string.hpp"

#include <cstddef>

namespace avuservices
{

enum class FieldKind
{
    Ticket,  // session tickets and their older token form: 16 KiB
    Id,      // GUIDs, ids on platforms, space and session ids: 256 bytes
    Name,    // player and member names, platform types, environments, codes, addresses of
             // machines: 1 KiB
    Address, // URLs and configured values: 8 KiB
    Date,    // ISO 8601 dates: 64 bytes
    Text,    // titles, messages and other texts shown to the player: 64 KiB
};

size_t getFieldLimit(FieldKind kind) noexcept;

// True when the text fits its kind; otherwise logs an Error in `category` naming the member (its
// first 64 bytes), the text's length and the kind's limit, and answers false.
bool fitsField(const String& text, FieldKind kind, const String& member, LogCategory category);

} // namespace avuservices
