#pragma once
// The photo-metadata library (exiv2) as this program uses it: quiet, and safe to call from more
// than one thread once prepared.

// Mutes the library's own log (it would print warnings about odd files on the terminal) and
// initialises its XMP parser with a lock. Runs once; call it early on the GUI thread, before any
// other thread could reach the library. Every function of this folder also calls it.
void PrepareMetadataLibrary();
