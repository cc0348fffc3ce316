#pragma once
// Counts an image's histograms on a thread of its own, so that no change to the picture waits
// for the information panel.
#include "kernels/pixels/Levels.h"

#include <functional>
#include <memory>
#include <thread>
#include <wx/event.h>
#include <wx/image.h>

class tmHistogramWorker {
public:
    // `counted` gets each result on the GUI thread.
    explicit tmHistogramWorker(std::function<void(const kernels::Histograms&)> counted);
    // Waits for a count under way; its result is dropped.
    ~tmHistogramWorker();
    tmHistogramWorker(const tmHistogramWorker&) = delete;
    tmHistogramWorker& operator=(const tmHistogramWorker&) = delete;

    // Counts `image` once the count under way, if any, is done; a newer request replaces one
    // still waiting, and the older count's result is then dropped as stale.
    void Count(const wxImage& image);
    // Drops the waiting request and the result of the count under way.
    void Forget();
    // Whether a count is under way or waiting.
    bool Busy() const { return m_Thread.joinable(); }

private:
    void Start(const wxImage& image);
    void Finished(const std::shared_ptr<kernels::Histograms>& result);

    std::function<void(const kernels::Histograms&)> m_Counted;
    // Kept while its pixels are read: an image never writes into pixels another one shares, so
    // holding it keeps them alive and unchanged without a copy.
    wxImage m_Counting;
    wxImage m_Next;
    bool m_DropRunning = false;
    std::thread m_Thread;
    // Receives the worker's result on the GUI thread; destroyed, with whatever it still holds,
    // after the thread has ended.
    wxEvtHandler m_Receiver;
};
