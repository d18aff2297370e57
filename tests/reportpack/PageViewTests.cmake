# The page view's tests: its arithmetic alone, then the widget on real pages.
ziru_add_test(pageview_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PageViewGeometryTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PageViewTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PageViewNoticeTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PageViewFixture.cpp ${CMAKE_CURRENT_LIST_DIR}/PageViewFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/PaintRecorder.cpp ${CMAKE_CURRENT_LIST_DIR}/PaintRecorder.h
  LIBS reportpack_view)
