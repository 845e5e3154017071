// ThreadSanitizer reads these when the test program is built with -fsanitize=thread (elsewhere it is unused).
//
// oneTBB's scheduler lives in an uninstrumented library, so the tool cannot see that a task object written by one
// thread is handed to another, or that its memory is reused. Only reports whose top frame is oneTBB's own header
// code are suppressed; the updater hands its own data over through mutexes, which the tool does see.
//
// cpp-httplib, which serves the test pages, is an uninstrumented library as well: its threads hand requests to
// each other, and responses to the client through sockets, in ways the tool cannot follow. Reports with one of
// its frames are left out; only the test server runs on its threads, never the updater.
extern "C" const char* __tsan_default_suppressions();

extern "C" const char* __tsan_default_suppressions()
{
    // Inlined frames may be named without their namespace, so the header's path is matched as well.
    return "race_top:tbb::detail::\n"
           "race_top:/oneapi/tbb/\n"
           "race:libcpp-httplib.so\n";
}
