# Painting in the page view.
add_executable(pageview_bench ${CMAKE_CURRENT_LIST_DIR}/PageViewBench.cpp)
target_link_libraries(pageview_bench PRIVATE reportpack_view benchmark::benchmark ziru_options)
