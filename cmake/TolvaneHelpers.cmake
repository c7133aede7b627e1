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
  # The precompiled header waits until every library exists: it depends on the Qt modules the
  # library reaches through the others.
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]]
                                            CALL tolvane_library_pch [[${target}]])")
endfunction()

# Precompiled headers: the standard, Qt and gtest headers nearly every file includes, parsed
# once per set of compile flags instead of once per file.
set(tolvane_pch_std <algorithm> <cstdint> <functional> <map> <memory> <optional> <string>
                    <utility> <vector>)
set(tolvane_pch_core <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList>
                     <QObject> <QPointer> <QSaveFile> <QString> <QStringList>)
set(tolvane_pch_gui <QColor> <QFont> <QIcon> <QImage> <QPainter>)
set(tolvane_pch_widgets <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QGridLayout>
                        <QHBoxLayout> <QLabel> <QLineEdit> <QMenu> <QPushButton> <QToolButton>
                        <QTreeWidget> <QVBoxLayout> <QWidget>)
set(tolvane_pch_tests <gtest/gtest.h>)
set(tolvane_pch_tests_qt <QMdiArea> <QMdiSubWindow> <QSignalSpy> <QTableWidget> <QTemporaryDir>
                         <QTest>)

# tolvane_qt_level(<target> <var>): the highest of none, core, gui and widgets among the Qt
# modules <target> links, directly or through other libraries of this project.
function(tolvane_qt_level target var)
  set(level 0)
  get_target_property(libs ${target} LINK_LIBRARIES)
  foreach(lib IN LISTS libs)
    if(lib STREQUAL "Qt6::Widgets" OR lib STREQUAL "Qt6::PrintSupport")
      set(found 3)
    elseif(lib STREQUAL "Qt6::Gui" OR lib STREQUAL "Qt6::Svg")
      set(found 2)
    elseif(lib MATCHES "^Qt6::")
      set(found 1)
    elseif(lib MATCHES "^tolvane_" AND TARGET ${lib})
      tolvane_qt_level(${lib} found)
    else()
      set(found 0)
    endif()
    if(found GREATER level)
      set(level ${found})
    endif()
  endforeach()
  set(${var} ${level} PARENT_SCOPE)
endfunction()

# tolvane_pch_headers(<level> <var>): the headers a target of that Qt level can precompile.
function(tolvane_pch_headers level var)
  set(headers ${tolvane_pch_std})
  if(level GREATER_EQUAL 1)
    list(APPEND headers ${tolvane_pch_core})
  endif()
  if(level GREATER_EQUAL 2)
    list(APPEND headers ${tolvane_pch_gui})
  endif()
  if(level GREATER_EQUAL 3)
    list(APPEND headers ${tolvane_pch_widgets})
  endif()
  set(${var} ${headers} PARENT_SCOPE)
endfunction()

# A library of a few files gains less than its precompiled header costs.
function(tolvane_library_pch target)
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  if(count LESS 6)
    return()
  endif()
  tolvane_qt_level(${target} level)
  tolvane_pch_headers(${level} headers)
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# tolvane_tests(<folder> LIBS ...): one test program per *_test.cpp in <folder>.
# QT: the program runs with a QApplication and a private program folder (tests/support).
function(tolvane_tests folder)
  # SERIAL: names of test files whose tests run alone (timing-sensitive ones).
  # VARIANTS: pairs of a suffix and an environment setting; each test then runs once per pair,
  # named with the suffix, under that setting.
  cmake_parse_arguments(ARG "QT" "" "LIBS;SERIAL;VARIANTS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${folder}/*_test.cpp)
  get_filename_component(group ${folder} NAME)
  if(ARG_QT)
    set(support tolvane_testsupport_qt)
  else()
    set(support tolvane_testsupport)
  endif()
  # The folder's programs share one precompiled header, built by a target of their flags; a
  # folder of a few programs gains less than the header costs.
  set(pch)
  set(owners)
  list(LENGTH tests count)
  if(count GREATER_EQUAL 4)
    set(pch tolvane_pch_${group})
    file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${pch}.cpp CONTENT "")
    add_library(${pch} OBJECT ${CMAKE_CURRENT_BINARY_DIR}/${pch}.cpp)
    if(ARG_QT)
      tolvane_pch_headers(3 pch_headers)
      list(APPEND pch_headers ${tolvane_pch_tests_qt})
    else()
      tolvane_pch_headers(0 pch_headers)
    endif()
    list(APPEND pch_headers ${tolvane_pch_tests})
    target_precompile_headers(${pch} PRIVATE ${pch_headers})
    list(APPEND owners ${pch})
  endif()
  foreach(source ${tests})
    get_filename_component(name ${source} NAME_WE)
    set(target test_${group}_${name})
    add_executable(${target} ${source})
    set_target_properties(${target} PROPERTIES AUTOMOC ON
                          RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/${group})
    if(pch)
      target_precompile_headers(${target} REUSE_FROM ${pch})
    endif()
    list(APPEND owners ${target})
  endforeach()
  foreach(target ${owners})
    target_compile_definitions(${target} PRIVATE
      TOLVANE_TEST_DATA="${folder}/data"
      TOLVANE_PROGRAM_DIR="${TOLVANE_PROGRAM_DIR}"
      TOLVANE_TEST_OUTPUT="${CMAKE_BINARY_DIR}/test-output")
    target_link_libraries(${target} PRIVATE ${support} ${ARG_LIBS})
  endforeach()
  foreach(source ${tests})
    get_filename_component(name ${source} NAME_WE)
    set(target test_${group}_${name})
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
