# sonvale_add_test(<target> SOURCES ... [LIBS ...] [GUI])
# One test executable; each gtest case becomes its own ctest entry (Suite.Case).
# GUI tests get a QApplication on the offscreen platform, others a QCoreApplication.
function(sonvale_add_test target)
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${T_SOURCES})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  if(T_GUI)
    target_link_libraries(${target} PRIVATE sonvale_test_main_gui ${T_LIBS})
  else()
    target_link_libraries(${target} PRIVATE sonvale_test_main ${T_LIBS})
  endif()
  target_compile_definitions(${target} PRIVATE
    SONVALE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    SONVALE_BIN_DIR="${SONVALE_BIN_DIR}"
    SONVALE_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  gtest_discover_tests(${target}
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu"
               TIMEOUT 600)
endfunction()

# sonvale_add_bench(<target> SOURCES ... [LIBS ...]): a Google Benchmark program in build/bin.
function(sonvale_add_bench target)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${B_SOURCES})
  target_link_libraries(${target} PRIVATE benchmark::benchmark ${B_LIBS})
endfunction()
