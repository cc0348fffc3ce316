// Arbitrary text in a Resize field and an arbitrary image shape: the parse accepts only whole
// decimal numbers, never gives more than the largest typed side, and the coupled side is computed
// without undefined arithmetic (the sanitizer watches the float-to-int conversions).
#include "addons/adjust/ResizeFields.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "resize field broke its promise: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const int width = input.ConsumeIntegralInRange<int>(1, 1 << 30);
    const int height = input.ConsumeIntegralInRange<int>(1, 1 << 30);
    const std::string typed = input.ConsumeRemainingBytesAsString();
    // The dialog keeps the ratio in single precision.
    const float ratio = float(double(height) / double(width));

    for (const wxString& text : {wxString::FromUTF8(typed.data(), typed.size()),
                                 wxString::From8BitData(typed.data(), typed.size())}) {
        long value = 0;
        if (!resizefields::ParseSide(text, value))
            continue;
        Require(value <= resizefields::kMaxTypedSide, "a side above the largest typed one");
        Require(value >= long(INT32_MIN), "a side below 32 bits");
        // Plain ASCII digits must read as exactly their number.
        long plain = 0;
        const auto [end, error] = std::from_chars(typed.data(), typed.data() + typed.size(), plain);
        if (error == std::errc() && end == typed.data() + typed.size() && plain >= 0 &&
            plain <= resizefields::kMaxTypedSide)
            Require(value == plain, "digits read as another number");
        const int other = resizefields::HeightForWidth(ratio, value);
        const int back = resizefields::WidthForHeight(ratio, value);
        // Neither may flip sign against the typed side.
        Require(value < 0 || (other >= 0 && back >= 0), "coupled side changed sign");
    }
    return 0;
}
