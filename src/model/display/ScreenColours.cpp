/*
 * Keeps one screen profile for the whole program with a generation number that rises only when the
 * profile really changes. ScreenConversion remembers the generation and picture profile its
 * transform was made for and remakes it when either differs.
 */
#include "model/display/ScreenColours.h"

namespace {

struct Screen {
    std::vector<std::uint8_t> profile;
    std::uint64_t generation = 1;
};

// Set and read on the GUI thread only, where views draw.
Screen& TheScreen() {
    static Screen screen;
    return screen;
}

} // namespace

void SetScreenColourProfile(const std::vector<std::uint8_t>& icc) {
    Screen& screen = TheScreen();
    // Setting the same profile again keeps the generation, so conversions already made stay in
    // use.
    if (screen.profile == icc)
        return;
    screen.profile = icc;
    ++screen.generation;
}

const std::vector<std::uint8_t>& ScreenColourProfile() {
    return TheScreen().profile;
}

std::uint64_t ScreenColourGeneration() {
    return TheScreen().generation;
}

const colour::RgbTransform* ScreenConversion::For(const std::vector<std::uint8_t>& pictureProfile) {
    const std::uint64_t generation = ScreenColourGeneration();
    // m_Made forces the first build even if the profile and generation match the fresh defaults.
    if (!m_Made || generation != m_Generation || pictureProfile != m_PictureProfile) {
        m_Transform = colour::RgbTransform::Make(pictureProfile, ScreenColourProfile());
        m_PictureProfile = pictureProfile;
        m_Generation = generation;
        m_Made = true;
    }
    return m_Transform.get();
}
