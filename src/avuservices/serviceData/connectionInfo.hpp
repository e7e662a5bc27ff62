#pragma once

// Connections to the services' notification server: one connection as the services' registry
// lists it (`ConnectionInfo`), the player's own connection as the server announces it when the
// link opens (`OwnConnectionInfo`), and the search answer that groups listed connections by
// profile.

#include "avuservices/http/urlInfo.hpp"
#include "avuservices/log/string.hpp"
#include "avuservices/log/stringStream.hpp"
#include "avuservices/memory/containers.hpp"

namespace avuservices
{

class JsonReader;

struct ConnectionInfo
{
    // The ids are GUID texts, empty when the service's value is not one.
    String profileId;
    String connectionId;
    String contactUrl;
    String contactProtocol;
    // In the order the service listed them.
    List<String> messageTypes;
    // The attached object as compact JSON text.
    String jsonData;
    String createdDate;
    String lastModifiedDate;
    String applicationId;

    // Reads one registry object: members are matched by exact name and count only with their
    // own JSON type (a repeated one wins last, its types are appended again); an object of fewer
    // than nine members is refused before any is read. True when the result is valid.
    bool parseJson(const JsonReader& object);
    // The three ids are GUID texts and the contact URL and protocol are not empty.
    bool isValid() const;
};

// The debug block: every field but the last modified date, one per line, between "ConnectionInfo"
// marker lines.
StringStream& operator<<(StringStream& stream, const ConnectionInfo& connection);

// Texts equal byte for byte, or of one length and equal after ASCII upper-casing.
bool equalIgnoringCase(const String& left, const String& right);

// The connections' order: by connection id, ASCII letter case ignored.
struct ConnectionOrder
{
    bool operator()(const ConnectionInfo& left, const ConnectionInfo& right) const
    {
        return left.connectionId < right.connectionId;
    }
};

// Whether `cached` stands for the same connection as `other`: ids, protocol and types ignoring
// case, the contact URL, the attached object and the creation date byte for byte. Every message
// type of `cached` must be among those of `other` (which may accept more); the last modified
// date is not compared.
bool isSameConnection(const ConnectionInfo& cached, const ConnectionInfo& other);

// A search's answer: the connections of each profile, in the order received. Profile ids are
// keys ignoring ASCII letter case.
using ConnectionsByProfile = Map<String, List<ConnectionInfo>>;

struct OwnConnectionInfo
{
    OwnConnectionInfo() : contactUrl(String(kLocalMachineUrl)) {}

    // A GUID text, empty when the server's value is not one.
    String connectionId;
    URLInfo contactUrl;
    String datePosted;

    // Reads the server's establishment message: true when "connectionId", "contactUrl" and
    // "datePosted" all came as strings (an id that is not a GUID counts and stays empty); other
    // members are logged at Debug and ignored.
    bool parseJson(const JsonReader& message);
};

} // namespace avuservices
