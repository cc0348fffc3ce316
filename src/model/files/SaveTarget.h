#pragma once
// Where a save really lands, and the temporary name written first beside it.
//
// Both are plain functions over paths (no toolkit types) so the link and name-length rules can be
// tested on their own.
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
int ResolveSaveTarget(const std::string& path, SaveTarget& target);

// A mkstemp() template for a temporary file beside `name` in a folder whose names may hold at
// most `nameMax` bytes: "." + as much of `name` as fits (cut on a character boundary) +
// ".XXXXXX". A limit of 0 or less stands for the usual 255.
std::string TemporaryNameTemplate(const std::string& name, long nameMax);
