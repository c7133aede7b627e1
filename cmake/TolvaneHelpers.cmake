# tolvane_library(<target> <folder> [LIBS ...]): a static library of every .cpp in <folder>.
# Sources are globbed so that adding a class needs no edit here.
function(tolvane_library target folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${folder}/*.h)
  if(NOT sources)
    return()
  endif()
  add_library(${target} STATIC ${sources} ${headers})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_LIBS})
  set_target_properties(${target} PROPERTIES AUTOMOC ON AUTORCC ON)
endfunction()

# tolvane_tests(<folder> LIBS ...): one test program per *_test.cpp in <folder>.
# QT: the program runs with a QApplication and a private program folder (tests/support).
function(tolvane_tests folder)
  # SERIAL: names of test files whose tests run alone (timing-sensitive ones).
  # VARIANTS: pairs of a suffix and an environment setting; each test then runs once per pair,
  # named with the suffix, under that setting.
  cmake_parse_arguments(ARG "QT" "" "LIBS;SERIAL;VARIANTS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${folder}/*_test.cpp)
  foreach(source ${tests})
    get_filename_component(name ${source} NAME_WE)
    get_filename_component(group ${folder} NAME)
    set(target test_${group}_${name})
    add_executable(${target} ${source})
    set_target_properties(${target} PROPERTIES AUTOMOC ON
                          RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/${group})
    # A test's own code is compiled without optimising (a third less to compile); the
    # program's code it tests keeps the build's flags.
    if(TOLVANE_SANITIZE OR TOLVANE_TSAN)
      target_compile_options(${target} PRIVATE -O0)
    endif()
    target_compile_definitions(${target} PRIVATE
      TOLVANE_TEST_DATA="${folder}/data"
      TOLVANE_PROGRAM_DIR="${TOLVANE_PROGRAM_DIR}"
      TOLVANE_TEST_OUTPUT="${CMAKE_BINARY_DIR}/test-output")
    if(ARG_QT)
      target_link_libraries(${target} PRIVATE tolvane_testsupport_qt ${ARG_LIBS})
    else()
      target_link_libraries(${target} PRIVATE tolvane_testsupport ${ARG_LIBS})
    endif()
    # The tests of code that runs on worker threads carry the label "tsan" (see tests/).
    set(labels "")
    if(target MATCHES "${tolvane_tsan_tests}")
      set(labels LABELS tsan)
      add_dependencies(tsan_tests ${target})
    endif()
    set(serial)
    if(name IN_LIST ARG_SERIAL)
      set(serial RUN_SERIAL TRUE)
    endif()
    if(NOT ARG_VARIANTS)
      gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
        PROPERTIES ${labels} ${serial}
                   ENVIRONMENT QT_QPA_PLATFORM=offscreen)
    endif()
    set(variants ${ARG_VARIANTS})
    while(variants)
      list(POP_FRONT variants suffix setting)
      gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST TEST_SUFFIX .${suffix}
        PROPERTIES ${labels} ${serial}
                   ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${setting}")
    endwhile()
  endforeach()
endfunction()
