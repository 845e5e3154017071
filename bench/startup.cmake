# Timing harness of the window application: start-up to the window shown, the load, a statistics run repainted.
# Included from bench/CMakeLists.txt; needs the window library.
if(MORVANEL_BUILD_UI)
    add_executable(morvanel_bench_startup ${CMAKE_CURRENT_LIST_DIR}/StartupBench.cpp)
    # The missing-days case serves pages from a loopback server, with the update tests' server and page builder.
    if(NOT TARGET PkgConfig::HTTPLIB)
        pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
    endif()
    target_link_libraries(morvanel_bench_startup PRIVATE morvanel_ui Qt6::Test benchmark::benchmark PkgConfig::HTTPLIB)
    target_include_directories(morvanel_bench_startup PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR}/tests)
    target_compile_definitions(morvanel_bench_startup PRIVATE MORVANEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()

# The first start of an installed program: RODA.db made in an empty data folder, then the window shown.
if(MORVANEL_BUILD_UI)
    add_executable(morvanel_bench_first_start ${CMAKE_CURRENT_LIST_DIR}/FirstStartBench.cpp)
    target_link_libraries(morvanel_bench_first_start PRIVATE morvanel_ui Qt6::Test benchmark::benchmark)
    target_compile_definitions(morvanel_bench_first_start PRIVATE MORVANEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()

# How quickly the windows answer while long work runs: a stop of the search, "Bỏ qua" on the splash, a redraw
# during "Cập Nhật" against a slow result server on loopback.
if(MORVANEL_BUILD_UI)
    add_executable(morvanel_bench_responsiveness ${CMAKE_CURRENT_LIST_DIR}/ResponsivenessBench.cpp)
    target_link_libraries(morvanel_bench_responsiveness
        PRIVATE morvanel_ui morvanel_stats Qt6::Test benchmark::benchmark PkgConfig::HTTPLIB)
    target_include_directories(morvanel_bench_responsiveness PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR}/tests)
    target_compile_definitions(morvanel_bench_responsiveness PRIVATE MORVANEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()

# The real window application closed during a download and started again at once, under an X server
# (xvfb-run); it sends the close as a window manager does, through Xlib.
if(MORVANEL_BUILD_UI)
    # Only Xlib itself (x11.pc, from libx11-dev): CMake's FindX11 also looks for a dozen X libraries and
    # fontconfig, none of which this needs.
    pkg_check_modules(XLIB QUIET IMPORTED_TARGET x11)
    if(XLIB_FOUND)
        add_executable(morvanel_bench_close ${CMAKE_CURRENT_LIST_DIR}/CloseBench.cpp)
        target_link_libraries(morvanel_bench_close
            PRIVATE morvanel_data SQLiteCpp benchmark::benchmark PkgConfig::HTTPLIB PkgConfig::XLIB)
        target_include_directories(morvanel_bench_close PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
        target_compile_definitions(morvanel_bench_close PRIVATE MORVANEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
            MORVANEL_APP="$<TARGET_FILE:morvanel>")
        add_dependencies(morvanel_bench_close morvanel)
    endif()
endif()
