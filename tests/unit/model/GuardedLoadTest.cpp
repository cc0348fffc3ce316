// Loading through the header check and the toolkit's readers: hostile files are refused with a
// reason and without any assertion, real images of every readable format load, and whatever a
// reader asserts or logs during a load makes it fail quietly.
#include "base/Settings.h"
#include "model/files/GuardedLoad.h"
#include "model/files/ScopedAssertRecorder.h"

#include "TestPaths.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/stream.h>

#include <cerrno>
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

std::string Gif(unsigned w, unsigned h, int codeSize) {
    return "GIF89a" + Le16(w) + Le16(h) + std::string(3, '\0') + "\x2c" + Le16(0) + Le16(0) +
           Le16(w) + Le16(h) + std::string(1, '\0') + std::string(1, char(codeSize)) +
           std::string("\x02\x44\x01\x00\x3b", 5);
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
