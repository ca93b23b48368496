# Reads the X-macro lists of the tree ROOT as a configure does: cmake -DROOT=... [-DWITHOUT=...] -P.
cmake_minimum_required(VERSION 3.25)
set(PROJECT_SOURCE_DIR ${ROOT})
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/VornSettings.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/VornFunctions.cmake)
if(DEFINED WITHOUT)
  vorn_library_exports_without(names ${WITHOUT})
endif()
