// Each Nimbral benchmark has a twin of the same size over a reference ("OpenSSL", "Zlib", "Memcpy"):
// the ratio of their times is the figure that matters.
#include "nimbral/base/Crc.hpp"
#include "nimbral/base/Md5.hpp"
#include "nimbral/stream/BitStream.hpp"

#include "common/RatioMain.hpp"

#include <benchmark/benchmark.h>
#include <cstring>
#include <openssl/evp.h>
#include <random>
#include <vector>
#include <zlib.h>

namespace
{
constexpr size_t kBytes = 64 * 1024;

const std::vector<unsigned char>& Data()
{
    static const std::vector<unsigned char> data = []
    {
        std::vector<unsigned char> bytes(kBytes);
        std::mt19937 random(11);
        for (auto& b : bytes)
            b = static_cast<unsigned char>(random());
        return bytes;
    }();
    return data;
}

void Md5_Nimbral(benchmark::State& state)
{
    unsigned char digest[16];
    for (auto _ : state)
    {
        nimbral::ComputeMd5(Data().data(), kBytes, digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(Md5_Nimbral);

void Md5_OpenSSL(benchmark::State& state)
{
    unsigned char digest[16];
    unsigned int length = 0;
    for (auto _ : state)
    {
        EVP_Digest(Data().data(), kBytes, digest, &length, EVP_md5(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(Md5_OpenSSL);

void Crc32_Nimbral(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(nimbral::ComputeCrc(Data().data(), kBytes));
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(Crc32_Nimbral);

void Crc32_Zlib(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0, Data().data(), kBytes));
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(Crc32_Zlib);

// A packet of 32-bit fields: written whole into a bit stream at an odd bit offset (every byte
// straddles two buffer bytes), against copying the same bytes.
void PackFields_Nimbral(benchmark::State& state)
{
    std::vector<unsigned char> buffer(kBytes + 8);
    const nimbral::U32* words = reinterpret_cast<const nimbral::U32*>(Data().data());
    for (auto _ : state)
    {
        nimbral::BitStream stream(nimbral::U32(buffer.size()), buffer.data());
        stream.WriteBit(true);
        for (size_t i = 0; i < kBytes / 4; ++i)
            stream.WriteU32(words[i]);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(PackFields_Nimbral);

void PackFields_Memcpy(benchmark::State& state)
{
    std::vector<unsigned char> buffer(kBytes + 8);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kBytes / 4; ++i)
            std::memcpy(buffer.data() + 4 * i, Data().data() + 4 * i, 4);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(PackFields_Memcpy);

// The same packet read back field by field.
void UnpackFields_Nimbral(benchmark::State& state)
{
    std::vector<unsigned char> buffer(kBytes + 8);
    nimbral::BitStream writer(nimbral::U32(buffer.size()), buffer.data());
    writer.WriteBit(true);
    const nimbral::U32* words = reinterpret_cast<const nimbral::U32*>(Data().data());
    for (size_t i = 0; i < kBytes / 4; ++i)
        writer.WriteU32(words[i]);
    for (auto _ : state)
    {
        nimbral::BitStream reader(nimbral::U32(buffer.size()), writer.GetWritePosition(), buffer.data());
        bool flag = false;
        reader.ReadBit(flag);
        nimbral::U32 sum = 0;
        for (size_t i = 0; i < kBytes / 4; ++i)
        {
            nimbral::U32 value = 0;
            reader.ReadU32(value);
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(UnpackFields_Nimbral);
} // namespace

int main(int argc, char** argv)
{
    return GavBench::fRunWithRatios(
        argc, argv, "Nimbral / OpenSSL, zlib and plain code",
        {{"MD5 of 64 KB", "Md5_Nimbral", "Md5_OpenSSL"}, {"CRC-32 of 64 KB", "Crc32_Nimbral", "Crc32_Zlib"}});
}
