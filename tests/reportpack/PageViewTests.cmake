# The page view's tests: its arithmetic alone, then the widget on real pages.
ziru_add_test(pageview_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PageViewGeometryTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PageViewTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PageViewNoticeTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PageViewFixture.cpp ${CMAKE_CURRENT_LIST_DIR}/PageViewFixture.h
  LIBS reportpack_view reportsupport)

# ziru-preview: its command line in the test process, and the program itself.
ziru_add_test(ziru_preview_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ZiruPreviewTest.cpp
  LIBS previewcommand preview reportpack_view reportsupport)
target_compile_definitions(ziru_preview_tests PRIVATE
  ZIRU_PREVIEW_EXECUTABLE="$<TARGET_FILE:ziru-preview>")
add_dependencies(ziru_preview_tests ziru-preview)
