#pragma once
// Start-up of the fuzzers that draw: an offscreen QGuiApplication for fonts
// and painting. Include it in exactly one file of a fuzzer.
#include <QGuiApplication>

#include "draw_time_limit.h"

// Qt keeps font and glyph caches (filled by drawing texts) for the whole run
// and frees them only in part at exit, which the leak checker would report
// as a failure of the last input. The library's own leaks are caught by the
// sanitizer build of the tests.
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}
