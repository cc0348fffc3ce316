// One running editor: a second launch hands its files to the first and ends; without the user's
// runtime folder, or with --new-instance, every launch is an editor of its own.
#include "GuiTestSupport.h"

#include "app/SingleInstance.h"

#include "EditorProcess.h"
#include "TestPaths.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <wx/image.h>

namespace {

// The editor under test stands in for the first one: it listens in a runtime folder of the test's
// own, as the user's session would give it.
class SingleInstanceTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        m_Runtime = MakeTempDir("runtime");
        ASSERT_EQ(::chmod(m_Runtime.c_str(), 0700), 0);
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        m_HadRuntime = old != nullptr;
        if (old)
            m_OldRuntime = old;
        setenv("XDG_RUNTIME_DIR", m_Runtime.c_str(), 1);
    }
    void TearDown() override {
        if (m_HadRuntime)
            setenv("XDG_RUNTIME_DIR", m_OldRuntime.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        GuiTest::TearDown();
    }

    std::string RuntimeVariable() const { return "XDG_RUNTIME_DIR=" + m_Runtime; }

    // Waits, handling events (the first editor must answer), until `second` has ended.
    static int ExitStatusOf(EditorProcess& second) {
        WaitUntil([&] { return !second.Running(); }, 20000);
        return second.WaitForExit(0);
    }

    std::string m_Runtime;
    std::string m_OldRuntime;
    bool m_HadRuntime = false;
};

} // namespace

TEST_F(SingleInstanceTest, ASecondLaunchHandsItsFilesOverAsAbsolutePathsAndEnds) {
    tmSingleInstance first;
    ASSERT_FALSE(first.HandOver({}));
    std::vector<wxArrayString> opened;
    int raised = 0;
    first.Listen([&](const wxArrayString& files) { opened.push_back(files); }, [&] { ++raised; });

    const wxString photo = WriteTempImage(wxImage(8, 6), "handed over.png");
    EditorProcess second({photo.utf8_string(), "relative.png"}, {RuntimeVariable()}, true);
    ASSERT_TRUE(second.Started());
    const int status = ExitStatusOf(second);
    ASSERT_TRUE(WIFEXITED(status)) << second.StandardError();
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(WaitUntil([&] { return raised == 1; }));
    ASSERT_EQ(opened.size(), 1u);
    ASSERT_EQ(opened[0].size(), 2u);
    EXPECT_EQ(opened[0][0], photo);
    // Made absolute by the launch that knew what it meant.
    EXPECT_TRUE(opened[0][1].StartsWith("/")) << opened[0][1];
    EXPECT_TRUE(opened[0][1].EndsWith("/relative.png")) << opened[0][1];

    // Without files it only brings the running editor to the front.
    EditorProcess third({}, {RuntimeVariable()}, true);
    EXPECT_TRUE(WIFEXITED(ExitStatusOf(third)));
    EXPECT_TRUE(WaitUntil([&] { return raised == 2; }));
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(SingleInstanceTest, NewInstanceOrNoRuntimeFolderStartsAnEditorOfItsOwn) {
    tmSingleInstance first;
    int calls = 0;
    first.Listen([&](const wxArrayString&) { ++calls; }, [&] { ++calls; });

    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::string runtime;
    } cases[] = {
        {"--new-instance", {"--new-instance"}, RuntimeVariable()},
        {"no runtime folder", {}, "XDG_RUNTIME_DIR="},
        // Another user's folder, or one others may enter, is no place for the socket.
        {"a folder open to others", {}, "XDG_RUNTIME_DIR=/tmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditorProcess other(c.arguments, {c.runtime}, true);
        EXPECT_FALSE(other.WaitForWindow("^Tavrin Mirova").empty()) << other.StandardError();
        EXPECT_TRUE(other.Running());
    }
    PumpEvents(50);
    EXPECT_EQ(calls, 0);
}
