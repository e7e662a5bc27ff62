#pragma once

// The headers every service request of a facade sends.

#include "avuservices/http/httpHeader.hpp"

namespace avuservices
{

class ServiceHub;
class SessionInfo;

// "Content-Type", "Avu-AppId", "Avu-SessionId" (valid session with a GUID id only) and, in the
// automatic environment, "avu-appbuildid".
HttpHeader buildCommonRequestHeaders(ServiceHub& facade);
// The common headers and "Authorization" when the session has a ticket.
HttpHeader buildRequestHeaders(ServiceHub& facade);
// The same for another session than the facade's (one a job opened for itself): its id and its
// ticket.
HttpHeader buildRequestHeaders(ServiceHub& facade, const SessionInfo& session);

} // namespace avuservices
