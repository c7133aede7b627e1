// Linked into every test program of a ThreadSanitizer build: the runtime asks for these
// options before the program starts.
extern "C" const char* __tsan_default_options()
{
    return "suppressions=" TOLVANE_TSAN_SUPPRESSIONS;
}
