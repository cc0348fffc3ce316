#pragma once
// A picture's ICC colour profile as the program keeps it: the profile's bytes, empty for none
// (the picture is then taken as sRGB). The pixels are RGB once read, so only an RGB profile
// describes them; any other kind is dropped when the file is read.
#include <cstddef>
#include <string>
#include <vector>

// Profiles beyond this are refused: real RGB profiles take a few kilobytes, the largest (with
// lookup tables) about a megabyte.
inline constexpr std::size_t kMaxColourProfileBytes = std::size_t(4) << 20;

// The bytes at `data` when lcms2 reads them as an RGB profile of at most kMaxColourProfileBytes;
// empty otherwise. For untrusted bytes: run it in the decoder helper only.
std::vector<unsigned char> UsableRgbProfile(const unsigned char* data, std::size_t size);

// Whether the header of `icc` declares an RGB profile of exactly its size: the program's check of
// a profile the decoder helper sent, which parses nothing.
bool LooksLikeRgbProfile(const unsigned char* data, std::size_t size);

// The name a user knows the profile by: its English description ("Adobe RGB (1998)"), "sRGB"
// for none, "Unnamed profile" when it has no readable description.
std::string ColourProfileName(const std::vector<unsigned char>& icc);
