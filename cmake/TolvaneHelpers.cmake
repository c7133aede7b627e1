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

# tolvane_tests(<folder> LIBS ...): the *_test.cpp files of <folder> built into one test program,
# test_<folder>; ctest runs each test on its own as before. Files whose tests need other ctest
# properties go to programs of their own: the files of code that runs on worker threads (label
# "tsan", see tests/) to test_<folder>_threads, SERIAL files to test_<folder>[_threads]_serial.
# QT: the program runs with a QApplication and a private program folder (tests/support).
# DEFINITIONS and DEPENDS apply to every program of the folder.
function(tolvane_tests folder)
  # SERIAL: names of test files whose tests run alone (timing-sensitive ones).
  # VARIANTS: pairs of a suffix and an environment setting; each test then runs once per pair,
  # named with the suffix, under that setting.
  cmake_parse_arguments(ARG "QT" "" "LIBS;SERIAL;VARIANTS;DEFINITIONS;DEPENDS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${folder}/*_test.cpp)
  get_filename_component(group ${folder} NAME)
  set(parts)
  foreach(source ${tests})
    get_filename_component(name ${source} NAME_WE)
    set(part "")
    if("test_${group}_${name}" MATCHES "${tolvane_tsan_tests}")
      string(APPEND part _threads)
    endif()
    if(name IN_LIST ARG_SERIAL)
      string(APPEND part _serial)
    endif()
    if(NOT part)
      set(part _main)
    endif()
    list(APPEND parts ${part})
    list(APPEND sources${part} ${source})
  endforeach()
  list(REMOVE_DUPLICATES parts)
  foreach(part ${parts})
    if(part STREQUAL "_main")
      set(target test_${group})
    else()
      set(target test_${group}${part})
    endif()
    tolvane_test_program(${target} ${folder} ${group} "${sources${part}}" "${ARG_QT}" "${ARG_LIBS}")
    if(ARG_DEFINITIONS)
      target_compile_definitions(${target} PRIVATE ${ARG_DEFINITIONS})
    endif()
    if(ARG_DEPENDS)
      add_dependencies(${target} ${ARG_DEPENDS})
    endif()
    set(labels "")
    if(part MATCHES "_threads")
      set(labels LABELS tsan)
      add_dependencies(tsan_tests ${target})
    endif()
    set(serial)
    if(part MATCHES "_serial")
      set(serial RUN_SERIAL TRUE)
    endif()
    if(NOT ARG_VARIANTS)
      gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
        PROPERTIES ${labels} ${serial}
                   ENVIRONMENT QT_QPA_PLATFORM=offscreen)
    endif()
    set(variants ${ARG_VARIANTS})
    while(variants)
      list(POP_FRONT variants suffix setting)
      gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
        TEST_SUFFIX .${suffix}
        PROPERTIES ${labels} ${serial}
                   ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${setting}")
    endwhile()
  endforeach()
endfunction()

# One test program of tolvane_tests; qt is true for a program with a QApplication.
function(tolvane_test_program target folder group sources qt libs)
  add_executable(${target} ${sources})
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
  if(qt)
    target_compile_options(${target} PRIVATE
                           -include ${PROJECT_SOURCE_DIR}/tests/support/QtPrinters.h)
    target_link_libraries(${target} PRIVATE tolvane_testsupport_qt ${libs})
  else()
    target_link_libraries(${target} PRIVATE tolvane_testsupport ${libs})
  endif()
endfunction()
