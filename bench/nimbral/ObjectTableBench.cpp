// The object table over 10000 objects: inserting masters (net id and GUID index), then looking
// them up by GUID and by (peer, net id), against a std::map keyed the same way. The table keeps
// sorted vectors because look-ups far outnumber insertions.
#include "nimbral/objects/NetObject.hpp"
#include "nimbral/objects/ObjectManager_Common.hpp"

#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <vector>

namespace
{
using namespace nimbral;
using namespace nimbral::sonvel;

constexpr U32 kObjects = 10000;
constexpr U32 kPeers = 8;

std::vector<std::unique_ptr<NetObject>> MakeObjects()
{
    std::vector<std::unique_ptr<NetObject>> objects;
    objects.reserve(kObjects);
    for (U32 i = 0; i < kObjects; ++i)
    {
        ObjectDescriptor descriptor;
        // Scrambled GUIDs, so that insertion is not in order.
        const U32 key = i * 2654435761u;
        const U8 guid[8] = {U8(key >> 24), U8(key >> 16), U8(key >> 8), U8(key), 1, 2, 3, U8(i)};
        descriptor.SetGuid(guid, 8);
        objects.push_back(std::make_unique<NetObject>(
            descriptor, ObjectPeerRoles(SessionPeerId(0), SessionPeerId(0), SessionPeerId(0)), kPeers,
            nullptr, false));
    }
    return objects;
}

ObjectManager_Common::Parameters TableParameters()
{
    ObjectManager_Common::Parameters parameters;
    parameters.maxPeers = kPeers;
    parameters.locking = false;
    return parameters;
}

void BM_InsertObjects(benchmark::State& state)
{
    auto objects = MakeObjects();
    for (auto _ : state)
    {
        ObjectManager_Common table(TableParameters(), 0);
        for (auto& object : objects)
            benchmark::DoNotOptimize(table.InsertNetObject(nullptr, *object));
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_InsertObjects)->Unit(benchmark::kMillisecond);

// The objects and a table that holds them all.
struct FilledTable
{
    FilledTable() : objects(MakeObjects()), table(TableParameters(), 0)
    {
        for (auto& object : objects)
            table.InsertNetObject(nullptr, *object);
    }
    std::vector<std::unique_ptr<NetObject>> objects;
    ObjectManager_Common table;
};

void BM_LookupByGuid(benchmark::State& state)
{
    FilledTable filled;
    for (auto _ : state)
        for (auto& object : filled.objects)
            benchmark::DoNotOptimize(filled.table.FindByGuid(object->GetGuid()));
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_LookupByGuid)->Unit(benchmark::kMicrosecond);

void BM_LookupByNetId(benchmark::State& state)
{
    FilledTable filled;
    for (auto _ : state)
        for (U16 id = 1; id <= kObjects; ++id)
            benchmark::DoNotOptimize(filled.table.FindByNetId(0, id));
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_LookupByNetId)->Unit(benchmark::kMicrosecond);

// The same look-ups through a std::map from (peer, net id).
void BM_LookupByNetIdStdMap(benchmark::State& state)
{
    auto objects = MakeObjects();
    std::map<std::pair<U32, U16>, NetObject*> map;
    for (U32 i = 0; i < kObjects; ++i)
        map[{0u, U16(i + 1)}] = objects[i].get();
    for (auto _ : state)
        for (U16 id = 1; id <= kObjects; ++id)
            benchmark::DoNotOptimize(map.find({0u, id}));
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_LookupByNetIdStdMap)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
