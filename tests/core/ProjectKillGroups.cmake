# Read by ctest once it has listed the tests of test_core_threads: the kill test's groups run
# side by side as tests of their own, and the test of all their trials runs after them.
foreach(name IN LISTS test_core_threads_TESTS)
  if(name MATCHES "^Trials/ProjectKillTest\\.SavesKilledAtRandomMomentsLoseNothing/")
    set_tests_properties("${name}" PROPERTIES FIXTURES_SETUP kill_groups)
  elseif(name STREQUAL "ProjectKillTest.TheKillsFellAtDifferentPointsOfTheSaves")
    set_tests_properties("${name}" PROPERTIES FIXTURES_REQUIRED kill_groups)
  endif()
endforeach()
