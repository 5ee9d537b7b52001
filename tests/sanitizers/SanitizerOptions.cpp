// The sanitizers' options of a test executable or fuzz replay of a sanitizer build, read by the
// runtime before main; options given in the environment still add to and override them.
// QX_SANITIZER_FILES is the folder of the suppression files; QX_SANITIZER_WEB_ENGINE is 1 for
// executables whose tests load the web engine (see qx_sanitizer_options in cmake/QX.cmake).

#define QX_SANITIZER_VISIBLE extern "C" __attribute__((visibility("default"), used))

QX_SANITIZER_VISIBLE const char* __asan_default_options()
{
#if QX_SANITIZER_WEB_ENGINE
    return "suppressions=" QX_SANITIZER_FILES "/asan.supp:detect_leaks=1:new_delete_type_mismatch=0";
#else
    return "suppressions=" QX_SANITIZER_FILES "/asan.supp:detect_leaks=1";
#endif
}

QX_SANITIZER_VISIBLE const char* __lsan_default_options()
{
    return "suppressions=" QX_SANITIZER_FILES "/lsan.supp:print_suppressions=0";
}

QX_SANITIZER_VISIBLE const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}
