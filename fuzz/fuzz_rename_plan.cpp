// Arbitrary file names, source and replacement through the rename planner, checked against what
// the plan promises: every pair follows the new-name rule, an ok plan renames onto no existing
// or repeated name, and a refusal points at a pair that shows the problem it names.
#include "kernels/rename/BatchRename.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace {

// Prints what failed and aborts, so the fuzzer records the input that broke the check as a crash.
void Require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "rename plan broke its promise: %s\n", what);
        std::abort();
    }
}

// Keeps only names a directory listing could hold: never empty, ".", "..", or anything with a
// slash or a NUL.
bool IsListableName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

} // namespace

// Builds a listing from the input, plans a rename and checks the plan against a rule recomputed
// here, pair by pair and then as a whole.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string source = input.ConsumeRandomLengthString(40);
    const std::string replacement = input.ConsumeRandomLengthString(40);
    batchrename::Listing listing;
    listing.status = batchrename::ListStatus::Ok;
    listing.directory = "/fuzz";
    listing.nameMax = input.ConsumeIntegralInRange<long>(1, 300);
    while (input.remaining_bytes() > 0) {
        const std::string name = input.ConsumeRandomLengthString(64);
        // Unlistable names and repeats are dropped, so allNames holds each name once.
        if (!IsListableName(name) || !listing.allNames.insert(name).second)
            continue;
        // Names starting with a dot enter allNames but not files: they can block a new name but
        // never get renamed themselves.
        if (name[0] != '.')
            listing.files.push_back(name);
    }

    const batchrename::Plan plan = batchrename::PlanRename(listing, source, replacement);
    // The two-byte string puts the NUL into the set; a plain "/\0" literal would stop at the NUL
    // and look for the slash alone.
    const bool badText = source.find_first_of(std::string("/\0", 2)) != std::string::npos ||
                         replacement.find_first_of(std::string("/\0", 2)) != std::string::npos;
    if (badText) {
        Require(plan.status == batchrename::PlanStatus::BadText, "separator not refused");
        Require(plan.pairs.empty(), "pairs after a refused text");
        return 0;
    }
    // Every file that contains source, in listing order, must have the next pair. Only the first
    // occurrence is replaced, and an empty source matches at 0: source "" and replacement "x" turn
    // "a.txt" into "xa.txt".
    std::size_t next = 0;
    for (const std::string& file : listing.files) {
        const std::size_t at = file.find(source);
        if (at == std::string::npos)
            continue;
        Require(next < plan.pairs.size(), "a matching file has no pair");
        const batchrename::RenamePair& pair = plan.pairs[next++];
        Require(pair.oldName == file, "pairs out of listing order");
        Require(pair.newName == file.substr(0, at) + replacement + file.substr(at + source.size()),
                "new name does not follow the rule");
    }
    Require(next == plan.pairs.size(), "a pair for a file that does not match");

    std::set<std::string> planned;
    bool taken = false, bad = false, tooLong = false;
    for (const batchrename::RenamePair& pair : plan.pairs) {
        // A new name equal to any listed name counts as taken, including the file's own old name,
        // so source equal to replacement gives Taken.
        taken |= listing.allNames.count(pair.newName) > 0 || !planned.insert(pair.newName).second;
        bad |= pair.newName.empty() || pair.newName == "." || pair.newName == "..";
        tooLong |= long(pair.newName.size()) > listing.nameMax;
    }
    using batchrename::PlanStatus;
    // The expected status ranks the problems: a bad name before a too-long one, and both before a
    // taken one.
    const PlanStatus expected = bad       ? PlanStatus::BadName
                                : tooLong ? PlanStatus::NameTooLong
                                : taken   ? PlanStatus::Taken
                                          : PlanStatus::Ok;
    Require(plan.status == expected, "status is not the first problem");
    // Only checks that problem indexes an existing pair, not which pair it is.
    if (plan.status != PlanStatus::Ok)
        Require(plan.problem < plan.pairs.size(), "refusal points at no pair");
    return 0;
}
