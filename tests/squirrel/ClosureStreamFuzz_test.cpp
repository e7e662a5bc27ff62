#include "Corpus.hpp"

#include "squirrel/ClosureStream.hpp"
#include "squirrel/squirrel.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <random>
#include <set>

#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

// Random and mutated compiled-closure streams, ours and those the reference interpreter wrote for its
// corpus (when the shared folder has them): the reader either reads a closure that writes and reads
// again, or fails with "io error" or "invalid stream" and pushes nothing; it never crashes or leaks (the
// asan preset runs this too). A closure that reads back also runs, in a child process under a time
// budget: it ends, in a script error or not, or runs out of its time; it never crashes or fails an
// allocation. Seeds and case counts are fixed, so every run sees the same streams.

namespace Sq
{
namespace
{

class ClosureStreamFuzz : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mVm = sq_open(1024);
        for (const Scripts::CorpusFile& file : Scripts::corpusFiles())
        {
            ASSERT_EQ(sq_compilebuffer(mVm, file.mText.data(), static_cast<SQInteger>(file.mText.size()),
                                       file.mName.c_str(), SQFalse),
                      SQ_OK);
            std::string stream;
            ASSERT_EQ(sq_writeclosure(mVm, appendToString, &stream), SQ_OK);
            sq_pop(mVm, 1);
            mStreams.push_back(std::move(stream));
        }
        ASSERT_FALSE(mStreams.empty());
        mOwnStreams = mStreams.size();
        for (Scripts::CorpusFile& file : Scripts::corpusFiles(SQ_REFERENCE_DIR "/compiled", ".cnut"))
            mStreams.push_back(std::move(file.mText));
    }
    void TearDown() override { sq_close(mVm); }

    std::size_t below(std::size_t bound)
    {
        return std::uniform_int_distribution<std::size_t>(0, bound - 1)(mRandom);
    }

    std::string mutate(std::string s)
    {
        // Values that counts, indices, lengths and operands are most likely to break at.
        static const std::uint32_t cEdges[] = {0,          1,          2,        0xFF,
                                               0x100,      0x7FFF,     0xFFFF,   0x7FFFFFFF,
                                               0x80000000, 0xFFFFFFFF, 1u << 24, (1u << 24) + 1};
        const std::size_t edits = 1 + below(4);
        for (std::size_t i = 0; i < edits && !s.empty(); ++i)
        {
            const std::size_t at = below(s.size());
            switch (below(6))
            {
                case 0:
                    s[at] = static_cast<char>(s[at] ^ (1 << below(8)));
                    break;
                case 1:
                    s[at] = static_cast<char>(below(256));
                    break;
                case 2:
                    if (at + 4 <= s.size())
                    {
                        const std::uint32_t v = cEdges[below(std::size(cEdges))];
                        std::memcpy(s.data() + at, &v, 4);
                    }
                    break;
                case 3:
                    s.erase(at, 1 + below(16));
                    break;
                case 4:
                    s.insert(at, s.substr(below(s.size()), below(32)));
                    break;
                default:
                    s.resize(at);
                    break;
            }
        }
        return s;
    }

    void readChecked(const std::string& stream)
    {
        const SQInteger top = sq_gettop(mVm);
        ByteSource source{stream.data(), stream.size()};
        if (SQ_SUCCEEDED(sq_readclosure(mVm, readByteSource, &source)))
        {
            ASSERT_EQ(sq_gettop(mVm), top + 1);
            ASSERT_EQ(sq_gettype(mVm, -1), OT_CLOSURE);
            ASSERT_LE(source.mPosition, stream.size());
            std::string again;
            ASSERT_EQ(sq_writeclosure(mVm, appendToString, &again), SQ_OK);
            // A closure that writes the same stream as one run before behaves the same. Each run takes a
            // process, so only the first few hundred distinct closures run.
            if (mRun.size() < cMaxRuns && mRun.insert(again).second)
                runInChild();
            sq_pop(mVm, 1);
            ByteSource reread{again.data(), again.size()};
            ASSERT_EQ(sq_readclosure(mVm, readByteSource, &reread), SQ_OK);
            sq_pop(mVm, 1);
            ++mRead;
            return;
        }
        ASSERT_EQ(sq_gettop(mVm), top);
        sq_getlasterror(mVm);
        const SQChar* error = nullptr;
        sq_getstring(mVm, -1, &error);
        ASSERT_NE(error, nullptr);
        ASSERT_TRUE(std::strcmp(error, "io error") == 0 || std::strcmp(error, "invalid stream") == 0)
            << error;
        sq_pop(mVm, 1);
    }

    // Calls the closure on top of the stack in a child process, which a timer ends after a while.
    void runInChild()
    {
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            std::signal(SIGALRM, SIG_DFL);
            itimerval budget{};
            budget.it_value.tv_usec = 100000;
            setitimer(ITIMER_REAL, &budget, nullptr);
            sq_pushroottable(mVm);
            sq_call(mVm, 1, SQFalse, SQFalse);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const bool ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        const bool outOfTime = WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM;
        ASSERT_TRUE(ended || outOfTime) << "exit " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1)
                                        << " signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        if (outOfTime)
            ++mOutOfTime;
    }

    HSQUIRRELVM mVm = nullptr;
#if defined(GAV_ADDRESS_SANITIZER)
    // A sanitized process is slow to fork: fewer runs keep the suite's time in bounds.
    static constexpr std::size_t cMaxRuns = 60;
#else
    static constexpr std::size_t cMaxRuns = 300;
#endif
    int mOutOfTime = 0;
    std::set<std::string> mRun;
    std::vector<std::string> mStreams;
    std::size_t mOwnStreams = 0; // the reference's streams follow ours
    std::mt19937 mRandom{20260214};
    int mRead = 0;
};

TEST_F(ClosureStreamFuzz, EveryStreamOfTheCorpusReadsBack)
{
    for (const std::string& stream : mStreams)
        readChecked(stream);
    EXPECT_EQ(mRead, static_cast<int>(mStreams.size()));
}

TEST_F(ClosureStreamFuzz, MutatedStreams)
{
    for (int i = 0; i < 20000; ++i)
    {
        readChecked(mutate(mStreams[below(mStreams.size())]));
        if (HasFatalFailure())
            return;
    }
    // Some changes leave a stream the VM can run (a changed literal or line): those read too.
    EXPECT_GT(mRead, 0);
    if (mStreams.size() == mOwnStreams)
        GTEST_SKIP() << "reference streams not found at " SQ_REFERENCE_DIR
                        "/compiled: only ours were mutated";
    RecordProperty("read", mRead);
    RecordProperty("run", static_cast<int>(mRun.size()));
    RecordProperty("outOfTime", mOutOfTime);
}

TEST_F(ClosureStreamFuzz, RandomBytesAfterAValidHeadAndAlone)
{
    // The stream tag, the head tag and the character size of a real stream, then noise.
    const std::string head = mStreams[0].substr(0, 10);
    for (int i = 0; i < 2000; ++i)
    {
        std::string noise(below(512), '\0');
        for (char& c : noise)
            c = static_cast<char>(below(256));
        readChecked(i % 2 == 0 ? head + noise : noise);
        if (HasFatalFailure())
            return;
    }
}

} // namespace
} // namespace Sq
