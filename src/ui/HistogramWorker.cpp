#include "ui/HistogramWorker.h"

#include "kernels/pixels/Parallel.h"

#include <utility>

tmHistogramWorker::tmHistogramWorker(std::function<void(const kernels::Histograms&)> counted)
    : m_Counted(std::move(counted)) {}

tmHistogramWorker::~tmHistogramWorker() {
    if (m_Thread.joinable())
        m_Thread.join();
}

void tmHistogramWorker::Count(const wxImage& image) {
    if (!image.IsOk()) {
        Forget();
        m_Counted(kernels::Histograms{});
        return;
    }
    if (m_Thread.joinable()) {
        m_Next = image;
        m_DropRunning = true;
        return;
    }
    Start(image);
}

void tmHistogramWorker::Forget() {
    m_Next = wxImage();
    if (m_Thread.joinable())
        m_DropRunning = true;
}

void tmHistogramWorker::Start(const wxImage& image) {
    m_DropRunning = false;
    m_Counting = image;
    // The thread gets plain pointers only: the toolkit's images are not to be touched there.
    const unsigned char* rgb = m_Counting.GetData();
    const size_t pixels = size_t(m_Counting.GetWidth()) * size_t(m_Counting.GetHeight());
    wxEvtHandler* receiver = &m_Receiver;
    m_Thread = std::thread([this, rgb, pixels, receiver] {
        // One core of its own: the kernels' shared workers stay free for a change made
        // meanwhile on the GUI thread, which would otherwise run alone.
        const kernels::SerialScope alone;
        auto result = std::make_shared<kernels::Histograms>();
        kernels::CountHistograms(rgb, pixels, *result);
        receiver->CallAfter([this, result] { Finished(result); });
    });
}

void tmHistogramWorker::Finished(const std::shared_ptr<kernels::Histograms>& result) {
    m_Thread.join();
    m_Counting = wxImage();
    const bool drop = m_DropRunning;
    if (m_Next.IsOk()) {
        const wxImage next = std::exchange(m_Next, wxImage());
        Start(next);
    } else {
        m_DropRunning = false;
    }
    if (!drop)
        m_Counted(*result);
}
