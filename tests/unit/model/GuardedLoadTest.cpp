// Loading through the header check and the toolkit's readers: hostile files are refused with a
// reason and without any assertion, real images of every readable format load, and whatever a
// reader asserts or logs during a load makes it fail quietly.
#include "base/Settings.h"
#include "model/files/GuardedLoad.h"
#include "model/files/ScopedAssertRecorder.h"

#include "TestPaths.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/imagxpm.h>
#include <wx/log.h>
#include <wx/stream.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::uint64_t kLimit = settings::MaxImagePixels();
int g_Asserts = 0;
void CountAssert(const wxString&, int, const wxString&, const wxString&, const wxString&) {
    ++g_Asserts;
}

// Counts assertions that reach the handler in force and log messages that reach the log.
class Watch {
public:
    Watch() : m_Previous(wxSetAssertHandler(CountAssert)), m_Log(wxLog::SetActiveTarget(&m_Sink)) {
        g_Asserts = 0;
    }
    ~Watch() {
        wxSetAssertHandler(m_Previous);
        wxLog::SetActiveTarget(m_Log);
    }
    int Logged() const { return m_Sink.count; }

private:
    struct Sink : wxLog {
        int count = 0;
        void DoLogRecord(wxLogLevel, const wxString&, const wxLogRecordInfo&) override { ++count; }
    };
    wxAssertHandler_t m_Previous;
    Sink m_Sink;
    wxLog* m_Log;
};

std::string Le16(unsigned v) {
    return std::string{char(v & 0xFF), char(v >> 8)};
}

// One frame with a global colour table of two colours.
std::string Gif(unsigned w, unsigned h, int codeSize) {
    return "GIF89a" + Le16(w) + Le16(h) + std::string("\x80\0\0", 3) + std::string(3, '\0') +
           std::string(3, '\xff') + "\x2c" + Le16(0) + Le16(0) + Le16(w) + Le16(h) +
           std::string(1, '\0') + std::string(1, char(codeSize)) +
           std::string("\x02\x44\x01\x00\x3b", 5);
}

// A GIF of `w` x `h` whose every pixel is a literal 9-bit code (a clear code every 250, so the
// codes never widen): about 9/8 bytes a pixel, so a large one is megabytes long.
std::string UncompressedGif(unsigned w, unsigned h) {
    std::string out = "GIF89a" + Le16(w) + Le16(h) + std::string("\xf7\0\0", 3);
    for (int i = 0; i < 256; ++i)
        out += std::string{char(i), char(255 - i), char(i / 2)};
    out += "\x2c" + Le16(0) + Le16(0) + Le16(w) + Le16(h) + std::string(1, '\0') + "\x08";
    std::string data;
    std::uint32_t bits = 0, count = 0;
    auto put = [&](unsigned code) {
        bits |= code << count;
        for (count += 9; count >= 8; count -= 8, bits >>= 8)
            data += char(bits & 0xFF);
    };
    const std::uint64_t pixels = std::uint64_t(w) * h;
    for (std::uint64_t i = 0; i < pixels; ++i) {
        if (i % 250 == 0)
            put(256);
        put(unsigned(i * 7 % 256));
    }
    put(257);
    if (count > 0)
        data += char(bits & 0xFF);
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - at);
        out += char(n) + data.substr(at, n);
    }
    return out + std::string(1, '\0') + ";";
}

std::string Bmp(int w, int h) {
    std::string out = "BM" + std::string(8, '\0') + Le16(54) + Le16(0) + Le16(40) + Le16(0);
    out += Le16(unsigned(w) & 0xFFFF) + Le16(unsigned(w) >> 16 & 0xFFFF);
    out += Le16(unsigned(h) & 0xFFFF) + Le16(unsigned(h) >> 16 & 0xFFFF);
    return out + Le16(1) + Le16(24) + std::string(24, '\0');
}

std::string WriteFile(const std::string& name, const std::string& bytes) {
    static const std::string dir = MakeTempDir("guarded-load");
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// A reader for files starting "TEST" that misbehaves as the first byte after it says.
class MisbehavingHandler : public wxImageHandler {
public:
    MisbehavingHandler() {
        SetName("misbehaving");
        SetExtension("tst");
        SetType(wxBITMAP_TYPE_ANY);
    }
    bool LoadFile(wxImage* image, wxInputStream& stream, bool, int) override {
        char head[5];
        stream.Read(head, 5);
        if (head[4] == 'L') {
            wxLogError("Broken strip %d.", 7);
            return false;
        }
        wxFAIL_MSG("impossible state");
        image->Create(1, 1); // and carries on, as the toolkit's readers do
        return true;
    }

protected:
    bool DoCanRead(wxInputStream& stream) override {
        char head[4];
        return stream.Read(head, 4).LastRead() == 4 && std::memcmp(head, "TEST", 4) == 0;
    }
};

} // namespace

TEST(GuardedLoadTest, HostileFilesAreRefusedBeforeAnyReaderAsserts) {
    const struct {
        const char* name;
        std::string bytes;
        const char* reasonPart;
    } cases[] = {
        {"pnm maxval 0 (the reader divides by it)",
         std::string("P6\n2 2\n0\n") + std::string(12, '\0'), "maximum value 0"},
        {"pnm 0 x 0", "P6\n0 0\n255\n", "0 x 0"},
        {"pnm negative", "P6\n-2 2\n255\n" + std::string(12, '\0'), "negative"},
        {"pnm 100000 square", "P6\n100000 100000\n255\n", "100000 x 100000"},
        // Within 32 bits, but 3 GB: the toolkit asserts on it, whatever the machine's memory.
        {"pnm 1 x 10^9", "P6\n1 1000000000\n255\n", "1 x 1000000000 pixels is more than"},
        {"bmp 0 x 0", Bmp(0, 0), "0 x 0"},
        {"gif 65535 square", Gif(65535, 65535, 2), "65535 x 65535"},
        {"gif lzw 12", Gif(1, 1, 12), "LZW code size 12"},
        {"xpm 99999 characters per pixel",
         "/* XPM */\nstatic char *x[] = {\n\"1 1 1 99999\",\n\"a c #000000\",\n\"a\"};\n",
         "99999 characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Watch watch;
        wxImage image(2, 2);
        wxString reason;
        EXPECT_FALSE(LoadImageBytesGuarded(c.bytes.data(), c.bytes.size(), kLimit, image, &reason));
        EXPECT_TRUE(reason.Contains(c.reasonPart)) << reason;
        EXPECT_EQ(image.GetSize(), wxSize(2, 2)) << "the image given must stay as it was";
        EXPECT_EQ(g_Asserts, 0);
        EXPECT_EQ(watch.Logged(), 0);
        // Named .jpg, the same bytes are read by their content and refused just the same.
        const std::string path = WriteFile("hostile.jpg", c.bytes);
        EXPECT_FALSE(LoadImageGuarded(path, image, &reason));
        EXPECT_TRUE(reason.Contains(c.reasonPart)) << reason;
        EXPECT_EQ(g_Asserts, 0);
    }
}

TEST(GuardedLoadTest, EveryWritableFormatLoadsBackThroughTheGuard) {
    wxImage source(7, 5);
    for (int i = 0; i < 7 * 5 * 3; ++i)
        source.GetData()[i] = static_cast<unsigned char>(i * 37);
    const struct {
        const char* name;
        wxBitmapType type;
    } formats[] = {{"a.bmp", wxBITMAP_TYPE_BMP},  {"a.png", wxBITMAP_TYPE_PNG},
                   {"a.jpg", wxBITMAP_TYPE_JPEG}, {"a.pcx", wxBITMAP_TYPE_PCX},
                   {"a.pnm", wxBITMAP_TYPE_PNM},  {"a.tif", wxBITMAP_TYPE_TIFF},
                   {"a.xpm", wxBITMAP_TYPE_XPM},  {"a.tga", wxBITMAP_TYPE_TGA},
                   {"a.ico", wxBITMAP_TYPE_ICO},  {"a.cur", wxBITMAP_TYPE_CUR}};
    const std::string dir = MakeTempDir("guarded-formats");
    for (const auto& f : formats) {
        SCOPED_TRACE(f.name);
        const std::string path = dir + "/" + f.name;
        ASSERT_TRUE(source.SaveFile(path, f.type));
        Watch watch;
        wxImage loaded;
        wxString reason;
        EXPECT_TRUE(LoadImageGuarded(path, loaded, &reason)) << reason;
        EXPECT_EQ(loaded.GetSize(), wxSize(7, 5));
        EXPECT_EQ(g_Asserts, 0);
    }
    // And a GIF, which the toolkit cannot write in colour.
    const std::string gif = Gif(1, 1, 2);
    wxImage loaded;
    EXPECT_TRUE(LoadImageBytesGuarded(gif.data(), gif.size(), kLimit, loaded, nullptr));
    EXPECT_EQ(loaded.GetSize(), wxSize(1, 1));
}

TEST(GuardedLoadTest, AReaderThatAssertsOrLogsFailsTheLoadQuietly) {
    auto* handler = new MisbehavingHandler;
    wxImage::InsertHandler(handler);
    const struct {
        std::string bytes;
        const char* reason;
        int assertsPassedOn;
    } cases[] = {
        {"TESTA", "its reader found it inconsistent", 1},
        {"TESTL", "broken strip 7", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        Watch watch;
        wxImage image;
        wxString reason;
        EXPECT_FALSE(LoadImageBytesGuarded(c.bytes.data(), c.bytes.size(), kLimit, image, &reason));
        EXPECT_FALSE(image.IsOk());
        EXPECT_EQ(reason, c.reason);
        // The assertion still reaches the handler in force (the program's, or a test's).
        EXPECT_EQ(g_Asserts, c.assertsPassedOn);
        EXPECT_EQ(watch.Logged(), 0) << "the reader's log text must not reach the user";
    }
    wxImage::RemoveHandler(handler->GetName());
}

TEST(GuardedLoadTest, AFileThatCannotBeReadGivesTheSystemsReason) {
    wxImage image;
    wxString reason;
    EXPECT_FALSE(LoadImageGuarded(MakeTempDir("guarded-missing") + "/none.png", image, &reason));
    // The system's own words, in whatever language it speaks, only set as the end of a sentence.
    EXPECT_EQ(reason.Lower(), wxString(std::strerror(ENOENT)).Lower());
    EXPECT_FALSE(image.IsOk());
}

TEST(GuardedLoadTest, NestedRecordersEachCountAndTheOuterHandlerHearsOnce) {
    const wxAssertHandler_t previous = wxSetAssertHandler(CountAssert);
    g_Asserts = 0;
    {
        ScopedAssertRecorder outer;
        {
            ScopedAssertRecorder inner;
            wxFAIL_MSG("first");
            EXPECT_EQ(inner.Count(), 1);
            EXPECT_TRUE(inner.First().Contains("first"));
        }
        wxFAIL_MSG("second");
        EXPECT_EQ(outer.Count(), 2);
        EXPECT_TRUE(outer.First().Contains("first"));
    }
    EXPECT_EQ(g_Asserts, 2);
    EXPECT_EQ(wxSetAssertHandler(previous), &CountAssert) << "the handler in force came back";
}

// Every input a fuzz run ever crashed the readers with stays refused or loads cleanly, under the
// pixel limit the fuzzer ran with.
TEST(GuardedLoadTest, KeptFuzzFindingsLoadWithoutAnAssertion) {
    const std::uint64_t kFuzzPixelLimit = 16u << 20;
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TM_FUZZ_REGRESSIONS_DIR "/load")) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        Watch watch;
        wxImage image;
        wxString reason;
        const bool loaded =
            LoadImageBytesGuarded(bytes.data(), bytes.size(), kFuzzPixelLimit, image, &reason);
        EXPECT_EQ(loaded, reason.empty()) << reason;
        EXPECT_EQ(g_Asserts, 0);
        ++replayed;
    }
    EXPECT_GT(replayed, 0) << "the kept inputs are part of the repository";
}

// The header check walks a GIF's codes to the end of the file, however long it is: a valid one of
// several megabytes (more than the 64 chunks the file source once stopped at) opens whole.
TEST(GuardedLoadTest, AGifOfSeveralMegabytesIsReadToItsEnd) {
    const std::string bytes = UncompressedGif(2000, 2000);
    ASSERT_GT(bytes.size(), std::size_t(64) * 64 * 1024);
    const std::string path = WriteFile("large.gif", bytes);
    Watch watch;
    wxImage image;
    wxString reason;
    ASSERT_TRUE(LoadImageGuarded(path, image, &reason)) << reason;
    EXPECT_EQ(image.GetSize(), wxSize(2000, 2000));
    const unsigned char* last = image.GetData() + (std::size_t(2000) * 2000 - 1) * 3;
    const int colour = int((std::uint64_t(2000) * 2000 - 1) * 7 % 256);
    EXPECT_EQ(last[0], colour);
    EXPECT_EQ(last[1], 255 - colour);
    EXPECT_EQ(g_Asserts, 0);
}

// A JPEG whose data runs out opens in the editor with a notice, and the batch's reading of it
// says so; a whole one gives no notice.
TEST(GuardedLoadTest, AJpegThatEndsEarlyOpensWithANotice) {
    wxImage picture(64, 48);
    for (int i = 0; i < 64 * 48 * 3; ++i)
        picture.GetData()[i] = static_cast<unsigned char>(i * 13);
    const std::string whole = WriteFile("whole.jpg", "");
    ASSERT_TRUE(picture.SaveFile(whole, wxBITMAP_TYPE_JPEG));
    std::ifstream in(whole, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const std::string cut = WriteFile("cut.jpg", bytes.substr(0, bytes.size() / 2));
    for (const auto& [path, endsEarly] : {std::pair{whole, false}, std::pair{cut, true}}) {
        SCOPED_TRACE(path);
        Watch watch;
        wxImage image;
        wxString reason, notice;
        ASSERT_TRUE(LoadImageGuarded(path, image, &reason, &notice)) << reason;
        EXPECT_EQ(image.GetSize(), wxSize(64, 48));
        EXPECT_EQ(notice, endsEarly ? "the file ends early" : "");
        wxImage own;
        EXPECT_EQ(ReadWithOwnReader(path, own, &reason),
                  endsEarly ? OwnRead::EndsEarly : OwnRead::Read);
        // The batch asks before decoding: a file that ends early is refused there and then.
        reason.clear();
        EXPECT_EQ(ImageFileMayBeRead(path, &reason), !endsEarly);
        EXPECT_EQ(reason, endsEarly ? "the file ends early" : "");
    }
}

// XPM files are read by the program's own reader: what the toolkit writes comes back exactly, with
// rows far longer than the 30 characters at which the toolkit's reader goes wrong.
TEST(GuardedLoadTest, XpmFilesReadBackExactlyWithTheirMask) {
    wxImage source(70, 3);
    for (int i = 0; i < 70 * 3; ++i) {
        unsigned char* p = source.GetData() + 3 * i;
        p[0] = static_cast<unsigned char>(i * 29);
        p[1] = static_cast<unsigned char>(i * 3);
        p[2] = static_cast<unsigned char>(i % 7 * 40);
    }
    source.SetRGB(5, 1, 1, 2, 3);
    source.SetMaskColour(1, 2, 3);
    const std::string path = WriteFile("written.xpm", "");
    ASSERT_TRUE(source.SaveFile(path, wxBITMAP_TYPE_XPM));
    Watch watch;
    wxImage image;
    wxString reason;
    ASSERT_TRUE(LoadImageGuarded(path, image, &reason)) << reason;
    ASSERT_EQ(image.GetSize(), source.GetSize());
    ASSERT_TRUE(image.HasMask());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 70; ++x) {
            if (source.IsTransparent(x, y)) {
                EXPECT_TRUE(image.IsTransparent(x, y)) << x << ", " << y;
                continue;
            }
            EXPECT_FALSE(image.IsTransparent(x, y)) << x << ", " << y;
            EXPECT_EQ(image.GetRed(x, y), source.GetRed(x, y)) << x << ", " << y;
            EXPECT_EQ(image.GetGreen(x, y), source.GetGreen(x, y)) << x << ", " << y;
            EXPECT_EQ(image.GetBlue(x, y), source.GetBlue(x, y)) << x << ", " << y;
        }
    EXPECT_EQ(g_Asserts, 0);
}

TEST(GuardedLoadTest, XpmColoursAndCodesAsWrittenByHand) {
    auto xpm = [](const std::string& values, const std::string& colours, const std::string& rows) {
        return "/* XPM */\nstatic char *x[] = {\n\"" + values + "\",\n" + colours + rows + "};\n";
    };
    const struct {
        const char* name;
        std::string bytes;
        unsigned char rgb[3];   // of the first pixel, when it loads
        const char* reasonPart; // when it does not
    } cases[] = {
        {"short hex", xpm("1 1 1 1", "\"a c #F80\",\n", "\"a\"\n"), {0xFF, 0x88, 0x00}, nullptr},
        {"long hex",
         xpm("1 1 1 1", "\"a c #1234ABCDEF00\",\n", "\"a\"\n"),
         {0x12, 0xAB, 0xEF},
         nullptr},
        {"named", xpm("1 1 1 1", "\"a c red\",\n", "\"a\"\n"), {255, 0, 0}, nullptr},
        {"grey level",
         xpm("1 1 1 1", "\"a c grey100 s edge\",\n", "\"a\"\n"),
         {255, 255, 255},
         nullptr},
        {"grey key only",
         xpm("1 1 1 1", "\"a g #102030\",\n", "\"a\"\n"),
         {0x10, 0x20, 0x30},
         nullptr},
        {"three-character codes",
         xpm("2 1 2 3", "\"ab# c #000000\",\n\"xy  c #0000FF\",\n", "\"xy ab#\"\n"),
         {0, 0, 255},
         nullptr},
        {"unknown colour name",
         xpm("1 1 1 1", "\"a c notacolour\",\n", "\"a\"\n"),
         {},
         "colour line 1"},
        {"code without a colour", xpm("2 1 1 1", "\"a c red\",\n", "\"ab\"\n"), {}, "no colour"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Watch watch;
        wxImage image;
        wxString reason;
        const bool loaded =
            LoadImageBytesGuarded(c.bytes.data(), c.bytes.size(), kLimit, image, &reason);
        EXPECT_EQ(loaded, c.reasonPart == nullptr) << reason;
        if (loaded) {
            EXPECT_EQ(image.GetRed(0, 0), c.rgb[0]);
            EXPECT_EQ(image.GetGreen(0, 0), c.rgb[1]);
            EXPECT_EQ(image.GetBlue(0, 0), c.rgb[2]);
        } else {
            EXPECT_TRUE(reason.Contains(c.reasonPart)) << reason;
        }
        EXPECT_EQ(g_Asserts, 0);
        EXPECT_EQ(watch.Logged(), 0);
    }
}
