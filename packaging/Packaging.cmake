# Release packages, one ZIP per component: "user" (the program, its sample settings, the user
# guide and its pictures) and "developer" (the local archive library, its settings and guide, the demo viewer
# and the sample archive). The local library never goes into the user package.
if(WIN32)
  set(VORN_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
  # Each ZIP unpacks into one folder named like the ZIP. CPack's own top-level folder is one name
  # for every component, which would put the developer ZIP's stand-in vorndmsclntlib.dll beside
  # the user ZIP's program (the folder Windows looks in first) when both are unpacked in one
  # place; so each component installs into its own root instead.
  set(VORN_USER_ROOT "VornDocumentFetcher-${PROJECT_VERSION}-${CMAKE_SYSTEM_PROCESSOR}")
  set(VORN_DEVELOPER_ROOT "VornDocumentFetcher-developer-${PROJECT_VERSION}-${CMAKE_SYSTEM_PROCESSOR}")

  install(FILES $<TARGET_FILE:VornDocumentFetcher> DESTINATION ${VORN_USER_ROOT} COMPONENT user)
  install(FILES ${VORN_PACKAGING_DIR}/VornDocumentFetcher.ini ${PROJECT_SOURCE_DIR}/docs/user-guide.md
          DESTINATION ${VORN_USER_ROOT} COMPONENT user)
  # The guide's pictures, in the folder its links name; whatever docs/pictures holds.
  file(GLOB VORN_PICTURES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/pictures/*.png)
  list(SORT VORN_PICTURES)
  install(FILES ${VORN_PICTURES} DESTINATION ${VORN_USER_ROOT}/pictures COMPONENT user)

  install(FILES $<TARGET_FILE:vorndmsclntlib> $<TARGET_FILE:VornDemoViewer>
          DESTINATION ${VORN_DEVELOPER_ROOT} COMPONENT developer)
  install(FILES ${VORN_PACKAGING_DIR}/vorndmsclntlib.ini ${PROJECT_SOURCE_DIR}/docs/local-archive.md
          ${PROJECT_SOURCE_DIR}/demo/make-sample-archive.py
          DESTINATION ${VORN_DEVELOPER_ROOT} COMPONENT developer)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/demo/sample/ DESTINATION ${VORN_DEVELOPER_ROOT}/archives
          COMPONENT developer)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME VornDocumentFetcher)
  set(CPACK_PACKAGE_VENDOR "${VORN_MANUFACTURER}")
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING IGNORE)
  set(CPACK_COMPONENTS_ALL user developer)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_ARCHIVE_USER_FILE_NAME ${VORN_USER_ROOT})
  set(CPACK_ARCHIVE_DEVELOPER_FILE_NAME ${VORN_DEVELOPER_ROOT})
  # Staged files get the last commit's time (SOURCE_DATE_EPOCH) before they are zipped.
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/scripts/FixFileTimes.cmake)
  include(CPack)

  # What packaging/msi_build.py builds the Windows Installer package from: the settings the
  # installer may set, read from core/settings.json, and the product, its files and pictures.
  vorn_write_install_settings(${CMAKE_BINARY_DIR}/packaging/install-settings.txt)
  set(VORN_PICTURES_JSON ${VORN_PICTURES})
  list(TRANSFORM VORN_PICTURES_JSON PREPEND "\"")
  list(TRANSFORM VORN_PICTURES_JSON APPEND "\"")
  list(JOIN VORN_PICTURES_JSON ", " VORN_PICTURES_JSON)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/packaging/msi-inputs.json CONTENT
"{
  \"product_name\": \"${VORN_PRODUCT_NAME}\",
  \"manufacturer\": \"${VORN_MANUFACTURER}\",
  \"product_key\": \"Software\\\\${VORN_MANUFACTURER}\\\\VornDocumentFetcher\",
  \"version\": \"${PROJECT_VERSION}\",
  \"processor\": \"${CMAKE_SYSTEM_PROCESSOR}\",
  \"program\": \"$<TARGET_FILE:VornDocumentFetcher>\",
  \"user_guide\": \"${PROJECT_SOURCE_DIR}/docs/user-guide.md\",
  \"sample\": \"${VORN_PACKAGING_DIR}/VornDocumentFetcher.ini\",
  \"pictures\": [${VORN_PICTURES_JSON}],
  \"icon\": \"${CMAKE_BINARY_DIR}/app/win32/VornDocumentFetcher.ico\",
  \"settings\": \"${CMAKE_BINARY_DIR}/packaging/install-settings.txt\"
}
")
endif()
