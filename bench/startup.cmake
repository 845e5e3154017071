# Timing harness of the window application: start-up to the window shown, the load, a statistics run repainted.
# Included from bench/CMakeLists.txt; needs the window library.
if(MORVANEL_BUILD_UI)
    add_executable(morvanel_bench_startup ${CMAKE_CURRENT_LIST_DIR}/StartupBench.cpp)
    target_link_libraries(morvanel_bench_startup PRIVATE morvanel_ui Qt6::Test benchmark::benchmark)
    # It reads the RODA.db that the build makes beside the programs.
    add_dependencies(morvanel_bench_startup roda_db)
endif()
