# Project files at scale: a 40-page project of 200 photos saved and loaded (bench/project_vs_zip.sh).
add_executable(bench_project_tool ${CMAKE_CURRENT_LIST_DIR}/bench_project_tool.cpp)
target_link_libraries(bench_project_tool PRIVATE plimsor_document Qt6::Gui)
