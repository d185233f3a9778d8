// ThreadSanitizer cannot see the synchronisation inside the media and Qt libraries, which are not
// built with it: their buffers are counted with atomics it does not know, so a buffer allocated on
// a codec's worker thread and freed on ours after the count dropped looks like a race. Reports
// whose allocation or release happens inside those libraries are left out; every access of our own
// code is still checked.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libavutil.so\n"
           "called_from_lib:libavcodec.so\n"
           "called_from_lib:libavformat.so\n"
           "called_from_lib:libavfilter.so\n"
           "called_from_lib:libswresample.so\n"
           "called_from_lib:libswscale.so\n"
           "called_from_lib:libQt6Core.so\n"
           "called_from_lib:libQt6DBus.so\n";
}
