// One GET through the library's public HTTP client (job, HTTP job, the engine's scheduling job and
// its thread, as a service call runs) against one libcurl transfer with a fresh handle (as the
// curl program makes it), both on the local HTTPS test server, wall clock. The library's jobs poll
// their calls at most every 100 ms and are woken when a transfer ends; the ratio and the
// difference in milliseconds are printed at the end.
#include "avuservices/http/httpRequest.hpp"
#include "avuservices/services/serviceClient.hpp"
#include "avuservices/testSupport/httpTestServer.hpp"
#include "support/RatioMain.hpp"

#include <curl/curl.h>

#include <cstdio>
#include <memory>
#include <string>

namespace
{
using namespace avuservices;

constexpr const char* kPath = "/echo";

size_t Discard(char*, size_t size, size_t count, void*)
{
    return size * count;
}

void LibraryCall(benchmark::State& state)
{
    avuservices::testing::HttpTestServers& servers = avuservices::testing::HttpTestServers::get();
    if (!servers.ready())
    {
        state.SkipWithError("no test server");
        return;
    }
    avuservices::testing::LibraryScope library(LogLevel::Error, true);
    HTTPModule::getCurrent()->setCertificateAuthorityFile(String(servers.authorityFile().c_str()));
    HttpClient client(&InstancesManager::findLibraryHttpInternalClient);
    const URLInfo url(String(servers.url(kPath).c_str()));
    for (auto _ : state)
    {
        AsyncResult<HttpResponse> result = client.sendRequest(HttpGet(url));
        if (!result.wait(avuservices::testing::kClientWaitMs) || !result.hasSucceeded())
        {
            state.SkipWithError("call failed");
            break;
        }
    }
}

void CurlCall(benchmark::State& state)
{
    avuservices::testing::HttpTestServers& servers = avuservices::testing::HttpTestServers::get();
    if (!servers.ready())
    {
        state.SkipWithError("no test server");
        return;
    }
    const std::string url = servers.url(kPath);
    const std::string authority = servers.authorityFile();
    for (auto _ : state)
    {
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_CAINFO, authority.c_str());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Discard);
        const CURLcode code = curl_easy_perform(easy);
        curl_easy_cleanup(easy);
        if (code != CURLE_OK)
        {
            state.SkipWithError("transfer failed");
            break;
        }
    }
}

BENCHMARK(LibraryCall)->Name("Call/library")->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CurlCall)->Name("Call/curl")->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const int result = GavBench::fRunWithRatios(
        argc, argv, "A service call against curl",
        {{"one GET call", "Call/library/iterations:10/real_time", "Call/curl/iterations:10/real_time"}});
    curl_global_cleanup();
    return result;
}
