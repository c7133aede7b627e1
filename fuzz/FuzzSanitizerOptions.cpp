// Linked into every fuzz target: the leak check reads the fuzz runs' suppressions before the
// target starts, however the target is run. libFuzzer checks each input for leaks itself; the
// check at exit would only find Qt's per-thread font cache, which Qt's own exit leaves behind,
// and make a finished run look failed.
extern "C" const char* __lsan_default_options();
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" TOLVANE_FUZZ_LSAN_SUPPRESSIONS ":leak_check_at_exit=0";
}
