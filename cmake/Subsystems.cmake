# zeadc_subsystem(name [deps...]): a static library from src/<name>/*.cpp, linking the
# folders it uses. A folder without sources is an error, not an empty library.
function(zeadc_subsystem name)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp)
  if(NOT sources)
    message(FATAL_ERROR "src/${name} (src/layers.txt) has no sources")
  endif()
  set(target zeadc_${name})
  set(deps)
  foreach(dep IN LISTS ARGN)
    list(APPEND deps zeadc_${dep})
  endforeach()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${deps})
endfunction()

# zeadc_subsystems(file): one zeadc_subsystem per line of the folder list (src/layers.txt):
# a folder's name and then the folders it uses. The layering test reads the same list.
function(zeadc_subsystems file)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(STRINGS ${file} lines REGEX "^[a-z_]")
  foreach(line IN LISTS lines)
    string(REPLACE " " ";" words "${line}")
    zeadc_subsystem(${words})
  endforeach()
endfunction()

# zeadc_compile_as_test(target): how a test executable's own files are compiled. Without
# optimisation: they run once a build, and the code they test keeps its own; optimising
# test bodies took most of the time a whole build took. They start from the test framework's
# precompiled header (tests/CMakeLists.txt), the position-independent one when the target
# links Qt; a header that cannot be used is an error, never a build that is silently slow.
# Call it once the target's libraries are linked.
function(zeadc_compile_as_test target)
  target_compile_options(${target} PRIVATE -O0 -Winvalid-pch)
  get_target_property(libs ${target} LINK_LIBRARIES)
  if(libs MATCHES "zeadc_qt|Qt6::")
    target_precompile_headers(${target} REUSE_FROM zeadc_test_pch_pic)
  else()
    target_precompile_headers(${target} REUSE_FROM zeadc_test_pch)
  endif()
endfunction()

# zeadc_test(name SOURCES sources... LIBS libs... [LABELS label] [ENVIRONMENT var=value]
# [THREADS filter]): one GoogleTest executable under CTest.
function(zeadc_test name)
  cmake_parse_arguments(T "" "THREADS" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  # A missing test source stops the configure step: a test is never dropped silently.
  foreach(src IN LISTS T_SOURCES)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${src} AND NOT EXISTS ${src})
      message(FATAL_ERROR "${name}: test source ${src} is missing")
    endif()
  endforeach()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  zeadc_compile_as_test(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  # Discovered tests take property values as single words: one label, one variable.
  set(properties)
  if(T_LABELS)
    list(GET T_LABELS 0 label)
    list(APPEND properties LABELS ${label})
  endif()
  if(T_ENVIRONMENT)
    list(GET T_ENVIRONMENT 0 environment)
    list(APPEND properties ENVIRONMENT ${environment})
  endif()
  if(ZEADC_SANITIZE OR ZEADC_TSAN)
    # A sanitizer's process takes a tenth of a second to start and more to end: the program
    # runs whole, once, and its output names any test that failed.
    # Under ThreadSanitizer only the tests that run threads of their own: THREADS, a filter
    # of their names.
    set(filter)
    if(ZEADC_TSAN AND T_THREADS)
      set(filter --gtest_filter=${T_THREADS})
    endif()
    add_test(NAME ${name} COMMAND ${name} ${filter})
    if(properties)
      set_tests_properties(${name} PROPERTIES ${properties})
    endif()
    if(filter)
      # A filter that matches nothing must not pass as a run.
      set_tests_properties(${name} PROPERTIES PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] [1-9]"
        FAIL_REGULAR_EXPRESSION "\\[  FAILED  \\]")
    endif()
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES ${properties})
  endif()
endfunction()
