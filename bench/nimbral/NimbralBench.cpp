// Each Nimbral benchmark has a twin of the same size over a reference ("OpenSSL", "Zlib", "Simple",
// "Memcpy", "Word32"): the ratio of their times is the figure that matters.
#include "nimbral/base/Crc.hpp"
#include "nimbral/base/Md5.hpp"
#include "nimbral/stream/BitStream.hpp"

#include "support/RatioMain.hpp"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstring>
#include <openssl/evp.h>
#include <random>
#include <vector>
#include <zlib.h>

namespace
{
// 65536 bytes, which the packing benchmarks treat as 16384 fields of 32 bits.
constexpr size_t kBytes = 64 * 1024;

const std::vector<unsigned char>& Data()
{
    // Built once on the first call and then shared by reference. The fixed seed gives the same
    // bytes in every run, so both twins of a pair work on equal input.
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
        // Marks the digest as used, so that the compiler cannot discard a computation whose result
        // nothing reads.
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

// The reference packer: a 64-bit accumulator that stores whole byte-swapped words, and a reader
// that takes each field with one unaligned 64-bit load and a shift. It writes the stream's layout
// (most significant bit first, big-endian fields) into a buffer it owns from start to end.
class SimplePacker
{
public:
    // The packer does not know the buffer's size: the caller provides room for the whole words and
    // the last bytes that Finish writes.
    explicit SimplePacker(unsigned char* out) : mOut(out) {}
    void Put(uint64_t value, unsigned bits) // 1 to 32 bits
    {
        // Pending bits are left-aligned, and fewer than 32 remain between calls, so even 31 + 32 =
        // 63 fit. Bits of value above the given width would be ORed into earlier fields. Put(1, 1)
        // sets bit 63; a 32-bit field after it is shifted by 31, the upper half is stored, and the
        // field's lowest bit stays pending.
        mAccumulator |= value << (64 - mUsed - bits);
        mUsed += bits;
        if (mUsed >= 32)
        {
            // On a little-endian host the swap puts the most significant byte first in memory, as
            // the stream's layout asks.
            const uint32_t word = __builtin_bswap32(uint32_t(mAccumulator >> 32));
            std::memcpy(mOut, &word, 4);
            mOut += 4;
            mAccumulator <<= 32;
            mUsed -= 32;
        }
    }
    void Finish()
    {
        // The size rounds up to whole bytes: one pending bit writes 1 byte, none writes nothing.
        // The unused low bits of the last byte are zero. mOut and mUsed are not updated, so this
        // has to be the last call on a packer.
        const uint64_t bytes = __builtin_bswap64(mAccumulator);
        std::memcpy(mOut, &bytes, (mUsed + 7) / 8);
    }

private:
    unsigned char* mOut;
    uint64_t mAccumulator = 0;
    unsigned mUsed = 0;
};

// A packer written for 32-bit fields alone: the bits left over from the fields before (fewer than
// 32, right-aligned) are joined to each new field in one 64-bit word, whose upper half is the next
// whole output word.
class Word32Packer
{
public:
    // leading must fit in leadingBits, because Put32 shifts it to the very top of the 64-bit word.
    Word32Packer(unsigned char* out, uint32_t leading, unsigned leadingBits) // 0 to 31 leading bits
        : mOut(out), mPending(leading), mPendingBits(leadingBits)
    {
    }
    void Put32(uint32_t value)
    {
        // A field brings 32 bits and one word goes out, so mPendingBits stays constant and no
        // branch is needed. With one pending bit the shift is 31: the output is that bit followed
        // by the field's upper 31 bits, and the mask keeps its lowest bit for the next call. With
        // none pending, the output is the field itself and the mask is 0.
        const uint64_t joined = (uint64_t(mPending) << 32 | value) << (32 - mPendingBits);
        const uint32_t word = __builtin_bswap32(uint32_t(joined >> 32));
        std::memcpy(mOut, &word, 4);
        mOut += 4;
        mPending = value & ((uint32_t(1) << mPendingBits) - 1);
    }
    void Finish()
    {
        // Zero pending bits are handled apart because shifting a 32-bit value by 32 is undefined.
        const uint32_t last = __builtin_bswap32(mPendingBits != 0 ? mPending << (32 - mPendingBits) : 0);
        std::memcpy(mOut, &last, (mPendingBits + 7) / 8);
    }

private:
    unsigned char* mOut;
    uint32_t mPending;
    unsigned mPendingBits;
};

// Loads 8 bytes from the byte in which the field starts, so the buffer must reach beyond the field
// itself. An offset of up to 7 bits plus 32 makes 39, which one load covers. For bit 33, byte 4 is
// loaded, the shift by 1 drops the previous field's last bit, and the upper half is the field.
uint32_t SimpleGet(const unsigned char* in, size_t bitPosition)
{
    uint64_t word;
    std::memcpy(&word, in + bitPosition / 8, 8);
    return uint32_t((__builtin_bswap64(word) << (bitPosition % 8)) >> 32);
}

// A packet of 32-bit fields written whole at an odd bit offset (every byte straddles two buffer
// bytes): the stream against the simple packer and against copying the same bytes.
const nimbral::U32* Words()
{
    return reinterpret_cast<const nimbral::U32*>(Data().data());
}

void PackWithStream(std::vector<unsigned char>& buffer)
{
    const nimbral::U32* words = Words();
    nimbral::BitStream stream(nimbral::U32(buffer.size()), buffer.data());
    // This bit moves every later field off the byte boundary. In total 1 + 16384 * 32 bits take
    // 65537 bytes, within the kBytes + 8 that the callers allocate.
    stream.WriteBit(true);
    for (size_t i = 0; i < kBytes / 4; ++i)
        stream.WriteU32(words[i]);
}

// The same fields handed to the stream as one run.
void PackRunWithStream(std::vector<unsigned char>& buffer)
{
    nimbral::BitStream stream(nimbral::U32(buffer.size()), buffer.data());
    stream.WriteBit(true);
    stream.WriteU32s(Words(), kBytes / 4);
}

void PackSimply(std::vector<unsigned char>& buffer)
{
    const nimbral::U32* words = Words();
    SimplePacker packer(buffer.data());
    packer.Put(1, 1);
    for (size_t i = 0; i < kBytes / 4; ++i)
        packer.Put(words[i], 32);
    packer.Finish();
}

void PackWords(std::vector<unsigned char>& buffer)
{
    const nimbral::U32* words = Words();
    // The leading flag goes in through the constructor, since Put32 takes only whole 32-bit
    // fields.
    Word32Packer packer(buffer.data(), 1, 1);
    for (size_t i = 0; i < kBytes / 4; ++i)
        packer.Put32(words[i]);
    packer.Finish();
}

// Every side must produce the same bytes for the ratio to mean anything.
bool SameBytes(benchmark::State& state)
{
    // The buffers start zeroed and are compared whole, so a difference in the last byte's unused
    // bits or in the spare bytes after it counts too.
    std::vector<unsigned char> stream(kBytes + 8), run(kBytes + 8), simple(kBytes + 8), words(kBytes + 8);
    PackWithStream(stream);
    PackRunWithStream(run);
    PackSimply(simple);
    PackWords(words);
    if (stream == simple && stream == words && stream == run)
        return true;
    state.SkipWithError("the stream and the simple packer wrote different bytes");
    return false;
}

void PackFields_Nimbral(benchmark::State& state)
{
    // The check runs before the timed loop and is not measured. On a mismatch the benchmark
    // reports the error and leaves here without a time.
    if (!SameBytes(state))
        return;
    std::vector<unsigned char> buffer(kBytes + 8);
    for (auto _ : state)
    {
        PackWithStream(buffer);
        // Handing out the pointer and then clobbering memory makes the compiler treat the buffer
        // as read, so the stores of each round are kept.
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(PackFields_Nimbral);

void PackFields_NimbralRun(benchmark::State& state)
{
    if (!SameBytes(state))
        return;
    std::vector<unsigned char> buffer(kBytes + 8);
    for (auto _ : state)
    {
        PackRunWithStream(buffer);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(PackFields_NimbralRun);

void PackFields_Simple(benchmark::State& state)
{
    if (!SameBytes(state))
        return;
    std::vector<unsigned char> buffer(kBytes + 8);
    for (auto _ : state)
    {
        PackSimply(buffer);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(PackFields_Simple);

void PackFields_Word32(benchmark::State& state)
{
    if (!SameBytes(state))
        return;
    std::vector<unsigned char> buffer(kBytes + 8);
    for (auto _ : state)
    {
        PackWords(buffer);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(PackFields_Word32);

void PackFields_Memcpy(benchmark::State& state)
{
    std::vector<unsigned char> buffer(kBytes + 8);
    const unsigned char* data = Data().data();
    for (auto _ : state)
    {
        // Copies word by word like the packers' loops but without the leading bit. The result
        // differs from theirs by design, so SameBytes is not asked.
        for (size_t i = 0; i < kBytes / 4; ++i)
            std::memcpy(buffer.data() + 4 * i, data + 4 * i, 4);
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
    PackWithStream(buffer);
    for (auto _ : state)
    {
        // A new reader each round starts again at bit 0. Its second argument is the number of bits
        // written, 1 + 8 * 65536 = 524289: the flag and the fields.
        nimbral::BitStream reader(nimbral::U32(buffer.size()), nimbral::U32(1 + 8 * kBytes), buffer.data());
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

void UnpackFields_Simple(benchmark::State& state)
{
    std::vector<unsigned char> buffer(kBytes + 8);
    PackSimply(buffer);
    uint32_t check = 0;
    // Checks the reader once before timing. Both sums wrap modulo 2^32 in the same way, so they
    // can be compared directly.
    for (size_t i = 0; i < kBytes / 4; ++i)
        check += SimpleGet(buffer.data(), 1 + 32 * i);
    uint32_t expected = 0;
    for (size_t i = 0; i < kBytes / 4; ++i)
        expected += Words()[i];
    if (check != expected)
    {
        state.SkipWithError("the simple reader read other values");
        return;
    }
    for (auto _ : state)
    {
        uint32_t sum = 0;
        // The last field starts at bit 524257, in byte 65532, and its 8-byte load runs through
        // byte 65539. The buffer's 8 spare bytes make room for that.
        for (size_t i = 0; i < kBytes / 4; ++i)
            sum += SimpleGet(buffer.data(), 1 + 32 * i);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(UnpackFields_Simple);
} // namespace

int main(int argc, char** argv)
{
    // The second and third strings of a row must match registered function names. 16k stands for
    // the 16384 fields, and PackFields_Nimbral is set against three references.
    return GavBench::fRunWithRatios(
        argc, argv, "Nimbral / OpenSSL, zlib and plain code",
        {{"MD5 of 64 KB", "Md5_Nimbral", "Md5_OpenSSL"},
         {"CRC-32 of 64 KB", "Crc32_Nimbral", "Crc32_Zlib"},
         {"pack 16k U32 at bit 1 / simple packer", "PackFields_Nimbral", "PackFields_Simple"},
         {"pack 16k U32 at bit 1 / 32-bit packer", "PackFields_Nimbral", "PackFields_Word32"},
         {"pack 16k U32 at bit 1 as one run / 32-bit packer", "PackFields_NimbralRun", "PackFields_Word32"},
         {"pack 16k U32 at bit 1 / memcpy", "PackFields_Nimbral", "PackFields_Memcpy"},
         {"unpack 16k U32 at bit 1 / simple reader", "UnpackFields_Nimbral", "UnpackFields_Simple"}});
}
