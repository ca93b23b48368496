# Reads ROOT's lists as a configure does: cmake -DROOT=... [-DWITHOUT=names] [-DOUT=folder] -P.
cmake_minimum_required(VERSION 3.25)
set(PROJECT_SOURCE_DIR ${ROOT})
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/VornSettings.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/VornFunctions.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/VornTexts.cmake)
if(DEFINED WITHOUT)
  vorn_library_exports_without(names ${WITHOUT})
endif()
# The headers made of them, into the folder OUT (the tree's out/ by default): the texts are
# read only as their headers are written.
if(NOT DEFINED OUT)
  set(OUT ${ROOT}/out)
endif()
vorn_write_settings_header(${OUT}/VornSettings.h)
vorn_write_functions_header(${OUT}/VornFunctions.h)
vorn_write_texts_header(${OUT}/VornTexts.h)
vorn_write_test_texts_header(${OUT}/Texts.h)
