# Styled text: a text of three lines at a 2000-pixel font height with a gradient fill, a contour and a shadow,
# rebuilt as a text layer rebuilds its picture (glyph outlines, fill, contour, shadow), and its measuring alone.
# The fonts come from the build's Data/Fonts (plimsor_data).
add_executable(bench_text ${CMAKE_CURRENT_LIST_DIR}/bench_text.cpp)
target_link_libraries(bench_text PRIVATE plimsor_engine benchmark::benchmark)
target_compile_definitions(bench_text PRIVATE PLIMSOR_BIN_DIR="${PLIMSOR_BIN_DIR}")
add_dependencies(bench_text plimsor_data)
