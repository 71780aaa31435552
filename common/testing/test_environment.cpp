// The environment of every test program, whether CTest starts it or a developer runs it alone;
// what the caller has set stays, the state folder aside. The programs a test starts inherit it.
#include <cstdlib>

namespace {

#ifdef TIDEMARK_TEST_LSAN_SUPPRESSIONS
// Without intercept_tls_get_addr: this runtime takes a dynamic TLS block (one of a library loaded
// later, such as the GnuTLS that Mailwright brings) that happens to begin 16 bytes into a page for
// one of an old C library, reads the two words before it as that block's place and size, and the
// leak check at exit then dies reading that place ("Tracer caught signal 11"). This C library
// allocates such blocks on the heap, where the check finds them all the same.
constexpr char kLeakOptions[] =
    "suppressions=" TIDEMARK_TEST_LSAN_SUPPRESSIONS ":print_suppressions=0:intercept_tls_get_addr=0";
constexpr char kUndefinedBehaviourOptions[] = "print_stacktrace=1:halt_on_error=1";
#endif

struct TestEnvironment {
  TestEnvironment() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    setenv("TIDEMARK_SOURCE_DIR", TIDEMARK_TEST_SOURCE_DIR, 0);
    setenv("TIDEMARK_BIN_DIR", TIDEMARK_TEST_BIN_DIR, 0);
    // Every PST file a test writes has its heaps checked when closed.
    setenv("TIDEMARK_PST_CHECK_HEAPS", "1", 0);
    // The logs of the runs tests make stay in the build tree, whatever the caller's state folder.
    setenv("XDG_STATE_HOME", TIDEMARK_TEST_STATE_DIR, 1);
#ifdef TIDEMARK_TEST_LSAN_SUPPRESSIONS
    setenv("LSAN_OPTIONS", kLeakOptions, 0);
    setenv("UBSAN_OPTIONS", kUndefinedBehaviourOptions, 0);
#endif
  }
};

const TestEnvironment environment;

}  // namespace

// The sanitizers read their options before any of the program's code runs: the program's own
// come from here, the variables above reach the programs it starts.
#ifdef TIDEMARK_TEST_LSAN_SUPPRESSIONS
extern "C" const char* __lsan_default_options() { return kLeakOptions; }
extern "C" const char* __ubsan_default_options() { return kUndefinedBehaviourOptions; }
#ifdef TIDEMARK_TEST_WEB_ENGINE
// The web engine's own library (not instrumented) frees some of its objects through a pointer of
// another type; the check of sized deletes would stop every test that shows a page.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
#endif
#endif
