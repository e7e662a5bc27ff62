#pragma once
// Small helpers around the libcurl engine: making one, and asking whether every transfer of a
// request list has completed.
#include "avuservices/memory/containers.hpp"

namespace avuservices
{

class CriticalSection;
class HTTPEngineCurlBase;
struct HTTPClientRequestData;

// A new threaded libcurl engine (not yet initialised), or null when it cannot be allocated.
HTTPEngineCurlBase* createHttpEngineCurl();

// True when every record of the list is in the completed state (also for an empty list). Holds
// the engine's lock for the whole walk and each record's state lock inside it; stops at the first
// record that has not completed.
bool allRequestsCompleted(CriticalSection& engineLock, Vector<HTTPClientRequestData*> requests);

} // namespace avuservices
