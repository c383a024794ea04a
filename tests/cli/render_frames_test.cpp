// The frame exporter: its command line, run as the real program, and its three output formats,
// read back with their libraries and compared with frames rendered here in the test process.
#include <fcntl.h>
#include <gif_lib.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "frame_export.h"
#include "render/frame.h"
#include "render_fixture.h"

// POSIX leaves it to the program to declare this; Run passes it on, so that the child inherits the
// test's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Picture = std::vector<std::uint8_t>;  // FramePixels grey bytes, top row first

// The picture of frame `frame` after seeding, `points` points, at tick count `ticks`, built here
// with the renderer directly: rows turned top-first, brightness taken from the low byte.
Picture ReferencePicture(std::uint32_t points, std::uint32_t frame, std::uint32_t ticks,
                         std::uint32_t count = 1, std::uint32_t tickStep = 0) {
    RenderWorld world(points);
    // The seek is done once and the schedule then moves on from build to build, so frames after
    // the first are reached as in a longer run. The picture kept is that of the last build.
    SeekSchedule(frame);
    for (std::uint32_t k = 0; k < count; ++k) world.Build(ticks + k * tickStep);
    Picture picture(FramePixels);
    for (int row = 0; row < FrameSize; ++row) {
        for (int col = 0; col < FrameSize; ++col) {
            picture[row * FrameSize + col] =
                static_cast<std::uint8_t>(world.Pixel(col, FrameSize - 1 - row) & 0xFFu);
        }
    }
    return picture;
}

// Row r goes to row FrameSize - 1 - r with its columns unchanged; the picture must hold all
// FrameSize rows.
Picture UpsideDown(const Picture& picture) {
    Picture flipped(picture.size());
    for (int row = 0; row < FrameSize; ++row) {
        std::copy_n(picture.begin() + row * FrameSize, FrameSize,
                    flipped.begin() + (FrameSize - 1 - row) * FrameSize);
    }
    return flipped;
}

// A file that cannot be opened reads as an empty string, so a missing file shows up in the
// caller's comparison.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct RunResult {
    // Stays -1 when the program cannot be started or is ended by a signal, which matches neither
    // of the exit codes the tests expect, 0 and 2.
    int status = -1;
    std::string out, err;
};

// Gives each test a directory tree of its own. The program runs inside "work", so relative --out
// names land there, while its captured output goes to "capture" and does not show up in WorkFiles.
class RenderFramesRun : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time in separate
        // processes apart.
        base_ = fs::temp_directory_path() /
                ("render-frames-test-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a tree left by an interrupted run could have this name; stale
        // files in it would upset the WorkFiles checks.
        fs::remove_all(base_);
        fs::create_directories(base_ / "work");
        fs::create_directories(base_ / "capture");
    }
    void TearDown() override { fs::remove_all(base_); }

    fs::path Work() const { return base_ / "work"; }
    std::string Out(const std::string& name) const { return (Work() / name).string(); }

    // Names of the direct entries, directories included. The iterator's order is unspecified; the
    // set makes two listings comparable.
    std::set<std::string> WorkFiles() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(Work())) names.insert(entry.path().filename());
        return names;
    }

    // Runs the built program in the work directory, its output captured in files elsewhere.
    RunResult Run(const std::vector<std::string>& args) const {
        const std::string outPath = (base_ / "capture" / "stdout").string();
        const std::string errPath = (base_ / "capture" / "stderr").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // File actions run in the child in the order they are added: both streams are redirected
        // first, then the directory changes. The test process keeps its own working directory.
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addchdir_np(&actions, Work().c_str());
        // The array borrows its pointers from args, which outlives the call. The casts are there
        // because posix_spawn takes non-const char pointers; the null entry added below ends the
        // list.
        std::vector<char*> argv{const_cast<char*>(RENDER_FRAMES_PATH)};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);

        RunResult result;
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, RENDER_FRAMES_PATH, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // posix_spawn returns the error number itself, so zero means that the child was started.
        // The file actions are already released, on either outcome.
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << RENDER_FRAMES_PATH;
            return result;
        }
        int status = 0;
        // Waiting for the child to end comes before reading the captures, which are complete only
        // then.
        waitpid(pid, &status, 0);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = ReadAll(outPath);
        result.err = ReadAll(errPath);
        return result;
    }

    // Runs a command line that must succeed, leaving only `name` in the work directory.
    void RunOk(std::vector<std::string> args, const std::string& name) const {
        // The arguments were taken by value, so --out is added to a copy.
        args.push_back("--out");
        args.push_back(name);
        const RunResult result = Run(args);
        // A failure here leaves only this helper, not the calling test, which goes on to its own
        // checks.
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        // Comparing the whole listing also catches a temporary file left beside the target.
        EXPECT_EQ(WorkFiles(), std::set<std::string>{name});
    }

    fs::path base_;
};

// Expects the 15 header bytes followed by exactly FramePixels grey bytes. Any other size gives an
// empty picture, which differs from every reference picture. EXPECT is used because ASSERT cannot
// be used in a function that returns a value.
Picture ReadPgm(const fs::path& path) {
    const std::string data = ReadAll(path);
    const std::string header = "P5\n480 480\n255\n";
    EXPECT_EQ(data.substr(0, header.size()), header);
    EXPECT_EQ(data.size(), header.size() + FramePixels);
    if (data.size() != header.size() + FramePixels) return {};
    return Picture(data.begin() + static_cast<std::ptrdiff_t>(header.size()), data.end());
}

// ---------------------------------------------------------------------------------------------

struct BadLine {
    // The arguments after the program's name, which Run puts in front.
    std::vector<std::string> args;
    const char* mentions;  // what the message must name
};

TEST_F(RenderFramesRun, BadCommandLinesFailWithOneLineAndLeaveNoFile) {
    // Several cases sit just past a limit: 4294967296 is 2^32, 112641 is one more than the largest
    // count and 1000001 one more than the largest number of points. An option name after --points
    // counts as a missing value, while -5 is taken as a value and refused for its sign. In
    // 'dir.png/a' the dot belongs to the directory, so the file has no extension.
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
        {{"--count", "112641", "--out", "a.pgm"}, "--count"},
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
        // Rendering works but the finished file cannot take the target's place.
        {{"--out", "taken.pgm"}, "cannot write"},
        {{"--count", "3", "--gif-every", "2", "--out", "taken.gif"}, "cannot write"},
    };
    fs::create_directory(Work() / "taken.pgm");
    fs::create_directory(Work() / "taken.gif");
    // Listed after the two directories are made, so they belong to the expected state; each case
    // must leave exactly these names.
    const std::set<std::string> before = WorkFiles();
    for (const BadLine& bad : cases) {
        std::string shown;
        // The brackets make empty arguments and ones with spaces visible in the trace.
        for (const std::string& arg : bad.args) shown += " [" + arg + "]";
        SCOPED_TRACE(shown);
        const RunResult result = Run(bad.args);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        // One newline, found at the very end by the next check, means one complete line; a raw
        // newline copied from an argument would make it two.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
        EXPECT_EQ(result.err.back(), '\n');
        EXPECT_NE(result.err.find(bad.mentions), std::string::npos) << result.err;
        EXPECT_EQ(WorkFiles(), before);
    }
}

TEST_F(RenderFramesRun, HelpGoesToStdoutAndNamesEveryOption) {
    // There is no --out here, which is an error without --help: asking for help takes precedence.
    const RunResult result = Run({"--points", "7", "--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    // With a start position of 0, rfind can match only at the beginning, so this tests for a
    // prefix.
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
    // The ticks of the six frames are 4294967200, 4294967240, 4294967280, then 24, 64 and 104
    // after the wrap; the fifth frame is number 1024.
    const Picture expected = ReferencePicture(3000, 1020, 4294967200u, 6, 40);
    ASSERT_NE(expected, UpsideDown(expected));  // so that a missing flip would show
    EXPECT_EQ(ReadPgm(Work() / "last.pgm"), expected);
}

TEST_F(RenderFramesRun, ReplacesAnExistingTarget) {
    // The temporary stream is closed at the end of this statement, so the old content is on file
    // before the program starts.
    std::ofstream(Work() / "old.pgm") << "stale";
    RunOk({"--frame", "2000", "--ticks", "999"}, "old.pgm");
    // 5000 is the number of points the program takes when --points is not given.
    EXPECT_EQ(ReadPgm(Work() / "old.pgm"), ReferencePicture(5000, 2000, 999));
}

TEST_F(RenderFramesRun, TicksFromTheSignedTopHalfAreAccepted) {
    // 0x80000000 is 2147483648, one more than a signed 32-bit integer holds.
    RunOk({"--points", "2000", "--frame", "3000", "--ticks", "0x80000000"}, "neg.pgm");
    EXPECT_EQ(ReadPgm(Work() / "neg.pgm"), ReferencePicture(2000, 3000, 0x80000000u));
}

TEST_F(RenderFramesRun, PreviewDrawsOnlyBlackAndWhite) {
    RunOk({"--preview", "--frame", "6500", "--ticks", "4321"}, "preview.pgm");
    const Picture picture = ReadPgm(Work() / "preview.pgm");
    EXPECT_TRUE(std::all_of(picture.begin(), picture.end(), [](std::uint8_t v) { return v == 0 || v == 255; }));
    // all_of is also true of an empty picture, and an all-black one passes it too; this count
    // rejects both.
    EXPECT_GT(std::count(picture.begin(), picture.end(), 255), 1000);
}

TEST_F(RenderFramesRun, PngIsEightBitGreyOfTheFrame) {
    RunOk({"--points", "4000", "--frame", "5500", "--ticks", "123456"}, "frame.png");
    // libpng's simplified reader needs the structure zeroed and its version set before the first
    // call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, Out("frame.png").c_str())) << image.message;
    EXPECT_EQ(image.width, 480u);
    EXPECT_EQ(image.height, 480u);
    EXPECT_EQ(image.format, static_cast<png_uint_32>(PNG_FORMAT_GRAY));  // one 8-bit channel
    // The size follows from the width, height and format that the first call filled in. The format
    // is left as found, so the pixels are not converted to another layout.
    Picture picture(PNG_IMAGE_SIZE(image));
    // The null background is for images with alpha, and a row stride of 0 means rows packed
    // without gaps, as in Picture.
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, picture.data(), 0, nullptr)) << image.message;
    EXPECT_EQ(picture, ReferencePicture(4000, 5500, 123456));
}

TEST_F(RenderFramesRun, GifOfAWholeCycleKeepsEveryNthFrameAndLoops) {
    RunOk({"--points", "500", "--count", "11264", "--gif-every", "256", "--ticks", "700"}, "cycle.gif");
    int error = 0;
    GifFileType* gif = DGifOpenFileName(Out("cycle.gif").c_str(), &error);
    ASSERT_NE(gif, nullptr) << GifErrorString(error);
    // Slurping reads every image into memory; ImageCount and SavedImages are of use only after it.
    ASSERT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
    EXPECT_EQ(gif->SWidth, 480);
    EXPECT_EQ(gif->SHeight, 480);
    // 11264 / 256 gives 44 images, with indices 0 to 43.
    ASSERT_EQ(gif->ImageCount, 11264 / 256);
    ASSERT_NE(gif->SColorMap, nullptr);
    ASSERT_EQ(gif->SColorMap->ColorCount, 256);
    // Entry k of the palette is grey level k, sampled here at 200, so the raster bytes can be
    // compared with brightness directly.
    EXPECT_EQ(gif->SColorMap->Colors[200].Red, 200);
    EXPECT_EQ(gif->SColorMap->Colors[200].Blue, 200);

    bool loops = false;
    // giflib attaches extension blocks to the image that follows them, so a loop block at the
    // start of the file is found with the first image.
    const SavedImage& first = gif->SavedImages[0];
    for (int k = 0; k < first.ExtensionBlockCount; ++k) {
        const ExtensionBlock& block = first.ExtensionBlocks[k];
        // The block is 11 bytes long: an eight-character application identifier and a
        // three-character code.
        if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
            std::string(reinterpret_cast<char*>(block.Bytes), 11) == "NETSCAPE2.0") {
            loops = true;
        }
    }
    EXPECT_TRUE(loops);

    // The first, second and last of the 44 images.
    for (int index : {0, 1, 43}) {
        SCOPED_TRACE(index);
        const SavedImage& image = gif->SavedImages[index];
        GraphicsControlBlock control{};
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, index, &control), GIF_OK);
        // 256 x 16 ms is 4096 ms, or 409.6 centiseconds, rounded to 410.
        EXPECT_EQ(control.DelayTime, 410);  // 256 frames of 16 ms
        ASSERT_EQ(image.ImageDesc.Width, 480);
        ASSERT_EQ(image.ImageDesc.Height, 480);
        // Each image is the first frame of its group of 256: image 43 is frame 11008, built at
        // tick count 700 + 11008 x 16 = 176828. The step of 16 is the program's default.
        const std::uint32_t frame = static_cast<std::uint32_t>(index) * 256;
        const Picture picture(image.RasterBits, image.RasterBits + FramePixels);
        EXPECT_EQ(picture, ReferencePicture(500, frame, 700 + frame * 16));
    }
    // Closing frees the saved images as well, so the references into them end here.
    DGifCloseFile(gif, &error);
}

// ---------------------------------------------------------------------------------------------

TEST(GifDelay, RoundsToCentisecondsWithinTheFormatsLimits) {
    struct Case {
        std::uint32_t tickStep, frames;
        std::uint16_t centiseconds;
    };
    // 64 ms is 6.4 and becomes 6, 256 ms is 25.6 and becomes 26, and 25 ms is 2.5 and rounds up to
    // 3. A zero step is raised to 2. The last product does not fit 32 bits and must end at 65535,
    // the most a 16-bit delay holds.
    const Case cases[] = {
        {16, 4, 6},       {16, 16, 26},   {25, 1, 3},  {16, 1, 2},
        {0, 1, 2},        {100, 3, 30},   {4294967295u, 112640, 65535},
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
    // The values follow the order of the fields in ExportOptions: points, first frame, first
    // ticks, count, tick step, gif-every, preview, path, format.
    const ExportOptions defaults{5000, 0, 0, 1, 16, 1, false, "a.pgm", OutputFormat::Pgm};
    // These arguments also cover spelling: hexadecimal digits in mixed case, leading zeros in 0007
    // that still read as decimal 7, and an extension in capitals.
    ExportOptions limits{1000000, 4294967295u, 4294967295u, 112640, 4294967295u, 7, true,
                         "x/A.GIF", OutputFormat::Gif};
    // Shared by two cases that give the same tick count in hexadecimal and in decimal, with --out
    // after it and before it.
    ExportOptions signedTop = defaults;
    signedTop.firstTicks = 0x80000000u;
    signedTop.outPath = "a.png";
    signedTop.format = OutputFormat::Png;
    const Case cases[] = {
        {{"--out", "a.pgm"}, defaults},
        {{"--points", "1000000", "--frame", "4294967295", "--ticks", "0xFFFFffff", "--count",
          "112640", "--tick-step", "4294967295", "--gif-every", "0007", "--preview", "--out",
          "x/A.GIF"},
         limits},
        {{"--ticks", "0x80000000", "--out", "a.png"}, signedTop},
        {{"--out", "a.png", "--ticks", "2147483648"}, signedTop},
    };
    for (const Case& c : cases) {
        // The first entry stands for the program's name, as in main; the options start after it.
        std::vector<const char*> argv{"render-frames"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto parsed = frame_export::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
        SCOPED_TRACE(c.args.size());
        // Stops here on a refused command line, as its options would not be worth comparing.
        ASSERT_EQ(parsed.status, frame_export::ParseStatus::Run) << parsed.error;
        const ExportOptions& o = parsed.options;
        // Compared as a whole, with the fields written out by hand so that a failure shows which
        // one differs.
        EXPECT_TRUE(o == c.expected)
            << o.points << " " << o.firstFrame << " " << o.firstTicks << " " << o.count << " "
            << o.tickStep << " " << o.gifEvery << " " << o.preview << " " << o.outPath << " "
            << static_cast<int>(o.format);
    }
}

}  // namespace
