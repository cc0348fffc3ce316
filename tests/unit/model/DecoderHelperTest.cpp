// Opening through the decoder helper process: its pictures equal the in-process decode to the
// bit, and a helper that crashes, hangs, runs out of memory or answers wrongly costs one refused
// file with one message, never the caller.
#include "kernels/decoder/DecoderProcess.h"
#include "kernels/decoder/DecoderSandbox.h"
#include "kernels/files/FileDescriptor.h"
#include "model/files/GuardedLoad.h"
#include "model/files/ImageDecode.h"
#include "model/files/OpenImage.h"

#include "TestPaths.h"

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <exiv2/exiv2.hpp>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/stat.h>
#include <thread>
#include <wx/image.h>

namespace {

// Static local, so every test in the process shares the one folder made on the first call, and
// files are overwritten by name.
std::string Dir() {
    static const std::string dir = MakeTempDir("decoder-helper");
    return dir;
}

// A picture whose every pixel differs from its neighbours, so a misplaced row shows.
wxImage Pattern(int width, int height, bool alpha) {
    wxImage image(width, height);
    unsigned char* rgb = image.GetData();
    // Bytes are i * 7 + i / 5, truncated to a byte: i = 0, 1, 5 give 0, 7, 36. Adjacent bytes
    // differ, so a shifted row or channel fails the comparison.
    for (int i = 0; i < width * height * 3; ++i)
        rgb[i] = static_cast<unsigned char>(i * 7 + i / 5);
    if (alpha) {
        image.InitAlpha();
        for (int i = 0; i < width * height; ++i)
            image.GetAlpha()[i] = static_cast<unsigned char>(i * 3);
    }
    return image;
}

std::string Write(const wxImage& image, const std::string& name, wxBitmapType type) {
    const std::string path = Dir() + "/" + name;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a void function; the path is
    // returned even if saving failed.
    EXPECT_TRUE(image.SaveFile(path, type));
    return path;
}

bool SamePixels(const wxImage& a, const wxImage& b) {
    // Alpha and mask presence must match, but the mask colour itself is not compared.
    if (!a.IsOk() || !b.IsOk() || a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() ||
        a.HasAlpha() != b.HasAlpha() || a.HasMask() != b.HasMask())
        return false;
    // Widened to size_t before multiplying; alpha is compared only when both images have it.
    const size_t pixels = size_t(a.GetWidth()) * size_t(a.GetHeight());
    return std::memcmp(a.GetData(), b.GetData(), pixels * 3) == 0 &&
           (!a.HasAlpha() || std::memcmp(a.GetAlpha(), b.GetAlpha(), pixels) == 0);
}

// The destructor puts the drill back to None and the time limit back to zero milliseconds even
// when a failed ASSERT leaves the test early, so the next case starts plain.
class DrillScope {
public:
    explicit DrillScope(decoder::Drill drill) { decoder::SetHelperDrill(drill); }
    ~DrillScope() {
        decoder::SetHelperDrill(decoder::Drill::None);
        decoder::SetHelperTimeLimit(std::chrono::milliseconds(0));
    }
};

} // namespace

TEST(DecoderHelperTest, PicturesEqualTheInProcessDecodeToTheBit) {
    wxImage xpm = Pattern(40, 30, false);
    // Using pixel (0, 0)'s colour as the mask makes the XPM carry a transparent colour, so HasMask
    // is exercised too.
    xpm.SetMaskColour(xpm.GetRed(0, 0), xpm.GetGreen(0, 0), xpm.GetBlue(0, 0));
    const struct {
        std::string path;
    } cases[] = {
        {Write(Pattern(301, 203, true), "alpha.png", wxBITMAP_TYPE_PNG)},
        {Write(Pattern(301, 203, false), "plain.png", wxBITMAP_TYPE_PNG)},
        {Write(Pattern(1024, 700, false), "photo.jpg", wxBITMAP_TYPE_JPEG)},
        {Write(Pattern(64, 48, false), "small.bmp", wxBITMAP_TYPE_BMP)},
        {Write(xpm, "masked.xpm", wxBITMAP_TYPE_XPM)},
    };
    // Read straight from the helper's memory, and through the sealed memfd as where the system
    // forbids that.
    for (const bool throughMemfd : {false, true}) {
        // A process-wide switch; it is turned off again after the loop so later tests read
        // directly.
        decoder::SetHelperPixelsThroughMemfd(throughMemfd);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.path + (throughMemfd ? " through the memfd" : " read directly"));
            OpenedImage opened;
            ASSERT_TRUE(OpenImageFile(c.path, opened)) << opened.reason;
            EXPECT_EQ(opened.outcome, decoder::Outcome::Decoded);
            wxImage here;
            wxString reason;
            // The in-process guarded load is the reference that the helper's picture must equal.
            ASSERT_TRUE(LoadImageGuarded(c.path, here, &reason)) << reason;
            EXPECT_TRUE(SamePixels(opened.image, here));
            // The bitmap type reported must match as well as the pixels.
            EXPECT_EQ(opened.image.GetType(), here.GetType());
        }
    }
    decoder::SetHelperPixelsThroughMemfd(false);
}

TEST(DecoderHelperTest, TheExifOrientationComesBackUpright) {
    const wxImage stored = Pattern(120, 80, false);
    const std::string path = Write(stored, "turned.jpg", wxBITMAP_TYPE_JPEG);
    {
        Exiv2::Image::AutoPtr file = Exiv2::ImageFactory::open(path);
        Exiv2::ExifData exif;
        // Orientation 6 rotates the picture; the Make tag makes sure there is camera metadata to
        // carry across.
        exif["Exif.Image.Orientation"] = uint16_t(6);
        exif["Exif.Image.Make"] = "Test camera";
        file->setExifData(exif);
        file->writeMetadata();
    }
    OpenedImage opened;
    ASSERT_TRUE(OpenImageFile(path, opened)) << opened.reason;
    wxImage here;
    ASSERT_TRUE(LoadImageGuarded(path, here, nullptr));
    // A quarter turn clockwise: the stored picture's bottom-left pixel is now the top-left one.
    EXPECT_EQ(opened.image.GetWidth(), 80);
    EXPECT_EQ(opened.image.GetHeight(), 120);
    // The in-process load gives the pixels as stored, so rotating it clockwise must equal what the
    // helper returned.
    EXPECT_TRUE(SamePixels(opened.image, here.Rotate90(true)));
    // The camera metadata crossed over, parsed again on this side.
    EXPECT_FALSE(opened.metadata.Empty());
}

TEST(DecoderHelperTest, AFifoOrAFolderIsRefusedWithoutWaiting) {
    const std::string fifo = Dir() + "/fifo.png";
    // Nothing ever writes to this FIFO, so a blocking open on it would hang the test; the refusal
    // has to come from the file's type.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {{fifo, "it is not a regular file"}, {Dir(), "it is a folder"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        OpenedImage opened;
        EXPECT_FALSE(OpenImageFile(c.path, opened));
        EXPECT_EQ(opened.outcome, decoder::Outcome::Refused);
        EXPECT_EQ(opened.reason, c.reason);
    }
}

// Each drill ends or spoils the helper in a different way; the plain open at the end shows that no
// failure leaves lasting damage.
TEST(DecoderHelperTest, AFailingHelperCostsOneMessageAndTheNextOpenWorks) {
    const std::string path = Write(Pattern(50, 40, false), "drill.png", wxBITMAP_TYPE_PNG);
    const struct {
        decoder::Drill drill;
        const char* why;
    } cases[] = {
        {decoder::Drill::Crash, "it crashed"},
        {decoder::Drill::Hang, "it ran out of time"},
        {decoder::Drill::Allocate, "it used too much memory"},
        {decoder::Drill::Unsealed, "its reply was malformed"},
        {decoder::Drill::Oversized, "its reply was malformed"},
        // The sandbox: an open after it closed ends the helper.
        {decoder::Drill::ForbiddenCall, "it tried something it may not do"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.drill));
        // Sanitizer builds go without the address-space limit (the allocation would never end)
        // and without the system-call filter (the plain build checks it).
        if ((c.drill == decoder::Drill::Allocate || c.drill == decoder::Drill::ForbiddenCall) &&
            decoder::UnderSanitizer())
            continue;
        DrillScope drill(c.drill);
        // Short for the helper that hangs; the others end by themselves, and filling the memory
        // limit takes a loaded machine a few seconds.
        decoder::SetHelperTimeLimit(
            std::chrono::milliseconds(c.drill == decoder::Drill::Hang ? 3000 : 30000));
        FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        // A small limit keeps the drill's memory small.
        const decoder::Decoded decoded = decoder::DecodeFileInHelper(fd.get(), 1u << 20);
        EXPECT_EQ(decoded.outcome, decoder::Outcome::Stopped);
        // For example, the crash drill must give exactly "the decoder stopped (it crashed)".
        EXPECT_EQ(decoded.reason, std::string("the decoder stopped (") + c.why + ")");
        // No pixels are handed over when the decode stops.
        EXPECT_FALSE(decoded.rgb);
    }
    // Each DrillScope has ended by now, so this open runs with no drill.
    OpenedImage opened;
    EXPECT_TRUE(OpenImageFile(path, opened)) << opened.reason;
}

TEST(DecoderHelperTest, CancellingEndsTheWaitAndSaysSo) {
    const std::string path = Write(Pattern(50, 40, false), "cancel.png", wxBITMAP_TYPE_PNG);
    DrillScope drill(decoder::Drill::Hang);
    std::atomic<bool> cancel{false};
    // Cancels after 200 ms while the hanging helper is still waiting; joining after the open keeps
    // the flag alive until the thread is done.
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel = true;
    });
    OpenedImage opened;
    EXPECT_FALSE(OpenImageFile(path, opened, &cancel));
    canceller.join();
    EXPECT_EQ(opened.outcome, decoder::Outcome::Cancelled);
    EXPECT_EQ(opened.reason, "cancelled");
}

TEST(DecoderHelperTest, BytesInMemoryOpenAsTheirFileDoes) {
    const std::string path = Write(Pattern(90, 70, true), "bytes.png", wxBITMAP_TYPE_PNG);
    std::ifstream in(path, std::ios::binary);
    // Same PNG bytes as the file, passed in from memory.
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    OpenedImage fromBytes, fromFile;
    ASSERT_TRUE(OpenImageBytes(bytes.data(), bytes.size(), fromBytes)) << fromBytes.reason;
    ASSERT_TRUE(OpenImageFile(path, fromFile));
    EXPECT_TRUE(SamePixels(fromBytes.image, fromFile.image));
    OpenedImage garbage;
    // 13 is the length of the text, so no terminator is passed.
    EXPECT_FALSE(OpenImageBytes("not a picture", 13, garbage));
    EXPECT_EQ(garbage.outcome, decoder::Outcome::Refused);
}

// Every input a fuzz run ever crashed the readers with ends in a refusal or a picture through
// the helper, never in a stopped decoder.
TEST(DecoderHelperTest, KeptFuzzFindingsEndInRefusalsNotInAStoppedDecoder) {
    // The macro names a folder; string-literal concatenation appends /load.
    for (const auto& entry : std::filesystem::directory_iterator(TM_FUZZ_REGRESSIONS_DIR "/load")) {
        SCOPED_TRACE(entry.path().filename().string());
        OpenedImage opened;
        const bool ok = OpenImageFile(entry.path().string(), opened);
        // Success must coincide exactly with the Decoded outcome.
        EXPECT_EQ(ok, opened.outcome == decoder::Outcome::Decoded);
        // The reason is printed if a fuzz input still stops the decoder.
        EXPECT_NE(opened.outcome, decoder::Outcome::Stopped) << opened.reason;
    }
}

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Waits until `pid` names a process other than the last one seen, or gives up.
pid_t NewHelperPid(pid_t before) {
    // Polls up to 500 times at 10 ms, roughly 5 seconds, before giving up with -1.
    for (int i = 0; i < 500; ++i) {
        const pid_t now = decoder::LastHelperPid();
        // Values of 0 or less are not taken as a helper.
        if (now > 0 && now != before)
            return now;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

} // namespace

TEST(DecoderHelperTest, AKilledServerIsReplacedForTheNextOpen) {
    const std::string path = Write(Pattern(64, 48, true), "server.png", wxBITMAP_TYPE_PNG);
    wxImage here;
    ASSERT_TRUE(LoadImageGuarded(path, here, nullptr));
    OpenedImage first;
    ASSERT_TRUE(OpenImageFile(path, first)) << first.reason;
    const pid_t server = decoder::DecoderServerPid();
    ASSERT_GT(server, 0);
    // SIGKILL cannot be caught, so the server gets no chance to clean up.
    ASSERT_EQ(::kill(server, SIGKILL), 0);
    // Killed between two opens: the next one starts a new server and opens as before.
    OpenedImage second;
    ASSERT_TRUE(OpenImageFile(path, second)) << second.reason;
    EXPECT_TRUE(SamePixels(second.image, here));
    // A new server process must have taken the old one's place.
    EXPECT_NE(decoder::DecoderServerPid(), server);
    EXPECT_GT(decoder::DecoderServerPid(), 0);
}

TEST(DecoderHelperTest, KillingAHelperOrItsServerMidDecodeCostsOneMessage) {
    const std::string path = Write(Pattern(50, 40, false), "midway.png", wxBITMAP_TYPE_PNG);
    const struct {
        bool server; // the server itself, which takes its helper with it; else the helper alone
    } cases[] = {{false}, {true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server ? "server" : "helper");
        decoder::Decoded decoded;
        {
            DrillScope drill(decoder::Drill::Hang);
            // 20 s, so the time limit cannot end the hanging helper before the kill does.
            decoder::SetHelperTimeLimit(std::chrono::milliseconds(20000));
            OpenedImage warm; // a server that runs, so that its pid is known
            // The warm-up open runs without the drill so that it succeeds and a server exists;
            // Hang is set again for the decode under test.
            decoder::SetHelperDrill(decoder::Drill::None);
            ASSERT_TRUE(OpenImageFile(path, warm)) << warm.reason;
            decoder::SetHelperDrill(decoder::Drill::Hang);
            // Remembered so that NewHelperPid waits for the helper of the hanging decode, not the
            // warm-up's.
            const pid_t before = decoder::LastHelperPid();
            const pid_t server = decoder::DecoderServerPid();
            std::thread decode([&] {
                FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
                decoded = decoder::DecodeFileInHelper(fd.get(), 1u << 20);
            });
            const pid_t helper = NewHelperPid(before);
            EXPECT_GT(helper, 0);
            if (helper > 0)
                ::kill(c.server ? server : helper, SIGKILL);
            // Joined inside the scope, so the drill is reset only after the decode has returned.
            decode.join();
        }
        EXPECT_EQ(decoded.outcome, decoder::Outcome::Stopped);
        // Either kind of kill gives the same reason.
        EXPECT_EQ(decoded.reason, "the decoder stopped (it was killed)");
        EXPECT_FALSE(decoded.rgb);
        OpenedImage next;
        EXPECT_TRUE(OpenImageFile(path, next)) << next.reason;
    }
}

TEST(DecoderHelperTest, TwoThreadsDecodingAtOnceEachGetTheirOwnPixels) {
    const std::string paths[2] = {
        Write(Pattern(640, 480, false), "first.jpg", wxBITMAP_TYPE_JPEG),
        Write(Pattern(300, 200, true), "second.png", wxBITMAP_TYPE_PNG),
    };
    wxImage expected[2];
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(LoadImageGuarded(paths[i], expected[i], nullptr));
    // The same picture as bytes too: the two kinds of input cross in one server.
    const std::string bytes = ReadAll(paths[1]);
    // Results are recorded per thread and round and checked after both joins, so a failure names
    // which thread and round went wrong.
    bool same[2][8] = {};
    std::atomic<int> ready{0};
    auto work = [&](int which) {
        ++ready;
        // Busy-waits until both threads have started, so their opens overlap.
        while (ready.load() < 2) {
        }
        for (int round = 0; round < 8; ++round) {
            OpenedImage opened;
            const bool ok = which == 0 ? OpenImageFile(paths[0], opened)
                                       : OpenImageBytes(bytes.data(), bytes.size(), opened);
            same[which][round] = ok && SamePixels(opened.image, expected[which]);
        }
    };
    std::thread first(work, 0), second(work, 1);
    first.join();
    second.join();
    for (int which = 0; which < 2; ++which)
        for (int round = 0; round < 8; ++round)
            EXPECT_TRUE(same[which][round]) << "thread " << which << ", round " << round;
}

// The server every helper is forked from: an empty environment, one thread, no new privileges,
// first to go when memory runs out.
TEST(DecoderHelperTest, TheServerIsConfinedAndSingleThreaded) {
    const std::string path = Write(Pattern(20, 10, false), "confined.png", wxBITMAP_TYPE_PNG);
    OpenedImage opened;
    ASSERT_TRUE(OpenImageFile(path, opened)) << opened.reason;
    const pid_t server = decoder::DecoderServerPid();
    ASSERT_GT(server, 0);
    // The server is inspected through its /proc entries.
    const std::string proc = "/proc/" + std::to_string(server);
    const std::string environment = ReadAll(proc + "/environ");
    // environ holds NUL-separated entries; a last entry with no trailing NUL is taken up to the
    // end through npos.
    for (size_t at = 0; at < environment.size();) {
        const size_t end = environment.find('\0', at);
        const std::string entry = environment.substr(at, end - at);
        // Nothing of the caller's environment: the sanitizers' options, and eager binding.
        EXPECT_TRUE(entry.rfind("ASAN_OPTIONS=", 0) == 0 || entry.rfind("UBSAN_OPTIONS=", 0) == 0 ||
                    entry.rfind("LSAN_OPTIONS=", 0) == 0 || entry == "LD_BIND_NOW=1")
            << entry;
        at = end == std::string::npos ? environment.size() : end + 1;
    }
    size_t threads = 0;
    // /proc/<pid>/task has one entry per thread.
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator(proc + "/task"))
        ++threads;
    EXPECT_EQ(threads, 1u);
    const std::string status = ReadAll(proc + "/status");
    // The status file shows NoNewPrivs as a tab-separated 1 when it is set.
    EXPECT_NE(status.find("NoNewPrivs:\t1"), std::string::npos);
    // The file's text ends in a newline, so the comparison includes it.
    EXPECT_EQ(ReadAll(proc + "/oom_score_adj"), "1000\n");
    // A process group id equal to the pid means the server leads its own group.
    EXPECT_EQ(::getpgid(server), server); // its own process group
}

TEST(DecoderHelperTest, MalformedReportsAreRefusedFieldByField) {
    decoder::Report good;
    good.kind = decoder::ReportKind::Filled;
    good.width = 4;
    good.height = 3;
    // In a Filled report this address must be passed through unchanged; Size reports elsewhere
    // need it to be 0.
    good.pixelsAt = 0x7f0000001000;
    good.jpegQuality = 100;
    good.orientation = 8;
    decoder::Report out;
    ASSERT_TRUE(
        decoder::ParseHelperReport(&good, sizeof good, decoder::ReportKind::Filled, 100, out));
    EXPECT_EQ(out.pixelsAt, good.pixelsAt);
    EXPECT_EQ(out.jpegQuality, 100u);
    EXPECT_EQ(out.orientation, 8u);

    // Each case spoils a copy of the good report in one way and must be refused for the kind
    // given.
    const struct {
        const char* what;
        void (*spoil)(decoder::Report&);
        decoder::ReportKind expected;
    } cases[] = {
        {"an address in a size report",
         [](decoder::Report& r) { r.kind = decoder::ReportKind::Size; }, decoder::ReportKind::Size},
        {"a profile beyond the bound",
         [](decoder::Report& r) { r.profileBytes = decoder::kMaxProfileBytes + 1; },
         decoder::ReportKind::Filled},
        {"a profile in a size report",
         [](decoder::Report& r) {
             r.kind = decoder::ReportKind::Size;
             r.pixelsAt = 0;
             r.profileBytes = 128;
         },
         decoder::ReportKind::Size},
        {"a size beyond the limit", [](decoder::Report& r) { r.width = 101; },
         decoder::ReportKind::Filled},
        {"a flag of 2", [](decoder::Report& r) { r.alpha = 2; }, decoder::ReportKind::Filled},
        {"a wrong magic", [](decoder::Report& r) { r.magic = 0; }, decoder::ReportKind::Filled},
        {"an unterminated reason",
         [](decoder::Report& r) { std::memset(r.reason, 'a', sizeof r.reason); },
         decoder::ReportKind::Filled},
        {"a quality above 100", [](decoder::Report& r) { r.jpegQuality = 101; },
         decoder::ReportKind::Filled},
        {"an orientation above 8", [](decoder::Report& r) { r.orientation = 9; },
         decoder::ReportKind::Filled},
        {"a quality in a size report",
         [](decoder::Report& r) {
             // Zeroing the address and the orientation leaves the JPEG quality as the only
             // Filled-only field, so the refusal is pinned on it.
             r.kind = decoder::ReportKind::Size;
             r.pixelsAt = 0;
             r.orientation = 0;
         },
         decoder::ReportKind::Size},
        {"an orientation in a size report",
         [](decoder::Report& r) {
             // Likewise, only the orientation is left here to make the Size report invalid.
             r.kind = decoder::ReportKind::Size;
             r.pixelsAt = 0;
             r.jpegQuality = 0;
         },
         decoder::ReportKind::Size},
        {"metadata beyond the bound",
         [](decoder::Report& r) { r.metadataBytes = decoder::kMaxMetadataBytes + 1; },
         decoder::ReportKind::Filled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        decoder::Report spoilt = good;
        c.spoil(spoilt);
        // In the Size cases the report's kind matches the kind expected, so the refusal has to
        // come from the fields.
        EXPECT_FALSE(decoder::ParseHelperReport(&spoilt, sizeof spoilt, c.expected, 100, out));
    }
    // One byte short of a whole report is refused even though its contents are good.
    EXPECT_FALSE(
        decoder::ParseHelperReport(&good, sizeof good - 1, decoder::ReportKind::Filled, 100, out));
}
