#pragma once
// Every libcurl call of the component engine goes through this table, so that the engine and its
// requests can be driven by a stand-in. `CurlImpl` forwards each operation to the libcurl function
// of the same name and returns its result unchanged.
#include "avuservices/memory/rootObject.hpp"

#include <curl/curl.h>

#include <cstdio>

namespace avuservices
{

class CurlInterface : public RootObject
{
public:
    virtual ~CurlInterface() = default;

    virtual CURLcode globalInitMem(long flags, curl_malloc_callback mallocCallback,
                                   curl_free_callback freeCallback, curl_realloc_callback reallocCallback,
                                   curl_strdup_callback strdupCallback,
                                   curl_calloc_callback callocCallback) = 0;
    virtual void globalCleanup() = 0;
    virtual CURL* easyInit() = 0;
    virtual void easyCleanup(CURL* easy) = 0;
    virtual CURLcode easyGetInfo(CURL* easy, CURLINFO info, long* value) = 0;
    virtual CURLcode easyGetInfo(CURL* easy, CURLINFO info, char** value) = 0;
    // curl_off_t and long are one type here: the 64-bit form has a name of its own.
    virtual CURLcode easySetOptOffset(CURL* easy, CURLoption option, curl_off_t value) = 0;
    virtual CURLcode easySetOpt(CURL* easy, CURLoption option, long value) = 0;
    virtual CURLcode easySetOpt(CURL* easy, CURLoption option, const char* value) = 0;
    virtual CURLcode easySetOpt(CURL* easy, CURLoption option, void* value) = 0;
    virtual CURLcode easySetOpt(CURL* easy, CURLoption option, curl_ssl_ctx_callback value) = 0;
    virtual CURLcode easySetOpt(CURL* easy, CURLoption option, curl_seek_callback value) = 0;
    // Header, write and read callbacks share one signature.
    virtual CURLcode easySetOpt(CURL* easy, CURLoption option, curl_write_callback value) = 0;
    virtual CURLcode easyPause(CURL* easy, int bitmask) = 0;
    virtual const char* easyStrError(CURLcode code) = 0;
    virtual CURLM* multiInit() = 0;
    virtual CURLMcode multiCleanup(CURLM* multi) = 0;
    virtual CURLMcode multiAddHandle(CURLM* multi, CURL* easy) = 0;
    virtual CURLMcode multiRemoveHandle(CURLM* multi, CURL* easy) = 0;
    virtual CURLMsg* multiInfoRead(CURLM* multi, int* queued) = 0;
    virtual CURLMcode multiPerform(CURLM* multi, int* running) = 0;
    virtual const char* multiStrError(CURLMcode code) = 0;
};

class CurlImpl final : public CurlInterface
{
public:
    CURLcode globalInitMem(long flags, curl_malloc_callback mallocCallback, curl_free_callback freeCallback,
                           curl_realloc_callback reallocCallback, curl_strdup_callback strdupCallback,
                           curl_calloc_callback callocCallback) override;
    void globalCleanup() override;
    CURL* easyInit() override;
    void easyCleanup(CURL* easy) override;
    CURLcode easyGetInfo(CURL* easy, CURLINFO info, long* value) override;
    CURLcode easyGetInfo(CURL* easy, CURLINFO info, char** value) override;
    CURLcode easySetOptOffset(CURL* easy, CURLoption option, curl_off_t value) override;
    CURLcode easySetOpt(CURL* easy, CURLoption option, long value) override;
    CURLcode easySetOpt(CURL* easy, CURLoption option, const char* value) override;
    CURLcode easySetOpt(CURL* easy, CURLoption option, void* value) override;
    CURLcode easySetOpt(CURL* easy, CURLoption option, curl_ssl_ctx_callback value) override;
    CURLcode easySetOpt(CURL* easy, CURLoption option, curl_seek_callback value) override;
    CURLcode easySetOpt(CURL* easy, CURLoption option, curl_write_callback value) override;
    CURLcode easyPause(CURL* easy, int bitmask) override;
    const char* easyStrError(CURLcode code) override;
    CURLM* multiInit() override;
    CURLMcode multiCleanup(CURLM* multi) override;
    CURLMcode multiAddHandle(CURLM* multi, CURL* easy) override;
    CURLMcode multiRemoveHandle(CURLM* multi, CURL* easy) override;
    CURLMsg* multiInfoRead(CURLM* multi, int* queued) override;
    CURLMcode multiPerform(CURLM* multi, int* running) override;
    const char* multiStrError(CURLMcode code) override;
};

} // namespace avuservices
