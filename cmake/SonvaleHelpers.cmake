# How the tests share the cores. scripts/test runs ctest with SONVALE_TEST_SLOTS_PER_CORE slots
# for each core. A test takes a whole core's slots, unless its program is listed below: those
# mostly wait (programmes recorded at their own pace, programs started and waited for), so they
# take one slot and several run beside the others. A new case of a listed program falls in place.
set(SONVALE_TEST_SLOTS_PER_CORE 4)
set(SONVALE_WAITING_TEST_PROGRAMS
  recorder_run_tests recorder_stall_run_tests recorder_life_tests recorder_tray_run_tests
  recorder_web_page_run_tests recorder_song_cut_run_tests recorder_timer_windows_run_tests
  recorder_assistant_tests recorder_update_tests recorder_window_manager_tests recorder_windows_wm_tests
  recorder_station_example_tests recorder_short_song_run_tests recorder_capture_end_run_tests
  recorder_loud_cut_run_tests recorder_instances_run_tests recorder_encoder_hang_run_tests
  recorder_robust_run_tests
  offline_encoder_run_tests wmp_end_to_end_tests install_tests suite_programs_tests scripts_tests)

# Cases (Suite.Case) that run with nothing beside them: work that must keep pace with a
# programme playing in real time and takes more than a share of a busy machine.
set(SONVALE_TESTS_RUN_ALONE)

# sonvale_test_slots(<test program> <out var>): the ctest PROCESSORS of its tests.
function(sonvale_test_slots program out)
  if(program IN_LIST SONVALE_WAITING_TEST_PROGRAMS)
    set(${out} 1 PARENT_SCOPE)
  else()
    set(${out} ${SONVALE_TEST_SLOTS_PER_CORE} PARENT_SCOPE)
  endif()
endfunction()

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
  sonvale_test_slots(${target} slots)
  target_compile_definitions(${target} PRIVATE
    SONVALE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    SONVALE_BIN_DIR="${SONVALE_BIN_DIR}"
    SONVALE_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  gtest_discover_tests(${target}
    DISCOVERY_TIMEOUT 120
    # One variable only: gtest_discover_tests splits a list of them into separate properties.
    # No web-engine variable: a web engine the test process builds gets its switches on the
    # test's own command line (tests/support), so the programs a test starts never see them.
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               TIMEOUT 600
               PROCESSORS ${slots})
  # Read by ctest after the discovered tests; names of other programs' cases are ignored.
  set(alone ${CMAKE_CURRENT_BINARY_DIR}/${target}_run_alone.cmake)
  file(WRITE ${alone} "foreach(t ${SONVALE_TESTS_RUN_ALONE})\n"
                      "  set_tests_properties(\${t} PROPERTIES RUN_SERIAL TRUE)\nendforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${alone})
endfunction()

# sonvale_add_bench(<target> SOURCES ... [LIBS ...]): a Google Benchmark program in build/bin.
function(sonvale_add_bench target)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${B_SOURCES})
  target_link_libraries(${target} PRIVATE benchmark::benchmark ${B_LIBS})
endfunction()

# sonvale_add_layer(<target> [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A layer folder: its *.cpp as one static library on base and Qt Core, and its tests/*.cpp
# as the test program <target>_tests.
function(sonvale_add_layer target)
  cmake_parse_arguments(L "" "" "PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  file(GLOB SRC CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${target} STATIC ${SRC})
  target_link_libraries(${target} PUBLIC base Qt6::Core ${L_PUBLIC_LIBS} PRIVATE ${L_PRIVATE_LIBS})
  file(GLOB TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(TESTS)
    sonvale_add_test(${target}_tests SOURCES ${TESTS} LIBS ${target})
  endif()
endfunction()

# sonvale_add_test_helper(<test target> <helper> <source> <define>): a small program the tests
# start as separate processes; its path reaches the tests as the macro <define>.
function(sonvale_add_test_helper test helper source define)
  add_executable(${helper} ${source})
  target_link_libraries(${helper} PRIVATE ${ARGN})
  set_target_properties(${helper} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  add_dependencies(${test} ${helper})
  target_compile_definitions(${test} PRIVATE ${define}="$<TARGET_FILE:${helper}>")
endfunction()
