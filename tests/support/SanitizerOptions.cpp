// Linked into every test program of a sanitizer build: the runtimes ask for these options
// before the program starts, so the suppression files apply under ctest or run by hand.
#ifdef TOLVANE_TSAN_SUPPRESSIONS
extern "C" const char* __tsan_default_options();
extern "C" const char* __tsan_default_options()
{
    return "suppressions=" TOLVANE_TSAN_SUPPRESSIONS;
}
#endif

#ifdef TOLVANE_LSAN_SUPPRESSIONS
extern "C" const char* __lsan_default_options();
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" TOLVANE_LSAN_SUPPRESSIONS;
}
#endif
