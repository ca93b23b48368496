// Links against the local archive's core alone: what it uses must come with what it links.
#include <cstdio>

#include "localarchive/LocalArchive.h"

int main() {
    // The default environment converts with the portable code page; Start without a host fails.
    vorn::local::LocalArchiveLibrary library{vorn::local::Environment{}};
    if (library.Start() == 0) {
        return 1;
    }
    // The evidence under Wine, where an exit code of 0 may also follow a crash.
    std::puts("LINK CHECK: passed");
    return 0;
}
