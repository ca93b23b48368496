// The program's version and product texts for VERSIONINFO, from the build's product header.
#pragma once

// Product.h is generated into the build tree from the top-level CMakeLists.
#include "Product.h"

#define VORN_STRINGIFY_(x) #x
#define VORN_STRINGIFY(x) VORN_STRINGIFY_(x)

// Four-part form of VERSIONINFO's FILEVERSION and PRODUCTVERSION.
#define VORN_VERSION_NUMBERS VORN_VERSION_MAJOR, VORN_VERSION_MINOR, VORN_VERSION_PATCH, 0
#define VORN_VERSION_TEXT              \
    VORN_STRINGIFY(VORN_VERSION_MAJOR) \
    "." VORN_STRINGIFY(VORN_VERSION_MINOR) "." VORN_STRINGIFY(VORN_VERSION_PATCH)
