#pragma once

// Test helper: allocation hooks that record every request and release of the library's platform
// layer, with the position (file and line) each one names, while a scope lives.

#include "avuservices/platform/eal.hpp"

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace avuservices::testing
{

struct HeapRequest
{
    size_t size;
    size_t alignment;
    std::string file;
    int line;
};

class RecordingHeap
{
public:
    RecordingHeap()
    {
        allocations().clear();
        releases().clear();
        refusing() = false;
        ealSetAllocationHooks(&allocate, &release);
    }
    ~RecordingHeap() { ealSetAllocationHooks(nullptr, nullptr); }
    RecordingHeap(const RecordingHeap&) = delete;
    RecordingHeap& operator=(const RecordingHeap&) = delete;

    // The lists themselves, for a test whose allocations all come from its own thread.
    static std::vector<HeapRequest>& allocations()
    {
        static std::vector<HeapRequest> list;
        return list;
    }
    static std::vector<HeapRequest>& releases()
    {
        static std::vector<HeapRequest> list;
        return list;
    }
    // While set, every request is recorded and answered with null.
    static bool& refusing()
    {
        static bool refuse = false;
        return refuse;
    }
    // The requests, or the releases, so far whose position lies in a file with this name; these
    // two may be asked while the library's threads allocate.
    static size_t allocationsFrom(const std::string& fileName) { return countFrom(allocations(), fileName); }
    static size_t releasesFrom(const std::string& fileName) { return countFrom(releases(), fileName); }
    static bool endsWith(const std::string& text, const std::string& tail)
    {
        return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    }

private:
    // Held while a list grows or is counted.
    static std::mutex& listLock()
    {
        static std::mutex lock;
        return lock;
    }
    static size_t countFrom(const std::vector<HeapRequest>& list, const std::string& fileName)
    {
        const std::lock_guard<std::mutex> guard(listLock());
        size_t count = 0;
        for (const HeapRequest& request : list)
            count += endsWith(request.file, fileName) ? 1 : 0;
        return count;
    }
    static void* allocate(size_t size, size_t alignment, const char* file, int line)
    {
        {
            const std::lock_guard<std::mutex> guard(listLock());
            allocations().push_back({size, alignment, file ? file : "", line});
        }
        return refusing() ? nullptr
                          : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    }
    static void release(void* block, const char* file, int line)
    {
        {
            const std::lock_guard<std::mutex> guard(listLock());
            releases().push_back({0, 0, file ? file : "", line});
        }
        std::free(block);
    }
};

} // namespace avuservices::testing
