// Linked into vantrel-without-vptr-check, the sanitizer build's vantrel for
// the listener test that drives it out of descriptors (CMakeLists.txt here):
// UBSan's vptr check, left out. The instrumented code calls these when its
// cache of type pairings misses, and the runtime's own answer probes the
// object through a new pipe, which a process without a free descriptor cannot
// make: it then reports a sound object. Defined in the program, they come
// before the runtime's; they look at nothing and report nothing. ASan and the
// rest of UBSan are untouched.
extern "C" {
void __ubsan_handle_dynamic_type_cache_miss(void*, void*, void*) {}
void __ubsan_handle_dynamic_type_cache_miss_abort(void*, void*, void*) {}
}
