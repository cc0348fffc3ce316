#pragma once
// The photo-metadata library (exiv2) as this program uses it: quiet, and safe to call from more
// than one thread once prepared.

// Keeps the library's own log off the terminal (it would print warnings about odd files there)
// and initialises its XMP parser with a lock. Runs once; call it early on the GUI thread, before
// any other thread could reach the library. Every function of this folder also calls it.
void PrepareMetadataLibrary();

// Counts the warnings and errors the library reports on this thread while it lives, so a caller
// can tell whether the library found fault with what it just parsed. The log stays silent.
class MetadataComplaints {
public:
    MetadataComplaints();
    ~MetadataComplaints();
    MetadataComplaints(const MetadataComplaints&) = delete;
    MetadataComplaints& operator=(const MetadataComplaints&) = delete;

    // Complaints since this object was made or last reset.
    int Count() const;
    void Reset();

private:
    unsigned long m_Start;
};
