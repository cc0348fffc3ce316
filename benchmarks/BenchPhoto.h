#pragma once
// The picture every benchmark works on: 6000 x 4000 with smooth gradients, soft noise and a few
// hard edges, as a photograph has. Built once, in huge-page memory as the editor's own images.
#include "model/image/tmImage.h"

inline constexpr int kBenchWidth = 6000;
inline constexpr int kBenchHeight = 4000;

const tmImage& BenchPhoto();
