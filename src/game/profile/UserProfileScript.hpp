#pragma once

// The script class "UserProfile" and the global constants that name its settings bits and the
// control profiles. Scripts get a profile from its player; they never make one.

namespace Ekr
{
class tScriptVm;
}

namespace Gav::UserProfileScript
{
void fExportScriptInterface(Ekr::tScriptVm& vm);
} // namespace Gav::UserProfileScript
