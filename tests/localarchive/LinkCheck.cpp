// Links against the local archive's core alone: what it uses must come with what it links.
#include "localarchive/LocalArchive.h"

int main() {
    // The default environment converts with the portable code page; Start without a host fails.
    vorn::local::LocalArchiveLibrary library{vorn::local::Environment{}};
    return library.Start() != 0 ? 0 : 1;
}
