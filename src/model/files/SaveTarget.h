#pragma once
// Where a save really lands.
//
// A plain function over paths (no toolkit types) so the link rules can be tested on their own.
#include <string>

struct SaveTarget {
    std::string folder; // absolute, without links in it
    std::string name;   // the file in that folder: not a link, and possibly not there yet

    std::string Path() const;
};

// Follows `path` as the system's open() would: the containing folder through realpath, then the
// last name one link at a time, each link read relative to the folder that holds it. Returns 0
// and fills `target`, or the errno value that says why the file cannot be reached (ELOOP for a
// link loop, ENOENT for a missing folder, EISDIR when the path names a folder).
// With `followLastLink` false a link at the last name is the target itself, to be replaced rather
// than written through; only the folder is followed.
int ResolveSaveTarget(const std::string& path, SaveTarget& target, bool followLastLink = true);
