/*
 * Turns a BatchRequest into a BatchPlan or one refusal line before any file is written. MakePlan
 * parses the operations, checks the options and how they combine, and vets the inputs. It then
 * derives each output name and refuses names that cannot be saved, hit an input, already exist or
 * collide. Paths are compared through Identity or NameIdentity so differently spelt names of one
 * file match. Every check stops at the first failure through Refuse.
 */
#include "batch/BatchPlan.h"

#include "base/FileNames.h"
#include "model/files/ImageFormats.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace batch {

namespace {

bool Refuse(std::string& refusal, std::string why) {
    refusal = std::move(why);
    return false;
}

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

// Asks the writer lookup with a dummy file name, so the same rule decides here as at save time.
bool CanSaveExtension(const std::string& extension) {
    return SaveTypeForFileName(FileNameString("x." + extension)) != wxBITMAP_TYPE_INVALID;
}

bool WritableFolder(const fs::path& folder) {
    // Creating a file needs write and search permission on its folder; an empty parent, as for a
    // bare file name, means the current folder.
    return access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) == 0;
}

// The same file however it is named (relative, through links); the name itself for files that
// do not exist yet.
std::string Identity(const fs::path& path) {
    std::error_code ec;
    // Made absolute first so relative names resolve against the current folder; weakly_canonical
    // resolves links in the existing part and keeps the rest as written. On error the lexically
    // normal name is used.
    fs::path canonical = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return ec ? path.lexically_normal().string() : canonical.string();
}

// The name an output takes in its folder: a link there is replaced, not followed, so it is the
// name and not the file the link names that must not collide.
std::string NameIdentity(const fs::path& path) {
    // Only the folder is resolved and the file name is appended as written, so a link at the
    // output name is compared by its own name.
    return (fs::path(Identity(path.parent_path().empty() ? "." : path.parent_path())) /
            path.filename())
        .string();
}

bool CheckInputs(const std::vector<std::string>& files, std::string& refusal) {
    if (files.empty())
        return Refuse(refusal, "no input files (name them after --)");
    std::map<std::string, std::string> seen;
    for (const std::string& file : files) {
        std::error_code ec;
        // status follows links, so a link to a regular file passes as that file and a broken link
        // reads as missing.
        const fs::file_status status = fs::status(file, ec);
        if (!fs::exists(status))
            return Refuse(refusal, "input " + Quoted(file) + " does not exist");
        if (fs::is_directory(status))
            return Refuse(refusal, "input " + Quoted(file) + " is a folder, not a file");
        if (!fs::is_regular_file(status))
            return Refuse(refusal, "input " + Quoted(file) + " is not a regular file");
        const auto [at, fresh] = seen.emplace(Identity(file), file);
        if (!fresh)
            return Refuse(refusal, "input " + Quoted(file) + " is listed twice (also as " +
                                       Quoted(at->second) + ")");
    }
    return true;
}

} // namespace

void ChooseParallelism(size_t files, int jobs, int cores, int& workers, int& kernelThreads) {
    // Example: 3 files, jobs 0, 8 cores give 3 workers and 8/3 = 2 kernel threads; 20 files give 8
    // workers with 1 thread each. Zero files still give 1 worker.
    cores = std::max(1, cores);
    const int wanted = jobs > 0 ? jobs : cores;
    workers = int(std::max<size_t>(1, std::min<size_t>(size_t(wanted), files)));
    kernelThreads = std::max(1, cores / workers);
}

bool MakePlan(const BatchRequest& request, const cAddOnHandler& registry, int cores,
              BatchPlan& plan, std::string& refusal) {
    plan = BatchPlan{};
    for (const std::string& text : request.operations) {
        Operation op;
        std::string error;
        if (!ParseOperation(registry, text, op, error))
            return Refuse(refusal, error);
        plan.operations.push_back(std::move(op));
    }
    if (request.quality && (*request.quality < 1 || *request.quality > 100))
        return Refuse(refusal, "--quality must lie between 1 and 100");
    if (request.jobs < 0)
        return Refuse(refusal, "--jobs must be at least 1");
    if (request.inPlace && !request.outputDir.empty())
        return Refuse(refusal, "--in-place and -o exclude each other: write back or elsewhere");
    if (request.inPlace && !request.extension.empty())
        return Refuse(refusal, "--in-place writes every file under its own name; -x cannot "
                               "be used with it");
    if (!request.inPlace && request.outputDir.empty())
        return Refuse(refusal, "no output folder: give -o OUTDIR (or --in-place)");
    if (!CheckInputs(request.files, refusal))
        return false;

    std::string extension = request.extension;
    // The dot is dropped for the checks and the output name, but the refusal quotes -x as typed.
    if (!extension.empty() && extension.front() == '.')
        extension.erase(0, 1);
    if (!request.extension.empty() && !CanSaveExtension(extension))
        return Refuse(refusal, "-x " + request.extension +
                                   ": this program cannot write that kind of file (it writes "
                                   "avif, bmp, cur, ico, jpeg, jpg, jxl, pcx, png, tif, tiff, "
                                   "webp and xpm)");

    const fs::path outDir = request.outputDir;
    if (!request.inPlace) {
        std::error_code ec;
        if (!fs::is_directory(outDir, ec))
            return Refuse(refusal, "output folder " + Quoted(request.outputDir) +
                                       " does not exist or is not a folder");
        if (!WritableFolder(outDir))
            return Refuse(refusal,
                          "output folder " + Quoted(request.outputDir) + " is not writable");
    }

    // All inputs are collected first, so an output is checked against inputs listed after it too.
    std::map<std::string, std::string> inputs;
    for (const std::string& file : request.files)
        inputs.emplace(Identity(file), file);
    std::map<std::string, std::string> outputs;
    for (const std::string& file : request.files) {
        const fs::path input = file;
        BatchJob job;
        job.input = file;
        if (request.inPlace) {
            job.output = file;
            if (!WritableFolder(input.parent_path()))
                return Refuse(refusal, "the folder of " + Quoted(file) +
                                           " is not writable, so it cannot be written back");
        } else {
            const std::string ext =
                extension.empty() ? input.extension().string() : "." + extension;
            // Only the stem is kept, so with -x png the inputs a.jpg and a.png both become
            // OUTDIR/a.png and are refused below as a collision.
            job.output = (outDir / (input.stem().string() + ext)).string();
        }
        std::string outExt = fs::path(job.output).extension().string();
        if (!outExt.empty())
            outExt.erase(0, 1);
        // This check runs even without -x, because an input is read by content and its own
        // extension may have no writer.
        if (!CanSaveExtension(outExt))
            return Refuse(refusal, "cannot write " + Quoted(job.output) +
                                       ": this program does not save that kind of file; choose "
                                       "one with -x (e.g. -x png)");
        // In place, Identity follows links because RewriteTarget writes the file a link names.
        // Otherwise NameIdentity is used, because a link at the name is replaced.
        const std::string id = request.inPlace ? Identity(job.output) : NameIdentity(job.output);
        if (!request.inPlace) {
            const auto clash = inputs.find(id);
            if (clash != inputs.end())
                return Refuse(refusal, "output " + Quoted(job.output) + " would overwrite input " +
                                           Quoted(clash->second) + " (use --in-place for that)");
            std::error_code ec;
            // symlink_status does not follow the link, so even a dangling link at the output name
            // counts as existing.
            const fs::file_status there = fs::symlink_status(job.output, ec);
            if (!request.overwrite && fs::is_symlink(there))
                return Refuse(refusal, "output " + Quoted(job.output) +
                                           " is a symbolic link; the batch never writes through "
                                           "one (--overwrite replaces the link itself)");
            if (!request.overwrite && fs::exists(there))
                return Refuse(refusal, "output " + Quoted(job.output) +
                                           " already exists (--overwrite replaces it)");
        }
        const auto [at, fresh] = outputs.emplace(id, file);
        if (!fresh)
            return Refuse(refusal, "inputs " + Quoted(at->second) + " and " + Quoted(file) +
                                       " would both be written to " + Quoted(job.output));
        plan.jobs.push_back(std::move(job));
    }
    // kOwnQuality tells the runner to keep each input's own quality.
    plan.quality = request.quality.value_or(kOwnQuality);
    plan.outputMode = request.inPlace     ? OutputMode::RewriteTarget
                      : request.overwrite ? OutputMode::ReplaceFile
                                          : OutputMode::NewFile;
    ChooseParallelism(plan.jobs.size(), request.jobs, cores, plan.workers, plan.kernelThreads);
    return true;
}

} // namespace batch
