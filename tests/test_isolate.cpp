// Tests of the asset tool's isolated runs and of its all-or-nothing file
// output: work that crashes, loops, allocates without bound, ends early or
// sends a big result comes back as one clear line (or the result); files
// are replaced whole or not at all, and no temporary is left behind.
#include "tools/assets/assets.h"
#include "tools/assets/import/isolate.h"
#include "tests/file_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <thread>

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

using assets::IsolationOutcome;

assets::IsolationResult run(const assets::IsolatedWork &work, int seconds = 20,
                            uint64_t memory = 512ull << 20)
{
    assets::IsolationLimits limits;
    limits.seconds = seconds;
    limits.memory_bytes = memory;
    return assets::run_isolated("model.fbx", "the import library", limits, work);
}

TEST(Isolation, ResultsOfAnySizeComeBackWhole)
{
    for (size_t size : {(size_t)0, (size_t)1, (size_t)65536, (size_t)12 << 20}) {
        SCOPED_TRACE(size);
        auto result = run([size](std::vector<uint8_t> &payload, std::string &) {
            payload.resize(size);
            for (size_t i = 0; i < size; ++i)
                payload[i] = (uint8_t)(i * 131 + (i >> 16));
            return true;
        });
        ASSERT_EQ(result.outcome, IsolationOutcome::done) << result.error;
        ASSERT_EQ(result.payload.size(), size);
        for (size_t i = 0; i < size; ++i)
            ASSERT_EQ(result.payload[i], (uint8_t)(i * 131 + (i >> 16))) << i;
    }
}

TEST(Isolation, EveryFailureBecomesOneLineNamingTheFile)
{
    struct Case {
        const char *name;
        assets::IsolatedWork work;
        IsolationOutcome outcome;
        std::string says;
    } cases[] = {
        {"refusal",
         [](std::vector<uint8_t> &, std::string &error) {
             error = "model.fbx: the model has no faces";
             return false;
         },
         IsolationOutcome::refused, "model.fbx: the model has no faces"},
        {"exception",
         [](std::vector<uint8_t> &, std::string &) -> bool {
             throw std::runtime_error("bad chunk at 0x40");
         },
         IsolationOutcome::refused, "model.fbx: the import library failed: bad chunk at 0x40"},
        {"exception quoting a line break",
         [](std::vector<uint8_t> &, std::string &) -> bool {
             throw std::runtime_error("token 'a\nb' unknown\n");
         },
         IsolationOutcome::refused, "model.fbx: the import library failed: token 'a b' unknown"},
        {"fault",
         [](std::vector<uint8_t> &, std::string &) {
             // A write to a read-only page: a real fault, which the
             // sanitizers do not intercept before the hardware does.
             void *page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
             *static_cast<volatile int *>(page) = 1;
             return true;
         },
         IsolationOutcome::crashed, "model.fbx: the import library crashed (signal 11"},
        {"abort",
         [](std::vector<uint8_t> &, std::string &) {
             std::abort();
             return true;
         },
         IsolationOutcome::crashed, "model.fbx: the import library crashed (signal 6"},
        {"early exit",
         [](std::vector<uint8_t> &, std::string &) {
             std::exit(3);
             return true;
         },
         IsolationOutcome::no_result,
         "model.fbx: the import library ended without a result (exit status 3)"},
        {"exit 0 without a result",
         [](std::vector<uint8_t> &, std::string &) {
             _exit(0);
             return true;
         },
         IsolationOutcome::no_result,
         "model.fbx: the import library ended without a result (exit status 0)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto result = run(c.work);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.error.rfind(c.says, 0), 0u) << result.error;
        EXPECT_EQ(result.error.find('\n'), std::string::npos) << result.error;
        EXPECT_TRUE(result.payload.empty());
    }
}

TEST(Isolation, EndlessWorkIsStoppedAtTheDeadline)
{
    struct Case {
        const char *name;
        assets::IsolatedWork work;
    } cases[] = {
        {"busy loop",
         [](std::vector<uint8_t> &, std::string &) {
             for (;;)
                 asm volatile("");
             return true;
         }},
        {"sleep",
         [](std::vector<uint8_t> &, std::string &) {
             for (;;)
                 pause();
             return true;
         }},
        {"result then endless clean-up",
         [](std::vector<uint8_t> &payload, std::string &) {
             payload.assign(1 << 20, 7);  // fills the pipe, then stays
             for (;;)
                 pause();
             return true;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto start = std::chrono::steady_clock::now();
        auto result = run(c.work, 1);
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(result.outcome, IsolationOutcome::timed_out);
        EXPECT_EQ(result.error, "model.fbx: the import library took longer than 1 s");
        EXPECT_LT(seconds, 10.0);  // killed, not waited for
    }
}

TEST(Isolation, TheChildEndsWhenTheToolIsKilled)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t tool = fork();
    ASSERT_GE(tool, 0);
    if (tool == 0) {  // stands for the tool: its isolated work tells its pid, then waits
        run([&](std::vector<uint8_t> &, std::string &) {
            pid_t me = getpid();
            if (write(fds[1], &me, sizeof me) != sizeof me)
                _exit(1);
            for (;;)
                pause();
            return true;
        });
        _exit(0);
    }
    close(fds[1]);
    pid_t work = 0;
    ASSERT_EQ(read(fds[0], &work, sizeof work), (ssize_t)sizeof work);
    close(fds[0]);
    kill(tool, SIGKILL);
    waitpid(tool, nullptr, 0);
    // Gone, or dead and waiting to be reaped by whoever adopted it.
    auto ended = [work]() {
        std::ifstream stat("/proc/" + std::to_string(work) + "/stat");
        std::string pid, name, state;
        return !(stat >> pid >> name >> state) || state == "Z" || state == "X";
    };
    bool gone = false;
    for (int i = 0; i < 500 && !gone; ++i) {  // up to 5 s
        gone = ended();
        if (!gone)
            usleep(10000);
    }
    EXPECT_TRUE(gone) << "the isolated work outlived the tool";
    if (!gone)
        kill(work, SIGKILL);
}

// Also under the sanitizers, where no address-space limit can apply: the
// child's resident memory is watched.
TEST(Isolation, RunawayAllocationEndsAsOutOfMemory)
{
    struct Case {
        const char *name;
        assets::IsolatedWork work;
    } cases[] = {
        {"many blocks",
         [](std::vector<uint8_t> &, std::string &) {
             std::list<std::vector<uint8_t>> blocks;
             for (;;)
                 blocks.emplace_back(16u << 20, 1);
             return true;
         }},
        {"one huge block",
         [](std::vector<uint8_t> &payload, std::string &) {
             payload.resize((size_t)3 << 30);
             return true;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto result = run(c.work, 20, 256ull << 20);
        EXPECT_EQ(result.outcome, IsolationOutcome::out_of_memory);
        EXPECT_EQ(result.error, "model.fbx: the import library ran out of memory (limit 256 MiB)");
    }
}

// Long work that reports progress gets another span of its limit after
// each step (a model with dozens of large textures); the same work without
// progress is stopped.
TEST(Isolation, ProgressGivesLongWorkMoreTime)
{
    auto steps = [](bool report) {
        return [report](std::vector<uint8_t> &payload, std::string &) {
            for (int i = 0; i < 5; ++i) {
                usleep(400000);
                if (report)
                    assets::isolation_progress();
            }
            payload = {1};
            return true;
        };
    };
    auto reported = run(steps(true), 1);
    EXPECT_EQ(reported.outcome, IsolationOutcome::done) << reported.error;
    auto silent = run(steps(false), 1);
    EXPECT_EQ(silent.outcome, IsolationOutcome::timed_out);
    // Outside a child it does nothing.
    assets::isolation_progress();
}

TEST(Isolation, ChildRunsUnderItsLimitsAndTheParentKeepsItsOwn)
{
    struct rlimit before_as, before_core;
    getrlimit(RLIMIT_AS, &before_as);
    getrlimit(RLIMIT_CORE, &before_core);
    auto result = run(
        [](std::vector<uint8_t> &payload, std::string &) {
            struct rlimit as, core, cpu;
            getrlimit(RLIMIT_AS, &as);
            getrlimit(RLIMIT_CORE, &core);
            getrlimit(RLIMIT_CPU, &cpu);
            std::string text = std::to_string(as.rlim_cur) + " " + std::to_string(core.rlim_cur) +
                               " " + std::to_string(cpu.rlim_cur);
            payload.assign(text.begin(), text.end());
            return true;
        },
        7, 300ull << 20);
    ASSERT_EQ(result.outcome, IsolationOutcome::done) << result.error;
    std::string as = assets::memory_limit_applies() ? std::to_string(300ull << 20)
                                                    : std::to_string(before_as.rlim_cur);
    // Processor time is the deadline's backstop, a second past it.
    EXPECT_EQ(std::string(result.payload.begin(), result.payload.end()), as + " 0 8");
    struct rlimit after_as, after_core;
    getrlimit(RLIMIT_AS, &after_as);
    getrlimit(RLIMIT_CORE, &after_core);
    EXPECT_EQ(after_as.rlim_cur, before_as.rlim_cur);
    EXPECT_EQ(after_core.rlim_cur, before_core.rlim_cur);
}

TEST(Isolation, PartsRoundTripAndCutPayloadsAreRefused)
{
    std::vector<std::vector<uint8_t>> parts{{1, 2, 3}, {}, std::vector<uint8_t>(70000, 9)}, back;
    std::vector<uint8_t> packed = assets::pack_parts(parts);
    ASSERT_TRUE(assets::unpack_parts(packed, back));
    EXPECT_EQ(back, parts);
    for (size_t cut : {(size_t)1, (size_t)7, (size_t)12, packed.size() - 1}) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(assets::unpack_parts(
            std::vector<uint8_t>(packed.begin(), packed.end() - (std::ptrdiff_t)cut), back));
    }
}

// ---- all-or-nothing output ----------------------------------------------

fs::path scratch()
{
    return tool_tests::scratch_folder("shellwave-isolate-test");
}

std::vector<std::string> names_in(const fs::path &dir)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(AtomicOutput, AFailureLeavesTheFolderAsItWas)
{
    fs::path dir = scratch() / "keep";
    fs::create_directories(dir);
    std::vector<uint8_t> old_a(1000, 'a'), old_b(2000, 'b'), fresh(300000, 'n');
    std::string error;
    ASSERT_TRUE(assets::write_bytes((dir / "a.raw").string(), old_a, error)) << error;
    ASSERT_TRUE(assets::write_bytes((dir / "b.3d").string(), old_b, error)) << error;
    fs::create_directories(dir / "folder.raw");

    // The second of three files fails after writing part of itself.
    assets::FileToWrite failing{(dir / "b.3d").string(),
                                [](const std::string &temporary, std::string &why) {
                                    std::ofstream(temporary) << "half";
                                    why = "b.3d: the encoder failed";
                                    return false;
                                }};
    EXPECT_FALSE(
        assets::write_files({assets::file_of_bytes((dir / "a.raw").string(), fresh), failing,
                             assets::file_of_bytes((dir / "c.raw").string(), fresh)},
                            error));
    EXPECT_EQ(error, "b.3d: the encoder failed");
    // A folder where the last file goes: refused before anything is renamed.
    EXPECT_FALSE(assets::write_files({assets::file_of_bytes((dir / "a.raw").string(), fresh),
                                      assets::file_of_bytes((dir / "folder.raw").string(), fresh)},
                                     error));
    EXPECT_NE(error.find("folder.raw"), std::string::npos) << error;
    // A folder that does not exist.
    EXPECT_FALSE(assets::write_bytes((dir / "absent" / "x.raw").string(), fresh, error));
    EXPECT_NE(error.find("absent/x.raw: cannot open for writing"), std::string::npos) << error;

    EXPECT_EQ(read_file(dir / "a.raw"), old_a);
    EXPECT_EQ(read_file(dir / "b.3d"), old_b);
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"a.raw", "b.3d", "folder.raw"}));
}

TEST(AtomicOutput, SuccessReplacesEveryFileWholeAndLeavesNoTemporary)
{
    fs::path dir = scratch() / "replace";
    fs::create_directories(dir);
    std::vector<uint8_t> old(5000, 'o'), fresh_a(262144, 'A'), fresh_b(7, 'B');
    std::string error;
    ASSERT_TRUE(assets::write_bytes((dir / "a.raw").string(), old, error)) << error;
    ASSERT_TRUE(assets::write_files({assets::file_of_bytes((dir / "a.raw").string(), fresh_a),
                                     assets::file_of_bytes((dir / "b.3d").string(), fresh_b)},
                                    error))
        << error;
    EXPECT_EQ(read_file(dir / "a.raw"), fresh_a);
    EXPECT_EQ(read_file(dir / "b.3d"), fresh_b);
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"a.raw", "b.3d"}));
    // A reader holding the old file still reads the old bytes: it was
    // replaced, not rewritten in place.
    std::ifstream reader(dir / "a.raw", std::ios::binary);
    ASSERT_TRUE(assets::write_bytes((dir / "a.raw").string(), old, error)) << error;
    std::vector<uint8_t> seen((std::istreambuf_iterator<char>(reader)),
                              std::istreambuf_iterator<char>());
    EXPECT_EQ(seen, fresh_a);
    EXPECT_EQ(read_file(dir / "a.raw"), old);
}

// A signal while the files are being made (Ctrl-C, a kill) removes the
// temporaries; the folder keeps its old files.
TEST(AtomicOutput, ASignalWhileWritingLeavesNoTemporary)
{
    fs::path dir = scratch() / "signalled";
    fs::create_directories(dir);
    std::vector<uint8_t> old(100, 'o'), fresh(5000, 'n');
    std::string error;
    ASSERT_TRUE(assets::write_bytes((dir / "a.raw").string(), old, error)) << error;
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        pid_t child = fork();
        if (child == 0) {
            assets::FileToWrite interrupted{(dir / "b.3d").string(),
                                            [sig](const std::string &temporary, std::string &) {
                                                std::ofstream(temporary) << "half";
                                                raise(sig);
                                                return true;
                                            }};
            std::string why;
            assets::write_files(
                {assets::file_of_bytes((dir / "a.raw").string(), fresh), interrupted}, why);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "the signal did not end it";
        EXPECT_EQ(names_in(dir), (std::vector<std::string>{"a.raw"}));
        EXPECT_EQ(read_file(dir / "a.raw"), old);
    }
}

// A symbolic link is followed (the link stays, the file it names gets the
// bytes, also when it does not exist yet); a device is written into and
// stays a device; a FIFO nobody reads is refused, not waited on.
TEST(AtomicOutput, LinksAndDevicesAreWrittenThroughNotReplaced)
{
    fs::path dir = scratch() / "through";
    fs::create_directories(dir / "real");
    std::vector<uint8_t> fresh(3000, 'f');
    std::string error;
    fs::create_symlink("real/named.raw", dir / "dangling.raw");
    ASSERT_TRUE(assets::write_bytes((dir / "real" / "old.raw").string(), {1, 2}, error)) << error;
    fs::create_symlink("real/old.raw", dir / "link.raw");
    for (const char *link : {"dangling.raw", "link.raw"}) {
        SCOPED_TRACE(link);
        ASSERT_TRUE(assets::write_bytes((dir / link).string(), fresh, error)) << error;
        EXPECT_TRUE(fs::is_symlink(dir / link)) << "the link was replaced";
        EXPECT_EQ(read_file(dir / link), fresh);
    }
    EXPECT_EQ(names_in(dir / "real"), (std::vector<std::string>{"named.raw", "old.raw"}));

    if (mknod((dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        ASSERT_TRUE(assets::write_bytes((dir / "null").string(), fresh, error)) << error;
        EXPECT_EQ(fs::status(dir / "null").type(), fs::file_type::character);
    }
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0666), 0);
    EXPECT_FALSE(assets::write_bytes((dir / "fifo").string(), fresh, error));
    EXPECT_NE(error.find("fifo: cannot open for writing"), std::string::npos) << error;
    EXPECT_EQ(fs::status(dir / "fifo").type(), fs::file_type::fifo);
    EXPECT_EQ(names_in(dir),
              (std::vector<std::string>{"dangling.raw", "fifo", "link.raw", "null", "real"}));
}

}  // namespace
