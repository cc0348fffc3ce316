#pragma once
#include <chrono>
#include <functional>

// Runs `work` on a worker thread while the GUI thread keeps handling events (painting, timers,
// the menus of other windows) in a nested event loop, and returns once the work is done, so a
// caller that needs the result at once still gets it. Work that ends within `quickWait` returns
// without entering the loop at all: small jobs stay as immediate as a plain call.
//
// `work` must not create, copy or destroy toolkit images, bitmaps or windows (their reference
// counts are plain ints owned by the GUI thread); hand it raw pointers to data that the GUI
// thread leaves alone until this returns. If no thread can be started, `work` runs right here.
void RunWhileResponsive(const std::function<void()>& work,
                        std::chrono::milliseconds quickWait = std::chrono::milliseconds(30));
