#include "avuservices/json/jsonHolder.hpp"

#include "avuservices/platform/eal.hpp"

#include <atomic>
#include <cjson/cJSON.h>

namespace avuservices
{
namespace
{

std::atomic<bool> s_hooksInstalled{false};

void* jsonMallocHook(size_t size)
{
    return ealAllocAlignedTagged(size, alignof(std::max_align_t), 0, kModuleWord, ContainerAllocate, "",
                                 __FILE__, __LINE__, 0);
}

void jsonFreeHook(void* block)
{
    ealFree(block, ContainerFree, __FILE__, __LINE__);
}

} // namespace

JsonHolder::~JsonHolder()
{
    if (m_ownsItem && m_item)
        cJSON_Delete(m_item);
    m_item = nullptr;
}

SmartPointer<JsonHolder> makeJsonHolder(cJSON* item, bool ownsItem)
{
    JsonHolder* holder = AVU_NEW JsonHolder(item, ownsItem);
    if (!holder && ownsItem && item)
        cJSON_Delete(item);
    return SmartPointer<JsonHolder>(holder);
}

SmartPointer<JsonHolder> makeJsonView(cJSON* item, const SmartPointer<JsonHolder>& document)
{
    return SmartPointer<JsonHolder>(AVU_NEW JsonHolder(item, document));
}

String renderJson(cJSON* item, int format)
{
    if (!item)
        return String();
    char* printed = format == 1 ? cJSON_Print(item) : cJSON_PrintUnformatted(item);
    if (!printed)
        return String();
    String text(printed);
    cJSON_free(printed);
    return text;
}

void installJsonMemoryHooks()
{
    if (s_hooksInstalled.exchange(true))
        ealLogOutput(kModuleWord, 2,
                     "!!!!! WARNING: cJSON memory hooks were already set. Overriding cJSON memory hooks with "
                     "AvuServices'. !!!!!\n",
                     nullptr, 0);
    cJSON_Hooks hooks{&jsonMallocHook, &jsonFreeHook};
    cJSON_InitHooks(&hooks);
}

void resetJsonMemoryHooks()
{
    s_hooksInstalled.store(false);
    cJSON_InitHooks(nullptr);
}

} // namespace avuservices
