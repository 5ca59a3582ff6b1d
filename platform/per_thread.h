// A variable of each thread's own. The web build runs one thread, and its bulk memory instructions
// leave thread storage to builds with shared memory: there such a variable is simply the program's.
#pragma once

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define KORVATH_PER_THREAD static
#else
#define KORVATH_PER_THREAD thread_local
#endif
