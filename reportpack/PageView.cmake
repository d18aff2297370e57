# The page view: the one part of the report pack that is a widget.
add_library(reportpack_view STATIC
  ${CMAKE_CURRENT_LIST_DIR}/TRPPreview.cpp ${CMAKE_CURRENT_LIST_DIR}/TRPPreview.h
  ${CMAKE_CURRENT_LIST_DIR}/TRPScrollBar.cpp ${CMAKE_CURRENT_LIST_DIR}/TRPScrollBar.h
  ${CMAKE_CURRENT_LIST_DIR}/TRPViewGeometry.cpp ${CMAKE_CURRENT_LIST_DIR}/TRPViewGeometry.h
)
target_include_directories(reportpack_view PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(reportpack_view PUBLIC reportpack platform_widgets Qt6::Widgets PRIVATE ziru_options)
