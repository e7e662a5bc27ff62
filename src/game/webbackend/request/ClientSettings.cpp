/*
 * Keeps the client's settings as dev variables local to this file and hands them out through
 * getters. The getters read the variable on each call, so a changed value holds from the next call
 * on; tFileDownload, for one, fetches its chunk size anew for each request. fClientVersion
 * differs: it keeps its first good result.
 */
#include "game/webbackend/request/ClientSettings.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/text/StringUtil.hpp"

#include <string>

namespace Gav::Client
{
namespace
{
// A text setting that holds a secret: the dev menu shows whether it is set, never the text.
class tDevVarSecretText final : public Ekr::tDevVarStringPtr
{
public:
    explicit tDevVarSecretText(const char* name) : tDevVarStringPtr(name, Ekr::tStringPtr()) {}
    void fValueText(std::string& out, Ekr::u32) const override { out = mValue.fEmpty() ? "" : "(set)"; }
};

const Ekr::tEnumNames& fEnvironmentNames()
{
    static const char* const names[] = {"Dev", "QA", "Stage", "Production"};
    // Built on the first call, which comes from the construction of gEnvironment below, and so
    // destroyed after it. The 4 must match the length of names.
    static const Ekr::tEnumNames environments("Environment", names, 4);
    return environments;
}

Ekr::tDevVarU32 gMajorVersion("GameClient_MajorVersion", 1);
Ekr::tDevVarU32 gMinorVersion("GameClient_MinorVersion", 0);
Ekr::tDevVarU32 gRevision("GameClient_Revision", 0);
Ekr::tDevVarU32 gUnlimitedInitialCapacity("Network_Client_UnlimitedRequests_InitialCapacity", 10);
Ekr::tDevVarU32 gLimitedCapacity("Network_Client_LimitedRequests_Capacity", 50);
Ekr::tDevVarU32 gMaxSendCount("GameClient_Requests_MaxSendCount", 3);
Ekr::tDevVarFloat gRetryDelayS("GameClient_Requests_RetryDelayS", 2.0f, 0.0f, 100000.0f, 1);
Ekr::tDevVarFloat gPurchaseTimeLimitS("GameClient_Requests_PurchaseTimeLimitS", 600.0f, 0.0f, 100000.0f, 1);
Ekr::tDevVarU32 gDownloadChunkSize("GameClient_Downloads_ChunkSize", 1048576, 1);
// Where the backend is reached: set by the player's own option files only, never by a package's.
constexpr auto cOwnFiles = Ekr::tDevVarBase::tSetBy::cOwnOptionFiles;
Ekr::tDevVarStringPtr gHostDev("GameClient_Steam_HostName_Dev", Ekr::tStringPtr("http://127.0.0.1:8080"),
                               cOwnFiles);
Ekr::tDevVarStringPtr gHostQA("GameClient_Steam_HostName_QA", Ekr::tStringPtr(), cOwnFiles);
Ekr::tDevVarStringPtr gHostStage("GameClient_Steam_HostName_Stage", Ekr::tStringPtr(), cOwnFiles);
Ekr::tDevVarStringPtr gHostProduction("GameClient_Steam_HostName_Production", Ekr::tStringPtr(), cOwnFiles);
Ekr::tDevVarEnum gEnvironment("GameClient_Environment", cEnvironmentProduction, fEnvironmentNames());
Ekr::tDevVarBool gForceDefaultHostName("Player_AppServices_ForceDefaultHostName", false);
Ekr::tDevVarStringPtr gSigningKeyId("GameClient_SigningKey_Id", Ekr::tStringPtr());
tDevVarSecretText gSigningKeyText("GameClient_SigningKey_Text");
} // namespace

// A number outside the named environments falls to the production host. The result is a reference
// to the live value, so it follows later changes of the setting.
const Ekr::tStringPtr& fHostNameSetting(Ekr::u32 environment) noexcept
{
    switch (environment)
    {
        case cEnvironmentDev:
            return gHostDev.mValue;
        case cEnvironmentQA:
            return gHostQA.mValue;
        case cEnvironmentStage:
            return gHostStage.mValue;
        default:
            return gHostProduction.mValue;
    }
}

const Ekr::tVersionNumber& fClientVersion()
{
    static Ekr::tVersionNumber version;
    if (version.mMajor < 0 || version.mMinor < 0)
    {
        // The build number of the text is always 0.
        const std::string text = Ekr::StringUtil::fIntToString(gMajorVersion.mValue) + "." +
                                 Ekr::StringUtil::fIntToString(gMinorVersion.mValue) + ".0." +
                                 Ekr::StringUtil::fIntToString(gRevision.mValue);
        Ekr::tVersionNumber::fParse(text.c_str(), version);
    }
    return version;
}

namespace Settings
{
Ekr::u32 fUnlimitedRequestsInitialCapacity() noexcept
{
    return gUnlimitedInitialCapacity.mValue;
}

Ekr::u32 fLimitedRequestsCapacity() noexcept
{
    return gLimitedCapacity.mValue;
}

Ekr::u32 fMaxSendCount() noexcept
{
    return gMaxSendCount.mValue;
}

Ekr::f32 fRetryDelayS() noexcept
{
    return gRetryDelayS.mValue;
}

Ekr::f32 fPurchaseTimeLimitS() noexcept
{
    return gPurchaseTimeLimitS.mValue;
}

Ekr::u32 fDownloadChunkSize() noexcept
{
    // A chunk of 0 would give tFileDownload::fRequestChunk nothing to ask for, and the download
    // would fail.
    return gDownloadChunkSize.mValue != 0 ? gDownloadChunkSize.mValue : 1;
}

Ekr::u32 fEnvironment() noexcept
{
    return gEnvironment.mValue;
}

bool fForceDefaultHostName() noexcept
{
    return gForceDefaultHostName;
}

tSigningKey fSigningKey() noexcept
{
    const std::string_view id = gSigningKeyId.mValue.fView();
    Ekr::s64 value = 0;
    // An id that does not parse gives a default key; the key text is not read then.
    if (!Ekr::StringUtil::fParseInt(&value, id.data(), static_cast<Ekr::u32>(id.size())))
    {
        return {};
    }
    // The 64 bits of the id are handed over as two halves, the low one first: 4294967298 is 2^32 +
    // 2 and gives 2 and 1. The cast comes before the shift, so a negative id splits by its plain
    // bit pattern: -1 gives 4294967295 twice.
    const auto bits = static_cast<Ekr::u64>(value);
    return tSigningKey::fMake(static_cast<Ekr::u32>(bits), static_cast<Ekr::u32>(bits >> 32),
                              gSigningKeyText.mValue.fView());
}
} // namespace Settings
} // namespace Gav::Client
