#include "game/online/OnlineServices.hpp"

#include "avuservices/core/avuservices.hpp"
#include "avuservices/core/loggingHelper.hpp"
#include "avuservices/platform/eal.hpp"
#include "avuservices/serviceData/environment.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "game/webbackend/client/tClient.hpp"

#include <thread>

namespace Gav::Online
{
namespace
{
const Ekr::tEnumNames& fLogLevelNames()
{
    static const char* const names[] = {"Debug", "Info", "Warning", "Error", "Always"};
    static const Ekr::tEnumNames levels("LogLevel", names, 5);
    return levels;
}

void fApplyLogLevelCommand(void*, Ekr::tDevVarCallbackArgs&)
{
    fApplyOnlineLogLevel();
}

Ekr::tDevVarEnum gLogLevel("Avuservices_LogLevel", 4, fLogLevelNames());
Ekr::tDevVarBool gLogVerbose("Avuservices_LogEnableVerbose", false);
Ekr::tDevVarCallback gApplyLogLevel("Avuservices_ApplyLogLevel", "Apply", {nullptr, &fApplyLogLevelCommand});
// Where the services are reached: a host other than the library's own, and a PEM file of
// authorities trusted besides the system's (a test's services run under a test authority).
// Empty: the library's host and the system's authorities. Only the game root's and the player's
// own option files set them: a content package cannot lead the player's sign-in elsewhere.
Ekr::tDevVarStringPtr gServicesHost("Avuservices_ServicesHostName", Ekr::tStringPtr(),
                                    Ekr::tDevVarBase::tSetBy::cOwnOptionFiles);
Ekr::tDevVarStringPtr gAuthorityFile("Avuservices_CertificateAuthorityFile", Ekr::tStringPtr(),
                                     Ekr::tDevVarBase::tSetBy::cOwnOptionFiles);

// Main thread only.
struct tOnlineLayer
{
    bool mRunning = false;
    tOnlineServicesRecord mRecord;
};

tOnlineLayer& fLayer()
{
    static auto* layer = new tOnlineLayer;
    return *layer;
}

// The start counts of the library's default platform layer, which a completed release ends
// again. The library's start and last release install and reset its JSON memory hooks itself.
void fBeginLibraryUse()
{
    avuservices::ealWarnDefaultImplementation();
    avuservices::ealBeginUse();
}

void fEndLibraryUse()
{
    avuservices::ealEndUse();
    avuservices::ealEndDefaultImplementation();
}
} // namespace

const char* fOnlineLocaleCode(Ekr::s32 language, const char* defaultCode) noexcept
{
    static const char* const codes[] = {"en-US", "de-DE", "es-ES", "fr-FR", "it-IT", "ja-JP",
                                        "ko-KO", "zh-TW", "zh-CN", "pt-PT", "ru-RU"};
    const auto index = static_cast<Ekr::u32>(language);
    return index < sizeof(codes) / sizeof(codes[0]) ? codes[index] : defaultCode;
}

bool fInitializeOnlineServices(std::string_view applicationId, std::string_view buildId, Ekr::s32 language)
{
    tOnlineLayer& layer = fLayer();
    ++layer.mRecord.mStarts;
    layer.mRecord.mApplicationId = applicationId;
    layer.mRecord.mBuildId = buildId;
    if (layer.mRunning)
    {
        // The library takes one start a process at a time.
        return false;
    }
    fBeginLibraryUse();
    avuservices::ApplicationSettings application(avuservices::String(std::string(applicationId).c_str()),
                                                 avuservices::String(std::string(buildId).c_str()),
                                                 avuservices::String("{}"), 2, avuservices::String());
    application.eventManagerText = "Full";
    if (!gServicesHost.mValue.fEmpty())
    {
        avuservices::setServicesHostName(avuservices::String(gServicesHost.mValue.fCStr()));
    }
    avuservices::SystemSettings system;
    system.certificateAuthorityFile = avuservices::String(gAuthorityFile.mValue.fCStr());
    if (avuservices::initialize(application, system) != avuservices::InitializeSuccess)
    {
        // No instance holds the counts: they end here, not in a release that will not come.
        fEndLibraryUse();
        return false;
    }
    layer.mRunning = true;
    const char* const locale = fOnlineLocaleCode(language, "en-us");
    layer.mRecord.mLocaleCode = locale;
    avuservices::setLocaleCode(avuservices::String(locale));
    avuservices::LoggingHelper::enableRawOutput(true);
    fApplyOnlineLogLevel();
    return true;
}

bool fOnlineServicesRunning() noexcept
{
    return fLayer().mRunning;
}

void fApplyOnlineLogLevel()
{
    const bool verbose = gLogVerbose;
    avuservices::LoggingHelper::enableLogs(verbose);
    if (!verbose)
    {
        // Switching verbose logging off gives back the categories switching it on silenced.
        for (const avuservices::LogCategory category :
             {avuservices::LogCategory::Scheduler, avuservices::LogCategory::Task,
              avuservices::LogCategory::Job, avuservices::LogCategory::HttpInternal,
              avuservices::LogCategory::Async})
        {
            avuservices::LoggingHelper::enableCategory(category, 0);
        }
    }
    // The chosen level comes last, so that it lasts: the verbose switch sets a level of its own.
    // The menu's Debug to Always are the library's levels 1 to 5.
    const Ekr::u32 index = gLogLevel.mValue < 5 ? gLogLevel.mValue : 4;
    avuservices::setMinimumLogLevel(static_cast<avuservices::LogLevel>(index + 1));
}

bool fWaitForOnlineServices()
{
    tOnlineLayer& layer = fLayer();
    ++layer.mRecord.mWaits;
    if (!layer.mRunning)
    {
        // Nothing started: a release would end start counts that nobody took.
        return true;
    }
    avuservices::uninitializeStart();
    while (!avuservices::uninitializeComplete())
    {
        std::this_thread::yield();
    }
    layer.mRunning = false;
    return true;
}

void fPumpWebRequests()
{
    tOnlineLayer& layer = fLayer();
    ++layer.mRecord.mPumps;
    if (layer.mRunning)
    {
        ++layer.mRecord.mHttpPumps;
    }
    Client::tClient::fTickAll(layer.mRunning);
}

const tOnlineServicesRecord& fOnlineServicesRecord() noexcept
{
    return fLayer().mRecord;
}

void fResetOnlineServicesRecord()
{
    fLayer().mRecord = tOnlineServicesRecord();
}
} // namespace Gav::Online
