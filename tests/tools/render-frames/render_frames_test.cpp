// The frame exporter: its command line, run as the real program, and its three output formats,
// read back with their libraries and compared with frames rendered here in the test process.
#include <fcntl.h>
#include <gif_lib.h>
#include <png.h>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tools/render-frames/image_writers.h"
#include "tools/render-frames/options.h"
#include "render/frame.h"
#include "tests/render/render_fixture.h"

// Runs the exporter as a child process in a fresh folder for each fixture test, then judges it by
// its exit status, its captured output and the names left in that folder. Pictures it writes are
// decoded into top-first grey bytes and compared with ones rendered in this process from the same
// points, frame and ticks. Tests that only need the end result go through Run; those that must act
// while the program works use Start and reap the child themselves, often after AwaitHiddenFile
// shows that output has begun. The last two tests call the delay and parsing functions directly,
// with no child. The environ declared here is handed to each child unchanged.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Picture = std::vector<std::uint8_t>;  // FramePixels grey bytes, top row first

// The picture of frame `frame` after seeding, `points` points, at tick count `ticks`, built here
// with the renderer directly: rows turned top-first, brightness taken from the low byte.
Picture ReferencePicture(std::uint32_t points, std::uint32_t frame, std::uint32_t ticks,
                         std::uint32_t count = 1, std::uint32_t tickStep = 0) {
    // The world points the renderer's globals at its own buffers and resets the scene, so it has
    // to exist before SeekSchedule and must outlive every Pixel call below.
    RenderWorld world(points);
    SeekSchedule(frame);
    // Build clears the buffer first, so only the last of the `count` frames remains; the earlier
    // ones are still built because each advances the renderer's state. The tick sum is unsigned
    // and wraps at 2^32, as the exporter's is expected to.
    for (std::uint32_t k = 0; k < count; ++k) world.Build(ticks + k * tickStep);
    Picture picture(FramePixels);
    for (int row = 0; row < FrameSize; ++row) {
        for (int col = 0; col < FrameSize; ++col) {
            // The buffer's row 0 is the bottom of the picture: with 480 rows, picture row 0 is
            // taken from buffer row 479. The cast keeps the low byte, which is blue in the
            // buffer's memory order.
            picture[row * FrameSize + col] =
                static_cast<std::uint8_t>(world.Pixel(col, FrameSize - 1 - row) & 0xFFu);
        }
    }
    return picture;
}

// Swaps whole rows, 0 with 479 and so on, leaving the order within a row alone. It lets a test
// prove that its expected picture is not symmetric, since a symmetric one could not reveal a wrong
// row order.
Picture UpsideDown(const Picture& picture) {
    Picture flipped(picture.size());
    for (int row = 0; row < FrameSize; ++row) {
        std::copy_n(picture.begin() + row * FrameSize, FrameSize,
                    flipped.begin() + (FrameSize - 1 - row) * FrameSize);
    }
    return flipped;
}

std::string ReadAll(const fs::path& path) {
    // A file that cannot be opened gives an empty string rather than an error, so callers notice a
    // missing file through their own checks on the content.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct RunResult {
    int status = -1;  // the exit status, -1 if the process was ended by a signal
    std::string out, err;
};

// The command before the program's own when it runs under another one, such as prlimit.
using Wrapper = std::vector<std::string>;

// Gives each test its own folder tree. The program runs in "work" while its captured output goes
// to "capture" beside it, so WorkFiles lists only what the program or the test put there and can
// be compared exactly.
class RenderFramesRun : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time apart, and the test name
        // does so for tests within one process.
        base_ = fs::temp_directory_path() /
                ("render-frames-test-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a killed earlier run with the same process id may have left; a stale file
        // would break the exact comparisons of WorkFiles.
        fs::remove_all(base_);
        fs::create_directories(base_ / "work");
        fs::create_directories(base_ / "capture");
    }
    void TearDown() override { fs::remove_all(base_); }

    fs::path Work() const { return base_ / "work"; }
    std::string Out(const std::string& name) const { return (Work() / name).string(); }
    std::string CapturePath(const char* stream) const {
        return (base_ / "capture" / stream).string();
    }

    // Lists the top level of the work folder only, hidden names included. Links appear under their
    // own names whether or not their targets exist, and the contents of subfolders need a check of
    // their own.
    std::set<std::string> WorkFiles() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(Work())) names.insert(entry.path().filename());
        return names;
    }

    // Starts the built program in the work directory, under `wrapper` when one is given. Its
    // standard output goes to `stdoutTo` if given, else to a capture file; standard error always
    // to one. Every signal starts at its default action and unblocked, whatever the test
    // runner's own settings, so that only what a test sets up differs. Returns 0 if it could
    // not be started.
    pid_t Start(const std::vector<std::string>& args, const Wrapper& wrapper = {},
                const std::string& stdoutTo = {}) const {
        const std::string outPath = stdoutTo.empty() ? CapturePath("stdout") : stdoutTo;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The path is a temporary string that dies with this statement; that is fine because the
        // call copies it.
        posix_spawn_file_actions_addopen(&actions, 2, CapturePath("stderr").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // File actions run in the order they were added, so both output files are opened before
        // the folder changes. A relative `stdoutTo` would therefore be resolved in the test
        // runner's folder; the callers pass absolute paths.
        posix_spawn_file_actions_addchdir_np(&actions, Work().c_str());
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t all, none;
        sigfillset(&all);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setsigmask(&attributes, &none);
        // Without these flags the two signal sets above are ignored and the child would inherit
        // the runner's settings.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

        // The array borrows the characters of `wrapper` and `args`, which stay alive and unchanged
        // through the spawn. The casts are there only because the interface wants non-const
        // pointers.
        std::vector<char*> argv;
        for (const std::string& word : wrapper) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(const_cast<char*>(RENDER_FRAMES_PATH));
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);

        pid_t pid = 0;
        // The search through PATH is what finds wrappers such as prlimit and nohup. Those replace
        // themselves with the program they are given, so the returned pid is the exporter's own,
        // and signals, /proc lookups and temporary file names can rely on it.
        const int spawned =
            posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        // The spawn call returns its error number directly instead of setting errno. No child can
        // have pid 0, so 0 serves as the mark of failure.
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << argv[0];
            return 0;
        }
        return pid;
    }

    // Runs the program to its end, as Start starts it, and collects what it wrote (standard
    // output only when it went to the capture file).
    RunResult Run(const std::vector<std::string>& args, const Wrapper& wrapper = {},
                  const std::string& stdoutTo = {}) const {
        RunResult result;
        const pid_t pid = Start(args, wrapper, stdoutTo);
        // The default status of -1 is kept here, which matches no exit status a test expects, so a
        // failed start also fails the caller's own checks.
        if (pid == 0) return result;
        int status = 0;
        waitpid(pid, &status, 0);
        // A run ended by a signal, for instance on passing a CPU limit, becomes -1 and so cannot
        // pass for an ordinary failure with status 2.
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // When output went elsewhere the capture file is not written by this run and could hold
        // the text of an earlier one in the same test, so it is not read.
        if (stdoutTo.empty()) result.out = ReadAll(CapturePath("stdout"));
        result.err = ReadAll(CapturePath("stderr"));
        return result;
    }

    // Waits while `pid` runs until a hidden file shows in the work directory, and says whether
    // one did. A process that ends first is reaped; one that shows nothing for a minute is
    // killed and reaped.
    bool AwaitHiddenFile(pid_t pid) const {
        // 60000 rounds of at least 1 ms each make up the minute. The folder is looked at before
        // the process, so true says nothing about whether the process is still alive, and the
        // caller then has to reap it.
        for (int tries = 0; tries < 60000; ++tries) {
            for (const std::string& name : WorkFiles()) {
                if (name[0] == '.') return true;
            }
            // With WNOHANG the call returns 0 while the child runs and its pid once it has ended.
            // That also reaps it, so after a false result the caller must not signal or wait for
            // this pid again.
            if (waitpid(pid, nullptr, WNOHANG) == pid) return false;
            usleep(1000);
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return false;
    }

    // Runs a command line that must succeed, leaving only `name` in the work directory.
    void RunOk(std::vector<std::string> args, const std::string& name) const {
        // The arguments are taken by value because the output option is appended to them here.
        args.push_back("--out");
        args.push_back(name);
        const RunResult result = Run(args);
        // A failed ASSERT leaves only this helper; the calling test goes on and will normally fail
        // again when it reads the picture.
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        // The exact set shows both that the target exists and that no temporary file stayed
        // behind. It also means that nothing else may be in the work folder when this is called.
        EXPECT_EQ(WorkFiles(), std::set<std::string>{name});
    }

    fs::path base_;
};

// Accepts only the one header the exporter should write, 15 bytes, followed by 480 x 480 = 230400
// grey bytes, 230415 in all.
Picture ReadPgm(const fs::path& path) {
    const std::string data = ReadAll(path);
    const std::string header = "P5\n480 480\n255\n";
    EXPECT_EQ(data.substr(0, header.size()), header);
    EXPECT_EQ(data.size(), header.size() + FramePixels);
    // An empty picture equals no rendered one, so the caller's comparison fails too. Returning
    // here also keeps the iterator below inside the data when the file is shorter than the header.
    if (data.size() != header.size() + FramePixels) return {};
    return Picture(data.begin() + static_cast<std::ptrdiff_t>(header.size()), data.end());
}

// ---------------------------------------------------------------------------------------------

// A run long enough to be stopped in the middle: a hundred thousand frames of a million points.
std::vector<std::string> LongRun(const std::string& out) {
    return {"--points", "1000000", "--count", std::to_string(frame_export::MaxCount), "--out", out};
}

// One command line that must be refused. An empty wrapper runs the program directly, which is what
// most of the cases do.
struct BadLine {
    std::vector<std::string> args;
    const char* mentions;  // what the message must name
    Wrapper wrapper = {};
};

// Holds every refused command line to the same contract: status 2, nothing on standard output,
// exactly one line on standard error that names the problem, and the same names in the work folder
// as before.
TEST_F(RenderFramesRun, BadCommandLinesFailWithOneLineAndLeaveNoFile) {
    // A file-size limit far below any output, and a CPU limit far below a long run: a failure
    // that is found only after rendering runs into the limit first and ends by its signal.
    const Wrapper smallFiles = {"prlimit", "--fsize=1000", "--"};
    const Wrapper littleTime = {"prlimit", "--cpu=10", "--"};
    const std::string tooLong = std::string(252, 'n') + ".pgm";  // 256 bytes
    // Number cases sit just past the limits: 0 and 1000001 for a range of 1 to 1000000, 4294967296
    // for 32 bits, MaxCount + 1 for the count. Names such as taken.pgm, loop.pgm and full.png only
    // give the expected messages because of the folders and links created below the table.
    const BadLine cases[] = {
        {{"--bogus", "--out", "a.pgm"}, "--bogus"},
        {{"extra", "--out", "a.pgm"}, "extra"},
        {{"--out"}, "--out needs a value"},
        {{"--points", "--out", "a.pgm"}, "--points needs a value"},
        {{"--out", "a.pgm", "--points"}, "--points needs a value"},
        {{"--points", "", "--out", "a.pgm"}, "--points: empty value"},
        {{"--out", ""}, "--out: empty value"},
        {{"--points", "12x", "--out", "a.pgm"}, "'12x'"},
        {{"--points", "five", "--out", "a.pgm"}, "'five'"},
        {{"--points", " 5", "--out", "a.pgm"}, "' 5'"},
        {{"--points", "+5", "--out", "a.pgm"}, "sign"},
        {{"--points", "-5", "--out", "a.pgm"}, "sign"},
        {{"--points", "0", "--out", "a.pgm"}, "out of range 1..1000000"},
        {{"--points", "1000001", "--out", "a.pgm"}, "out of range 1..1000000"},
        {{"--frame", "4294967296", "--out", "a.pgm"}, "--frame"},
        {{"--frame", "0x10", "--out", "a.pgm"}, "--frame"},
        {{"--ticks", "0x100000000", "--out", "a.pgm"}, "out of range"},
        {{"--ticks", "99999999999999999999999", "--out", "a.pgm"}, "out of range"},
        {{"--ticks", "0x", "--out", "a.pgm"}, "'0x'"},
        {{"--ticks", "0xFG", "--out", "a.pgm"}, "'0xFG'"},
        {{"--count", "0", "--out", "a.pgm"}, "--count"},
        {{"--count", std::to_string(frame_export::MaxCount + 1), "--out", "a.pgm"}, "--count"},
        {{"--tick-step", "4294967296", "--out", "a.pgm"}, "--tick-step"},
        {{"--gif-every", "0", "--out", "a.gif"}, "--gif-every"},
        {{"--gif-every", "2", "--out", "a.png"}, "--gif-every applies to .gif"},
        {{"--preview", "--preview", "--out", "a.pgm"}, "--preview given more than once"},
        {{"--points", "5", "--points", "6", "--out", "a.pgm"}, "--points given more than once"},
        {{"--points", "5"}, "missing --out"},
        {{"--out", "a.bmp"}, "'a.bmp'"},
        {{"--out", "pgm"}, "'pgm'"},
        {{"--out", "dir.png/a"}, "'dir.png/a'"},
        {{"--out", "no-such-dir/a.pgm"}, "No such file or directory"},
        {{"--points", "1\n2", "--out", "a.pgm"}, "'1\\x0A2'"},  // the message stays one line
        // The finished file could not take the target's place: found before rendering.
        {{"--out", "taken.pgm"}, "cannot write"},
        {{"--count", "3", "--gif-every", "2", "--out", "taken.gif"}, "cannot write"},
        {LongRun("taken.pgm"), "'taken.pgm': Is a directory", littleTime},
        {LongRun("taken.gif"), "'taken.gif': Is a directory", littleTime},
        {LongRun("link-to-dir.png"), "'link-to-dir.png': Is a directory", littleTime},
        {LongRun(tooLong), "File name too long", littleTime},
        {{"--out", "loop.pgm"}, "'loop.pgm': Too many levels of symbolic links"},
        // Writes that fail: the system's reason, whichever format.
        {{"--out", "a.pgm"}, "cannot write 'a.pgm': File too large", smallFiles},
        {{"--out", "a.png"}, "cannot write 'a.png': File too large", smallFiles},
        {{"--count", "3", "--out", "a.gif"}, "cannot write 'a.gif': File too large", smallFiles},
        {{"--out", "full.pgm"}, "cannot write 'full.pgm': No space left on device"},
        {{"--out", "full.png"}, "cannot write 'full.png': No space left on device"},
        {{"--out", "full.gif"}, "cannot write 'full.gif': No space left on device"},
    };
    fs::create_directory(Work() / "taken.pgm");
    fs::create_directory(Work() / "taken.gif");
    fs::create_directory_symlink("taken.pgm", Work() / "link-to-dir.png");
    // A link to itself can never be resolved, which is where the message about too many levels
    // comes from.
    fs::create_symlink("loop.pgm", Work() / "loop.pgm");
    const char* const toFull[] = {"full.pgm", "full.png", "full.gif"};
    // Every write to /dev/full fails for lack of space, so these cases reach the writing stage
    // without filling a disk.
    for (const char* name : toFull) fs::create_symlink("/dev/full", Work() / name);
    // Taken after the setup and once for all cases: since no case may change the folder, each one
    // starts from the same contents.
    const std::set<std::string> before = WorkFiles();
    for (const BadLine& bad : cases) {
        // Builds a trace such as " [--points] [0] [--out] [a.pgm]"; the brackets make empty values
        // and leading spaces visible.
        std::string shown;
        for (const std::string& word : bad.wrapper) shown += " " + word;
        for (const std::string& arg : bad.args) shown += " [" + arg + "]";
        SCOPED_TRACE(shown);
        const RunResult result = Run(bad.args, bad.wrapper);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
        EXPECT_EQ(result.err.back(), '\n');
        EXPECT_NE(result.err.find(bad.mentions), std::string::npos) << result.err;
        EXPECT_EQ(WorkFiles(), before);
    }
    // Names alone would not show a link replaced by a regular file of the same name, so the type
    // is checked as well.
    for (const char* name : toFull) EXPECT_TRUE(fs::is_symlink(Work() / name)) << name;
}

TEST_F(RenderFramesRun, HelpThatCannotBeWrittenFailsWithOneLine) {
    struct Case {
        Wrapper wrapper;
        std::string stdoutTo;
        const char* mentions;
    };
    // The limited case works only while the help is longer than 1000 bytes. Passing a file-size
    // limit raises SIGXFSZ, which ends a process by default, so the expected message requires the
    // program to outlive that signal and report the failed write.
    const Case cases[] = {
        {{}, "/dev/full", "No space left on device"},
        {{"prlimit", "--fsize=1000", "--"}, "", "File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mentions);
        // An empty stdoutTo sends the help to the capture file, a regular file to which the size
        // limit applies.
        const RunResult result = Run({"--help"}, c.wrapper, c.stdoutTo);
        EXPECT_EQ(result.status, 2);
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(result.err.rfind("render-frames: ", 0), 0u) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_NE(result.err.find(c.mentions), std::string::npos) << result.err;
        EXPECT_TRUE(WorkFiles().empty());
    }
}

TEST_F(RenderFramesRun, HelpGoesToStdoutAndNamesEveryOption) {
    // Asking for help wins although --out is missing, and another option may come before it.
    const RunResult result = Run({"--points", "7", "--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out.rfind("Usage: render-frames", 0), 0u);
    for (const char* option : {"--points", "--frame", "--ticks", "--count", "--tick-step",
                               "--gif-every", "--preview", "--out", "--help"}) {
        EXPECT_NE(result.out.find(option), std::string::npos) << option;
    }
    EXPECT_TRUE(WorkFiles().empty());
}

TEST_F(RenderFramesRun, PgmHoldsTheLastFrameTopRowFirst) {
    // Six frames across a shape switch (frame 1024), the tick count wrapping past 2^32 on the way.
    RunOk({"--points", "3000", "--frame", "1020", "--count", "6", "--ticks", "4294967200",
           "--tick-step", "40"},
          "last.pgm");
    // The six tick counts are 4294967200, 4294967240, 4294967280 and then, after the wrap, 24, 64
    // and 104. The file must hold the last frame, 1025 at tick 104, and not the first.
    const Picture expected = ReferencePicture(3000, 1020, 4294967200u, 6, 40);
    ASSERT_NE(expected, UpsideDown(expected));  // so that a missing flip would show
    EXPECT_EQ(ReadPgm(Work() / "last.pgm"), expected);
}

TEST_F(RenderFramesRun, ReplacesAnExistingTarget) {
    // The unnamed stream is closed at the end of the statement, so the old content is on disk
    // before the program starts.
    std::ofstream(Work() / "old.pgm") << "stale";
    RunOk({"--frame", "2000", "--ticks", "999"}, "old.pgm");
    // The 5000 points are the exporter's default, as no --points was given; a change of that
    // default has to be made here and in the other tests that leave the option out.
    EXPECT_EQ(ReadPgm(Work() / "old.pgm"), ReferencePicture(5000, 2000, 999));
}

TEST_F(RenderFramesRun, ReplacementKeepsTheOldFilesPermissionsAndANewFileFollowsTheUmask) {
    struct Case {
        const char* name;
        int oldMode;  // -1: no file there before
        int mode;
    };
    const Case cases[] = {
        {"private.pgm", 0600, 0600},
        {"shared.pgm", 0666, 0666},
        {"read-only.pgm", 0444, 0444},
        {"new.pgm", -1, 0640},
    };
    // The child inherits this mask, so a new file asked for as 0666 ends up as 0640. The old file
    // with 0666 must keep all its bits, which shows that the mask is not applied to a replacement.
    const mode_t callersMask = umask(027);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.oldMode >= 0) {
            std::ofstream(Work() / c.name) << "stale";
            // The mode is set explicitly because the stream above creates the file under the mask
            // as well, which would turn 0666 into 0640.
            chmod(Out(c.name).c_str(), static_cast<mode_t>(c.oldMode));
        }
        const RunResult result = Run({"--out", c.name});
        EXPECT_EQ(result.status, 0) << result.err;
        struct stat info {};
        EXPECT_EQ(stat(Out(c.name).c_str(), &info), 0);
        // The mask 07777 drops the file type bits and keeps the permissions along with the setuid,
        // setgid and sticky bits.
        EXPECT_EQ(info.st_mode & 07777, static_cast<mode_t>(c.mode));
        EXPECT_EQ(ReadPgm(Work() / c.name), ReferencePicture(5000, 0, 0));
    }
    // The mask belongs to the whole process and would otherwise carry over into later tests.
    umask(callersMask);
    // One file for each case and nothing more means that no run left a temporary file.
    EXPECT_EQ(WorkFiles().size(), std::size(cases));
}

TEST_F(RenderFramesRun, LinksAreWrittenThroughAndStayLinks) {
    fs::create_directory(Work() / "sub");
    std::ofstream(Work() / "frame.pgm") << "stale";
    std::ofstream(Work() / "chained.pgm") << "stale";
    fs::create_symlink("frame.pgm", Work() / "direct.pgm");
    // The second link of the chain is read from its own directory, not the working one.
    fs::create_symlink("sub/hop.pgm", Work() / "chain.pgm");
    // Read from sub, this leads back to chained.pgm in the work folder; read from the work folder,
    // it would point outside it.
    fs::create_symlink("../chained.pgm", Work() / "sub" / "hop.pgm");
    // The target does not exist yet: the run must create it under that name and leave the link in
    // place.
    fs::create_symlink("created.pgm", Work() / "dangling.pgm");
    fs::create_symlink(Work() / "absolute-target.pgm", Work() / "absolute.pgm");
    fs::create_symlink("/dev/null", Work() / "null.pgm");
    struct Case {
        const char* link;
        const char* file;  // where the frame lands; nullptr for a device
    };
    const Case cases[] = {
        {"direct.pgm", "frame.pgm"},
        {"chain.pgm", "chained.pgm"},
        {"dangling.pgm", "created.pgm"},
        {"absolute.pgm", "absolute-target.pgm"},
        {"null.pgm", nullptr},
    };
    // One picture serves all cases because the runs differ only in their output path.
    const Picture expected = ReferencePicture(5000, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        const RunResult result = Run({"--out", c.link});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        // This looks at the link itself without following it, so a run that put a regular file in
        // the link's place fails here.
        EXPECT_TRUE(fs::is_symlink(Work() / c.link));
        if (c.file != nullptr) {
            EXPECT_EQ(ReadPgm(Work() / c.file), expected);
        }
    }
    // A run with enough rights could replace the device by a regular file; this confirms that the
    // frame was written into it instead.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(WorkFiles(),
              (std::set<std::string>{"sub", "frame.pgm", "chained.pgm", "direct.pgm", "chain.pgm",
                                     "dangling.pgm", "created.pgm", "absolute.pgm",
                                     "absolute-target.pgm", "null.pgm"}));
    // Only hop.pgm may be in sub. WorkFiles does not look into subfolders, so a stray temporary
    // file there needs this separate count.
    EXPECT_EQ(std::distance(fs::directory_iterator(Work() / "sub"), fs::directory_iterator()), 1);
}

TEST_F(RenderFramesRun, LinksOfOtherUsersInASharedDirectoryAreFollowedOnlyAsTheKernelWould) {
    // Run by root, a link made by another user in a sticky world-writable directory such as /tmp
    // must not lead the write to a file or a folder of root's choosing, wherever in the path it
    // stands; anywhere else, or when the link is the caller's or the directory owner's, it is
    // written through as usual.
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to give links to another user";
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    // The id is copied at once because getpwnam returns storage that later lookups may overwrite.
    const uid_t other = nobody->pw_uid;
    const uid_t me = geteuid();
    // Where the link stands: as the file written, or as a folder of the path, the link
    // "DIR/folder" to a private folder of the caller's and the path "DIR/folder/picture.pgm".
    enum class Link { File, Folder };
    struct Case {
        const char* dir;
        mode_t dirMode;
        uid_t dirOwner, linkOwner;
        Link link;
        bool viaHop;         // reached through the caller's own link in the same directory first
        const char* device;  // what the link names instead of a file here, if anything
        bool fileExists;
        bool followed;
    };
    // A link is refused only when its folder is both sticky and writable by everyone and its owner
    // is neither the caller nor the folder's owner. Starting from "shared", other rows change one
    // of these: 0777 loses the sticky bit, 01775 the write permission for everyone, and
    // "shared-owners" gives folder and link the same owner. The remaining rows repeat the refusal
    // for new files, devices, folders and links reached through another link.
    const Case cases[] = {
        {"shared", 01777, me, other, Link::File, false, nullptr, true, false},
        {"shared-hop", 01777, me, other, Link::File, true, nullptr, true, false},
        {"shared-dangling", 01777, me, other, Link::File, false, nullptr, false, false},
        {"shared-device", 01777, me, other, Link::File, false, "/dev/null", false, false},
        {"shared-mine", 01777, me, me, Link::File, false, nullptr, true, true},
        {"shared-owners", 01777, other, other, Link::File, false, nullptr, true, true},
        {"not-sticky", 0777, me, other, Link::File, false, nullptr, true, true},
        {"sticky-not-world", 01775, me, other, Link::File, false, nullptr, true, true},
        {"shared-folder", 01777, me, other, Link::Folder, false, nullptr, true, false},
        {"shared-folder-new-file", 01777, me, other, Link::Folder, false, nullptr, false, false},
        {"shared-folder-hop", 01777, me, other, Link::Folder, true, nullptr, true, false},
        {"shared-folder-mine", 01777, me, me, Link::Folder, false, nullptr, true, true},
        {"not-sticky-folder", 0777, me, other, Link::Folder, false, nullptr, false, true},
    };
    const Picture expected = ReferencePicture(5000, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        const fs::path dir = Work() / c.dir;
        fs::create_directory(dir);
        // The mode passed at creation would be cut by the process's mask, so the exact bits are
        // set afterwards. In the next call a group of -1 leaves the group unchanged.
        ASSERT_EQ(chmod(dir.c_str(), c.dirMode), 0);
        ASSERT_EQ(chown(dir.c_str(), c.dirOwner, static_cast<gid_t>(-1)), 0);
        // A root-only file, or a root-only folder, that a refused run must leave as it is.
        const bool folder = c.link == Link::Folder;
        const fs::path privateDir = Work() / (std::string(c.dir) + "-private");
        if (folder) {
            fs::create_directory(privateDir);
            ASSERT_EQ(chmod(privateDir.c_str(), 0700), 0);
        }
        // For a device case this path is only a name that must never come into being; the link
        // points at the device instead.
        const fs::path file =
            folder ? privateDir / "picture.pgm" : Work() / (std::string(c.dir) + "-target.pgm");
        if (c.fileExists) {
            std::ofstream(file) << "secret";
            ASSERT_EQ(chmod(file.c_str(), 0600), 0);
        }
        const fs::path pointsTo = c.device != nullptr ? fs::path(c.device)
                                  : folder            ? privateDir
                                                      : file;
        const std::string name = folder ? "folder" : "picture.pgm";
        // With viaHop the other user's link is called "hop" and the expected name is a second link
        // to it, made by the caller. A check of the first link alone would pass it, so every link
        // on the way has to be judged.
        const fs::path link = dir / (c.viaHop ? "hop" : name);
        fs::create_symlink(pointsTo, link);
        // lchown changes the owner of the link itself; chown would follow it and give away the
        // target.
        ASSERT_EQ(lchown(link.c_str(), c.linkOwner, static_cast<gid_t>(-1)), 0);
        if (c.viaHop) fs::create_symlink("hop", dir / name);
        // Taken once folder, target and links all exist, so any later difference comes from the
        // run.
        const std::set<std::string> before = WorkFiles();
        const std::string given =
            std::string(c.dir) + (folder ? "/folder/picture.pgm" : "/picture.pgm");

        const RunResult result = Run({"--out", given});
        EXPECT_TRUE(fs::is_symlink(dir / name));
        if (c.followed) {
            EXPECT_EQ(result.status, 0) << result.err;
            EXPECT_EQ(result.err, "");
            EXPECT_EQ(ReadPgm(file), expected);
        } else {
            EXPECT_EQ(result.status, 2);
            EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
            EXPECT_NE(result.err.find("cannot write '" + given + "': not following"),
                      std::string::npos)
                << result.err;
            if (c.fileExists) {
                // Compared as a condition so that a failure prints the short message and not the
                // whole content of an overwritten file.
                EXPECT_TRUE(ReadAll(file) == "secret") << "the target was changed";
                struct stat info {};
                EXPECT_EQ(stat(file.c_str(), &info), 0);
                EXPECT_EQ(info.st_mode & 07777, 0600u);
            }
            // A target file outside a private folder lies directly in the work folder, so a file
            // wrongly created through a dangling link shows up here.
            EXPECT_EQ(WorkFiles(), before);
        }
        // The folder may hold just its link, or two when there is a hop; a third entry would be a
        // leftover temporary file.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()),
                  c.viaHop ? 2 : 1);
        // WorkFiles cannot see into the private folder. It must hold one file if there was one
        // before or the link was followed, and none after a refusal with no file there.
        if (folder) {
            EXPECT_EQ(std::distance(fs::directory_iterator(privateDir), fs::directory_iterator()),
                      c.fileExists || c.followed ? 1 : 0);
        }
    }
}

TEST_F(RenderFramesRun, AReaderThatClosesAFifoEarlyEndsTheRunWithAMessage) {
    struct Case {
        std::vector<std::string> args;
        const char* name;
    };
    // Each writes well beyond what the pipe holds, so the reader is gone before the end.
    const Case cases[] = {
        {{"--out", "fifo.pgm"}, "fifo.pgm"},
        {{"--points", "100000", "--count", "60", "--out", "fifo.gif"}, "fifo.gif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path fifo = Work() / c.name;
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        // Opened without waiting for the writer, then read once the first bytes are there.
        const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        // Start and not Run, because the test has to read from the fifo and close it while the
        // program is still writing.
        const pid_t pid = Start(c.args);
        ASSERT_NE(pid, 0);
        // Waits up to a minute for the first bytes. Closing before the writer has started would
        // test something else: its open would then wait for a reader.
        pollfd ready{reader, POLLIN, 0};
        EXPECT_EQ(poll(&ready, 1, 60000), 1);
        char little[100];
        EXPECT_GT(read(reader, little, sizeof little), 0);
        // The reader was opened with O_CLOEXEC, so the child holds no copy of it and this close
        // leaves the fifo without a reader. Further writes raise SIGPIPE, which Start set to its
        // default action, so the program has to deal with the signal itself to report the error.
        close(reader);
        int status = 0;
        waitpid(pid, &status, 0);
        const std::string err = ReadAll(CapturePath("stderr"));
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 2);
        EXPECT_EQ(err, "render-frames: cannot write '" + std::string(c.name) + "': Broken pipe\n");
        // The fifo is still there and no temporary file is beside it.
        EXPECT_EQ(WorkFiles(), std::set<std::string>{c.name});
        // Removed so that the exact set expected for the next case holds.
        fs::remove(fifo);
    }
}

TEST_F(RenderFramesRun, SigkillLeavesTheHiddenTemporaryTheHelpNames) {
    // No handler runs for SIGKILL: the temporary file stays, under the name the help gives.
    const std::string help = Run({"--help"}).out;
    EXPECT_NE(help.find("SIGKILL"), std::string::npos) << help;
    EXPECT_NE(help.find(".NAME.tmpPID-N"), std::string::npos) << help;
    const pid_t pid = Start(LongRun("a.pgm"));
    // If no hidden file appears, AwaitHiddenFile has already reaped the process; the ASSERT then
    // leaves before the kill below could hit a reused pid.
    ASSERT_TRUE(pid != 0 && AwaitHiddenFile(pid));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    // The help's pattern with NAME a.pgm, the child's pid and N 0; for pid 4321 this is
    // ".a.pgm.tmp4321-0".
    EXPECT_EQ(WorkFiles(), std::set<std::string>{".a.pgm.tmp" + std::to_string(pid) + "-0"});
}

TEST_F(RenderFramesRun, ALinkToStandardOutputWritesToItsPipe) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // /dev/stdout leads to whatever the child's descriptor 1 is, here the pipe, so the exporter
    // has to write into it and cannot rename a finished file over it.
    fs::create_symlink("/dev/stdout", Work() / "stdout.png");
    // A one-frame PNG is well within what the pipe holds, so the run ends before it is read.
    const RunResult result =
        Run({"--out", "stdout.png"}, {}, "/proc/self/fd/" + std::to_string(ends[1]));
    // The read loop ends only when no write end is open. Run has already reaped the child, so this
    // is the last one; left open, the final read would wait forever.
    close(ends[1]);
    std::string piped;
    char chunk[4096];
    for (ssize_t n; (n = read(ends[0], chunk, sizeof chunk)) > 0;) {
        piped.append(chunk, static_cast<std::size_t>(n));
    }
    close(ends[0]);
    EXPECT_EQ(result.status, 0) << result.err;
    // A PNG file opens with this fixed eight-byte signature, so the image must have come through
    // the pipe from its first byte.
    EXPECT_EQ(piped.substr(0, 8), "\x89PNG\r\n\x1A\n");
    EXPECT_TRUE(fs::is_symlink(Work() / "stdout.png"));
    EXPECT_EQ(WorkFiles(), std::set<std::string>{"stdout.png"});
}

TEST_F(RenderFramesRun, NamesUpToTheLongestTheSystemTakesAreWritten) {
    // 255 bytes is the longest name the usual file systems take. A temporary name made of the full
    // 250 bytes plus a dot, ".tmp", a pid and "-0" would need at least 258, so both lengths
    // require the exporter to cope with a temporary name that cannot hold the whole target name.
    for (std::size_t length : {250u, 255u}) {
        SCOPED_TRACE(length);
        const std::string name = std::string(length - 4, 'n') + ".pgm";
        RunOk({}, name);
        EXPECT_EQ(ReadPgm(Work() / name), ReferencePicture(5000, 0, 0));
        // RunOk expects its own output to be the only file, so the first name has to go before the
        // second run.
        fs::remove(Work() / name);
    }
}

TEST_F(RenderFramesRun, SignalsMidRunRemoveTheTemporaryFileAndStillEndTheProcess) {
    // No core file either: a signal that dumps core would leave one in the work directory.
    const Wrapper noCore = {"prlimit", "--core=0", "--"};
    // The list mixes requests to stop, timer and user signals, a fault and a real-time signal; all
    // of them end a process by default, so each must trigger the same cleanup.
    for (int sig : {SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGTERM, SIGSEGV, SIGRTMIN}) {
        SCOPED_TRACE(strsignal(sig));
        // Clears what a failed earlier round left, since an old hidden file would make
        // AwaitHiddenFile return before the new run has created its own.
        for (const std::string& name : WorkFiles()) fs::remove(Work() / name);
        const pid_t pid = Start(LongRun("a.pgm"), noCore);
        ASSERT_TRUE(pid != 0 && AwaitHiddenFile(pid));
        kill(pid, sig);
        int status = 0;
        waitpid(pid, &status, 0);
        // The process must die by the very signal it was sent, so that its parent sees the true
        // cause; cleaning up and then exiting with a status would fail here.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
        EXPECT_TRUE(WorkFiles().empty());
    }
}

// The signals `pid` ignores, bit n - 1 standing for signal n, as the system shows them.
std::uint64_t IgnoredSignals(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        // The seven characters of the label are cut off, and stoull skips the blank before the
        // hexadecimal mask.
        if (line.rfind("SigIgn:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16);
    }
    ADD_FAILURE() << "no SigIgn in /proc/" << pid << "/status";
    return 0;
}

TEST_F(RenderFramesRun, ASignalIgnoredFromTheStartStaysIgnored) {
    // nohup sets SIGHUP to be ignored and then becomes the exporter; an ignored signal stays
    // ignored across that step, so the program finds it that way at startup.
    const pid_t pid = Start(LongRun("a.pgm"), {"nohup"});
    ASSERT_TRUE(pid != 0 && AwaitHiddenFile(pid));
    // SIGHUP is signal 1, so its bit is bit 0 and the shift is by zero places. The shift binds
    // tighter than the &, which picks out that single bit.
    EXPECT_TRUE(IgnoredSignals(pid) >> (SIGHUP - 1) & 1);
    // SIGHUP does nothing; SIGTERM still ends the run and removes the temporary file.
    kill(pid, SIGHUP);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    // Checking for SIGTERM in particular matters: had SIGHUP ended the run, the process would also
    // count as killed by a signal.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
    EXPECT_TRUE(WorkFiles().empty());
}

TEST_F(RenderFramesRun, TicksFromTheSignedTopHalfAreAccepted) {
    RunOk({"--points", "2000", "--frame", "3000", "--ticks", "0x80000000"}, "neg.pgm");
    // 0x80000000 is 2147483648, the first value that would turn negative in a signed 32-bit
    // integer.
    EXPECT_EQ(ReadPgm(Work() / "neg.pgm"), ReferencePicture(2000, 3000, 0x80000000u));
}

TEST_F(RenderFramesRun, PreviewDrawsOnlyBlackAndWhite) {
    RunOk({"--preview", "--frame", "6500", "--ticks", "4321"}, "preview.pgm");
    const Picture picture = ReadPgm(Work() / "preview.pgm");
    EXPECT_TRUE(std::all_of(picture.begin(), picture.end(), [](std::uint8_t v) { return v == 0 || v == 255; }));
    // The check above also holds for an all-black or an empty picture; requiring more than 1000
    // white pixels rules both out.
    EXPECT_GT(std::count(picture.begin(), picture.end(), 255), 1000);
}

TEST_F(RenderFramesRun, PngIsEightBitGreyOfTheFrame) {
    RunOk({"--points", "4000", "--frame", "5500", "--ticks", "123456"}, "frame.png");
    // The structure has to be zeroed and given its version before libpng's simplified reader
    // accepts it.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, Out("frame.png").c_str())) << image.message;
    EXPECT_EQ(image.width, 480u);
    EXPECT_EQ(image.height, 480u);
    EXPECT_EQ(image.format, static_cast<png_uint_32>(PNG_FORMAT_GRAY));  // one 8-bit channel
    // The size follows from the width, height and format read from the header: 480 x 480 x 1 =
    // 230400 bytes.
    Picture picture(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed without gaps, top row first, which is the layout of a
    // Picture.
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, picture.data(), 0, nullptr)) << image.message;
    EXPECT_EQ(picture, ReferencePicture(4000, 5500, 123456));
}

TEST_F(RenderFramesRun, GifOfAWholeCycleKeepsEveryNthFrameAndLoops) {
    RunOk({"--points", "500", "--count", std::to_string(CycleFrames), "--gif-every", "256",
           "--ticks", "700"},
          "cycle.gif");
    int error = 0;
    GifFileType* gif = DGifOpenFileName(Out("cycle.gif").c_str(), &error);
    ASSERT_NE(gif, nullptr) << GifErrorString(error);
    // Reads all the images and extensions into memory at once; the counts, colours and pixels
    // below come from there.
    ASSERT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
    EXPECT_EQ(gif->SWidth, 480);
    EXPECT_EQ(gif->SHeight, 480);
    // Of every 256 frames one is kept, starting with the first, so image n shows frame n x 256.
    ASSERT_EQ(gif->ImageCount, static_cast<int>(CycleFrames / 256));
    ASSERT_NE(gif->SColorMap, nullptr);
    ASSERT_EQ(gif->SColorMap->ColorCount, 256);
    // Entry 200 being grey 200 samples a colour table that maps each index to its own brightness.
    // This is what allows the raw indices to be compared with grey values below.
    EXPECT_EQ(gif->SColorMap->Colors[200].Red, 200);
    EXPECT_EQ(gif->SColorMap->Colors[200].Blue, 200);

    bool loops = false;
    // The loop request is an application extension written ahead of the first image, and giflib
    // attaches such blocks to the image that follows them.
    const SavedImage& first = gif->SavedImages[0];
    for (int k = 0; k < first.ExtensionBlockCount; ++k) {
        const ExtensionBlock& block = first.ExtensionBlocks[k];
        // The length is checked first so that exactly eleven bytes are compared; the block's data
        // has no terminating zero to rely on.
        if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
            std::string(reinterpret_cast<char*>(block.Bytes), 11) == "NETSCAPE2.0") {
            loops = true;
        }
    }
    EXPECT_TRUE(loops);

    // The first image checks the start, the second the spacing, and the last that nothing drifted
    // over the whole cycle.
    for (int index : {0, 1, gif->ImageCount - 1}) {
        SCOPED_TRACE(index);
        const SavedImage& image = gif->SavedImages[index];
        GraphicsControlBlock control{};
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, index, &control), GIF_OK);
        EXPECT_EQ(control.DelayTime, 410);  // 256 frames of 16 ms
        ASSERT_EQ(image.ImageDesc.Width, 480);
        ASSERT_EQ(image.ImageDesc.Height, 480);
        const std::uint32_t frame = static_cast<std::uint32_t>(index) * 256;
        const Picture picture(image.RasterBits, image.RasterBits + FramePixels);
        // With the default step of 16 ms, image 1 is frame 256 at tick 700 + 4096 = 4796. Skipped
        // frames must still advance both the schedule and the ticks.
        EXPECT_EQ(picture, ReferencePicture(500, frame, 700 + frame * 16));
    }
    DGifCloseFile(gif, &error);
}

// ---------------------------------------------------------------------------------------------

TEST(GifDelay, RoundsToCentisecondsWithinTheFormatsLimits) {
    struct Case {
        std::uint32_t tickStep, frames;
        std::uint16_t centiseconds;
    };
    // 16 ms x 4 is 6.4 centiseconds and gives 6, 16 x 16 is 25.6 and gives 26, and 25 x 1 is 2.5
    // and rounds up to 3. A step of 0 is raised to the minimum of 2. The last product does not fit
    // in 32 bits, so it has to be computed wider before it is capped at 65535, the largest 16-bit
    // value.
    const Case cases[] = {
        {16, 4, 6},       {16, 16, 26},   {25, 1, 3},  {16, 1, 2},
        {0, 1, 2},        {100, 3, 30},   {4294967295u, 100000, 65535},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frame_export::GifDelayCentiseconds(c.tickStep, c.frames), c.centiseconds)
            << c.tickStep << " ms x " << c.frames;
    }
}

TEST(ParseCommandLine, ReadsEveryOptionAtItsLimitsAndDefaultsTheRest) {
    using frame_export::ExportOptions;
    using frame_export::OutputFormat;
    struct Case {
        std::vector<const char*> args;
        ExportOptions expected;
    };
    // The fields are filled by position, in the order in which the failure message at the end
    // prints them; a new field in the middle would shift the values.
    const ExportOptions defaults{5000, 0, 0, 1, 16, 1, false, "a.pgm", OutputFormat::Pgm};
    // Kept in a named string because the table below stores a pointer to its characters, which
    // must stay valid until the last case has run.
    const std::string maxCount = std::to_string(frame_export::MaxCount);
    // The largest value of each 32-bit option, with a frame interval of 7 written as "0007" and an
    // extension in capitals that must still select GIF.
    ExportOptions limits{1000000, 4294967295u, 4294967295u, frame_export::MaxCount, 4294967295u,
                         7,       true,        "x/A.GIF",   OutputFormat::Gif};
    // Shared by two cases that give the same tick count as 0x80000000 and as 2147483648, with the
    // options in a different order.
    ExportOptions signedTop = defaults;
    signedTop.firstTicks = 0x80000000u;
    signedTop.outPath = "a.png";
    signedTop.format = OutputFormat::Png;
    const Case cases[] = {
        {{"--out", "a.pgm"}, defaults},
        {{"--points", "1000000", "--frame", "4294967295", "--ticks", "0xFFFFffff", "--count",
          maxCount.c_str(), "--tick-step", "4294967295", "--gif-every", "0007", "--preview", "--out",
          "x/A.GIF"},
         limits},
        {{"--ticks", "0x80000000", "--out", "a.png"}, signedTop},
        {{"--out", "a.png", "--ticks", "2147483648"}, signedTop},
    };
    for (const Case& c : cases) {
        // The first word stands for the program's name, as in a real argv, and the parser must not
        // take it for an option.
        std::vector<const char*> argv{"render-frames"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto parsed = frame_export::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
        SCOPED_TRACE(c.args.size());
        ASSERT_EQ(parsed.status, frame_export::ParseStatus::Run) << parsed.error;
        const ExportOptions& o = parsed.options;
        // Compares all the options in one go; the fields are printed by hand so that a failure
        // shows which one differs.
        EXPECT_TRUE(o == c.expected)
            << o.points << " " << o.firstFrame << " " << o.firstTicks << " " << o.count << " "
            << o.tickStep << " " << o.gifEvery << " " << o.preview << " " << o.outPath << " "
            << static_cast<int>(o.format);
    }
}

}  // namespace
