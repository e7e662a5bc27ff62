#include "avuservices/services/identityErrorHandler.hpp"

namespace avuservices
{

void IdentityErrorHandler::handleErrorImpl(RestServerFault& fault)
{
    const auto found = m_errorCodes.find(fault.errorCode);
    if (found == m_errorCodes.end())
        return;
    fault.code = found->second;
    fault.message = fault.serverMessage;
}

} // namespace avuservices
