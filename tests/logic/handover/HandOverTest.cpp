// The second launch's message: what one end packs the other unpacks the same, and a message
// that breaks the rules is ignored whole rather than opening part of it.
#include "kernels/handover/HandOver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::string_literals;

// The round trip keeps the order of the paths and every byte, including a byte that is not valid
// UTF-8, spaces and commas.
TEST(HandOverTest, PathsComeBackInOrderWithEveryByte) {
    const std::vector<std::string> paths{"/home/ana/IMG_0001.JPG", "/tmp/caf\xe9.png",
                                         "/photos/with space/a,b.jpg"};
    std::string message;
    ASSERT_TRUE(handover::Pack(paths, message));
    std::vector<std::string> back;
    ASSERT_TRUE(handover::Unpack(message.data(), message.size(), back));
    EXPECT_EQ(back, paths);

    // An empty list packs to an empty message, and zero bytes unpack to an empty list with Unpack
    // still returning true.
    ASSERT_TRUE(handover::Pack({}, message));
    EXPECT_TRUE(message.empty());
    EXPECT_TRUE(handover::Unpack(message.data(), 0, back));
    EXPECT_TRUE(back.empty());
}

TEST(HandOverTest, MessagesThatBreakTheRulesAreIgnoredWhole) {
    // One byte longer than kMaxMessageBytes, so this single path is already over the limit.
    const std::string longPath = "/" + std::string(handover::kMaxMessageBytes, 'a');
    const struct {
        const char* name;
        std::string message;
    } cases[] = {
        {"a relative path", "/ok.jpg\0relative.jpg"s},
        {"an empty path between two", "/a.jpg\0\0/b.jpg"s},
        {"a NUL at the end", "/a.jpg\0"s},
        {"a leading NUL", "\0/a.jpg"s},
        {"over the limit", longPath},
    };
    // The cases show the rules: every path is absolute and paths are joined by single NULs, with
    // no NUL leading, trailing or doubled.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The vector starts with a stale entry; a refused message must leave it empty, so nothing
        // from a bad message or from before survives.
        std::vector<std::string> paths{"/stale"};
        EXPECT_FALSE(handover::Unpack(c.message.data(), c.message.size(), paths));
        EXPECT_TRUE(paths.empty());
    }
}

// Pack refuses exactly what Unpack would refuse, and on refusal leaves the output string as it
// was.
TEST(HandOverTest, PackRefusesWhatTheReceiverWouldIgnore) {
    std::string message = "kept";
    EXPECT_FALSE(handover::Pack({"relative.jpg"}, message));
    EXPECT_FALSE(handover::Pack({"/a\0b"s}, message));
    // Two paths of 40 KiB are each fine but over the limit together.
    const std::string big = "/" + std::string(40 * 1024, 'x');
    // Each path is 40 KiB plus one byte; together they are over kMaxMessageBytes.
    EXPECT_FALSE(handover::Pack({big, big}, message));
    EXPECT_EQ(message, "kept");
}

// The uid and the display string follow a fixed prefix; ':' and '/' become '_' while letters,
// digits and '.' stay, and an empty display leaves the name ending in '-'.
TEST(HandOverTest, TheInstanceNameKeepsOnlyFileNameSafeCharacters) {
    EXPECT_EQ(handover::InstanceName(1000, ":0"), "tavrin-mirova-1000-_0");
    EXPECT_EQ(handover::InstanceName(0, "host/x:10.0"), "tavrin-mirova-0-host_x_10.0");
    EXPECT_EQ(handover::InstanceName(5, ""), "tavrin-mirova-5-");
}
