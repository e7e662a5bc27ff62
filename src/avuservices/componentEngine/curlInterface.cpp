#include "avuservices/componentEngine/curlInterface.hpp"

namespace avuservices
{

CURLcode CurlImpl::globalInitMem(long flags, curl_malloc_callback mallocCallback,
                                 curl_free_callback freeCallback, curl_realloc_callback reallocCallback,
                                 curl_strdup_callback strdupCallback, curl_calloc_callback callocCallback)
{
    return curl_global_init_mem(flags, mallocCallback, freeCallback, reallocCallback, strdupCallback,
                                callocCallback);
}

void CurlImpl::globalCleanup()
{
    curl_global_cleanup();
}

CURL* CurlImpl::easyInit()
{
    return curl_easy_init();
}

void CurlImpl::easyCleanup(CURL* easy)
{
    curl_easy_cleanup(easy);
}

CURLcode CurlImpl::easyGetInfo(CURL* easy, CURLINFO info, long* value)
{
    return curl_easy_getinfo(easy, info, value);
}

CURLcode CurlImpl::easyGetInfo(CURL* easy, CURLINFO info, char** value)
{
    return curl_easy_getinfo(easy, info, value);
}

CURLcode CurlImpl::easySetOptOffset(CURL* easy, CURLoption option, curl_off_t value)
{
    return curl_easy_setopt(easy, option, value);
}

CURLcode CurlImpl::easySetOpt(CURL* easy, CURLoption option, long value)
{
    return curl_easy_setopt(easy, option, value);
}

CURLcode CurlImpl::easySetOpt(CURL* easy, CURLoption option, const char* value)
{
    return curl_easy_setopt(easy, option, value);
}

CURLcode CurlImpl::easySetOpt(CURL* easy, CURLoption option, void* value)
{
    return curl_easy_setopt(easy, option, value);
}

CURLcode CurlImpl::easySetOpt(CURL* easy, CURLoption option, curl_ssl_ctx_callback value)
{
    return curl_easy_setopt(easy, option, value);
}

CURLcode CurlImpl::easySetOpt(CURL* easy, CURLoption option, curl_seek_callback value)
{
    return curl_easy_setopt(easy, option, value);
}

CURLcode CurlImpl::easySetOpt(CURL* easy, CURLoption option, curl_write_callback value)
{
    return curl_easy_setopt(easy, option, value);
}

CURLcode CurlImpl::easyPause(CURL* easy, int bitmask)
{
    return curl_easy_pause(easy, bitmask);
}

const char* CurlImpl::easyStrError(CURLcode code)
{
    return curl_easy_strerror(code);
}

CURLM* CurlImpl::multiInit()
{
    return curl_multi_init();
}

CURLMcode CurlImpl::multiCleanup(CURLM* multi)
{
    return curl_multi_cleanup(multi);
}

CURLMcode CurlImpl::multiAddHandle(CURLM* multi, CURL* easy)
{
    return curl_multi_add_handle(multi, easy);
}

CURLMcode CurlImpl::multiRemoveHandle(CURLM* multi, CURL* easy)
{
    return curl_multi_remove_handle(multi, easy);
}

CURLMsg* CurlImpl::multiInfoRead(CURLM* multi, int* queued)
{
    return curl_multi_info_read(multi, queued);
}

CURLMcode CurlImpl::multiPerform(CURLM* multi, int* running)
{
    return curl_multi_perform(multi, running);
}

const char* CurlImpl::multiStrError(CURLMcode code)
{
    return curl_multi_strerror(code);
}

} // namespace avuservices
