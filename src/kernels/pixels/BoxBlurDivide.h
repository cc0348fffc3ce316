#pragma once
// Integer division of a box sum by the box size, done as a multiplication so that the blur loops
// vectorise. Internal to the blur kernels; a header of its own so the tests can check it against
// plain integer division for every sum that can occur.
#include <cstdint>

namespace kernels {
namespace detail {

// sum / (2r + 1) truncated, as a multiplication. With the bias of one half every quotient lies at
// least 0.5 / (2r + 1) away from an integer, far more than the rounding error of the float product
// for sums below 2^22; the tests check every sum for radii up to 1000 against integer division.
struct FloatDivider {
    float inv;
    explicit FloatDivider(int area) : inv(1.0f / float(area)) {}
    uint8_t operator()(int32_t sum) const { return uint8_t(int((float(sum) + 0.5f) * inv)); }
};

// Larger radii: the same in double precision.
struct DoubleDivider {
    double inv;
    explicit DoubleDivider(int area) : inv(1.0 / double(area)) {}
    uint8_t operator()(int32_t sum) const { return uint8_t(int((double(sum) + 0.5) * inv)); }
};

// Largest radius for which FloatDivider is exact (checked by the tests).
constexpr int kMaxFloatRadius = 1000;

} // namespace detail
} // namespace kernels
