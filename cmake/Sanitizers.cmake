# The sanitized build: TALVIX_SANITIZE names the sanitizers as -fsanitize= takes them (for example
# "address,undefined"); empty builds without. Every target, the libraries, the programs and the
# tests alike, is instrumented, and every report ends the process with a failure status: UBSan
# does not recover, ASan halts on its first report and LeakSanitizer runs at every exit. The
# options reach the tests through CTest's environment and, inherited from them, the programs the
# tests start as child processes, so a report in a child fails the test that checks its exit.
set(TALVIX_SANITIZE "" CACHE STRING "Sanitizers to build with, as for -fsanitize= (e.g. address,undefined)")

set(TALVIX_SANITIZER_ENVIRONMENT "")
if(TALVIX_SANITIZE)
  add_compile_options(-fsanitize=${TALVIX_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${TALVIX_SANITIZE})
  # libstdc++'s own checks see what ASan cannot: an index past a string's or a vector's size
  # that still lies within its storage.
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
  # GCC's flow analysis sees through the instrumentation poorly and takes libstdc++'s own std::regex
  # and std::function moves for reads of uninitialized members; the plain build keeps the warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
  # A report ends the process with status 23, which none of our programs uses, so a test that
  # expects a child to fail with its own status still tells a report from it.
  set(report "halt_on_error=1:exitcode=23")
  set(TALVIX_SANITIZER_ENVIRONMENT
      "ASAN_OPTIONS=${report}:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
      "UBSAN_OPTIONS=${report}:print_stacktrace=1")
endif()
