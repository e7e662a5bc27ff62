#pragma once

// Turns credentials into the "Authorization" header of the session request: a ticket with its
// kind's prefix, or Basic authorization of an e-mail address and a password.

#include "avuservices/log/string.hpp"

#include <cstdint>

namespace avuservices
{

class HttpHeader;
class JsonWriter;
class PlayerCredentials;

class LoginHelper
{
public:
    // The ticket when there is one (an e-mail address or password beside it is reported), else the
    // e-mail address and the password. False for a ticket of an unknown kind.
    static bool addAuthorization(const PlayerCredentials& credentials, HttpHeader& headers, JsonWriter& body);
    // "fb t=", "orviapc_v1 t=", "AvuMobile_v1 t=" (and "Avu-RequestedPlatformType: avumobile") or
    // "avu_v1 t=", then the ticket; another kind is logged and sets nothing.
    static bool addTicketAuthorization(int32_t kind, const String& ticket, HttpHeader& headers,
                                       JsonWriter& body);
    // "Basic " and the Base64 of "<e-mail address>:<password>".
    static bool addBasicAuthorization(const String& emailAddress, const String& password, HttpHeader& headers,
                                      JsonWriter& body);
};

} // namespace avuservices
