// Linked into every program of the sanitizer build: the sanitizers read these at start-up, so a test,
// a tool or the demo started by hand reports the same way.
extern "C" {

// Leaks that are not the project's, each named by the library that makes it. SDL's X11 start-up loads
// libdbus, whose connection and message caches stay allocated until the process ends.
const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

const char* __ubsan_default_options() { return "print_stacktrace=1"; }

}
