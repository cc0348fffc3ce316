// What LeakSanitizer's build of the tests does not count as ours: x265, which the tests use to
// make their HEIC fixtures, keeps a few blocks of its encoder to the end of the process.
extern "C" const char* __lsan_default_suppressions(); // NOLINT(bugprone-reserved-identifier)

extern "C" const char* __lsan_default_suppressions() { // NOLINT(bugprone-reserved-identifier)
    return "leak:libx265.so\n";
}
