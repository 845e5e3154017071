# Timing harness of the window application: start-up to the window shown, the load, a statistics run repainted.
# Included from bench/CMakeLists.txt; needs the window library.
if(MORVANEL_BUILD_UI)
    add_executable(morvanel_bench_startup ${CMAKE_CURRENT_LIST_DIR}/StartupBench.cpp)
    target_link_libraries(morvanel_bench_startup PRIVATE morvanel_ui Qt6::Test benchmark::benchmark)
    target_include_directories(morvanel_bench_startup PRIVATE ${CMAKE_CURRENT_LIST_DIR})
    target_compile_definitions(morvanel_bench_startup PRIVATE MORVANEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
