# Reads ROOT's lists as a configure does: cmake -DROOT=... [-DWITHOUT=names] [-DOUT=folder] -P.
cmake_minimum_required(VERSION 3.25)
set(PROJECT_SOURCE_DIR ${ROOT})
include(${CMAKE_CURRENT_LIST_DIR}/../VornSettings.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../VornFunctions.cmake)
if(DEFINED WITHOUT)
  vorn_library_exports_without(names ${WITHOUT})
endif()
# The headers made of them, into the folder OUT.
if(DEFINED OUT)
  vorn_write_settings_header(${OUT}/VornSettings.h)
  vorn_write_functions_header(${OUT}/VornFunctions.h)
endif()
