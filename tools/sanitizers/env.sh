# Sourced by test.sh and tools/fuzz.sh: how the sanitizer build's programs report. Every
# report ends the program with a failure; leak checking is on, with the suppressions of
# lsan.supp (system libraries only). __tls_get_addr is left alone: intercepted, clang 14's leak
# checker guesses each dynamic TLS block's bounds from the 16 bytes before it, which on today's
# glibc are the allocator's chunk header, and its stop-the-world tracer crashed at exit scanning
# from a small bogus address ("Tracer caught signal 11", addr 0x1898) whenever a block of Mesa's
# began 16 bytes past a page. The blocks stay reachable through glibc's own thread vector, which
# the check scans like any heap memory.
_sanitizers="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1:allocator_may_return_null=0:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=${_sanitizers}/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
unset _sanitizers
