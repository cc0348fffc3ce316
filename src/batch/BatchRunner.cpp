#include "batch/BatchRunner.h"

#include "base/Settings.h"
#include "batch/BatchFileIO.h"
#include "batch/LogCapture.h"
#include "base/FileNames.h"
#include "model/files/ImageFormats.h"
#include "kernels/decoder/DecoderProcess.h"
#include "kernels/metadata/CameraMetadata.h"
#include "kernels/pixels/Parallel.h"
#include "model/image/tmImage.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <vector>
#include <wx/debug.h>

// Why workers may hold images at all. The toolkit's images count their references with plain
// ints, so an image must never be shared between threads. Here none is: a worker loads its file
// into images of its own, passes them only to Apply on its own thread and saves and destroys
// them there; only file names and result texts cross threads. What loading and saving touch
// besides the image is safe to use from several threads once the main thread has registered the
// image handlers (before any worker starts): the handler list is only read; the handlers of the
// formats we read and write (the GIF writer aside, which we never use) keep their state on the
// stack, not in the shared handler object; the JPEG, PNG and TIFF libraries work on per-call
// state; the log goes to each worker's own target and its enabled flag is per thread; strings
// are std::wstring based in this build, with no shared buffers. The add-ons are shared, but Apply
// only reads them; each file has its own records.

namespace batch {

namespace {

thread_local std::string t_assertion;

void NoteAssertion(const wxString&, int, const wxString&, const wxString& cond,
                   const wxString& msg) {
    if (t_assertion.empty())
        t_assertion = (msg.empty() ? cond : msg).utf8_string();
}

// While a batch runs, a failed toolkit check fails the file it happened in instead of stopping
// for an answer.
class AssertionsFailFiles {
public:
    AssertionsFailFiles() : m_Previous(wxSetAssertHandler(NoteAssertion)) {}
    ~AssertionsFailFiles() { wxSetAssertHandler(m_Previous); }

private:
    wxAssertHandler_t m_Previous;
};

FileOutcome Failed(std::string reason) {
    FileOutcome outcome;
    outcome.reason = std::move(reason);
    return outcome;
}

bool CheckFailed(std::string& reason) {
    if (t_assertion.empty())
        return false;
    reason = "an internal check failed: " + t_assertion;
    return true;
}

FileOutcome ProcessFileUnguarded(const BatchJob& job, const BatchPlan& plan) {
    t_assertion.clear();
    std::string error;
    tmImage image;
    CameraMetadata metadata;
    std::vector<unsigned char> colourProfile;
    int ownQuality = 0;
    if (!LoadBatchImage(job.input, image, metadata, error, &colourProfile, &ownQuality) ||
        CheckFailed(error))
        return Failed(error);
    // As the editor's Save: a JPEG keeps the quality it was saved with unless one was given.
    const int quality =
        plan.quality != kOwnQuality
            ? plan.quality
            : UnchosenSaveQuality(SaveTypeForFileName(FileNameString(job.output)), ownQuality);
    if (!ApplyOperations(plan.operations, image, error) || CheckFailed(error))
        return Failed(error);
    FileOutcome done{true, {}, {}};
    if (!SaveBatchImage(image, job.output, quality, plan.outputMode, metadata, error, &done.note,
                        &colourProfile) ||
        CheckFailed(error))
        return Failed(error);
    return done;
}

} // namespace

FileOutcome ProcessFile(const BatchJob& job, const BatchPlan& plan) {
    try {
        return ProcessFileUnguarded(job, plan);
    } catch (const std::bad_alloc&) {
        return Failed("not enough memory for this picture");
    } catch (const std::exception& e) {
        return Failed(e.what());
    }
}

BatchSummary RunBatch(const BatchPlan& plan, BatchProgress& progress) {
    const auto started = std::chrono::steady_clock::now();
    const size_t total = plan.jobs.size();
    progress.Begin(total);
    AssertionsFailFiles assertions;
    kernels::SetThreadCount(plan.kernelThreads);
    settings::SetConcurrentDecodes(plan.workers);
    // One decoder server forks a helper for every worker's file.
    decoder::StartDecoderServer();

    std::atomic<size_t> next{0};
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::pair<size_t, FileOutcome>> finished;

    auto work = [&] {
        LogCapture strayMessages; // this thread's own log target for as long as it works
        for (size_t i = next++; i < total; i = next++) {
            FileOutcome outcome = ProcessFile(plan.jobs[i], plan);
            std::lock_guard<std::mutex> hold(lock);
            finished.emplace_back(i, std::move(outcome));
            changed.notify_one();
        }
    };
    std::vector<std::thread> workers;
    for (int w = 0; w < plan.workers; ++w) {
        try {
            workers.emplace_back(work);
        } catch (const std::system_error&) {
            break; // fewer threads than asked for: the ones running take all files
        }
    }
    if (workers.empty())
        work(); // no thread to be had at all: do it here, reporting at the end

    BatchSummary summary;
    size_t reported = 0;
    while (reported < total) {
        std::deque<std::pair<size_t, FileOutcome>> batch;
        {
            std::unique_lock<std::mutex> hold(lock);
            changed.wait_for(hold, std::chrono::milliseconds(250),
                             [&] { return !finished.empty(); });
            batch.swap(finished);
        }
        for (const auto& [index, outcome] : batch) {
            ++reported;
            ++(outcome.ok ? summary.succeeded : summary.failed);
            progress.FileDone(plan.jobs[index], outcome);
        }
        progress.Tick();
    }
    for (std::thread& t : workers)
        t.join();
    kernels::SetThreadCount(0);
    // Reaped here, the server's CPU time counts with the command's own.
    decoder::StopDecoderServer();
    summary.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    progress.End(summary);
    return summary;
}

} // namespace batch
