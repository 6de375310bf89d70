# Registers the tests of a GoogleTest program with ctest, one ctest test per
# test suite: a suite runs in one process, so a program's start (its shared
# libraries, about a hundred through SDL_mixer and SDL_image) is paid once a
# suite instead of once a test. The suites are read from the program each
# time it is built, so a new test file or suite joins without a word here.
#
#   hm_test_suites(<target>
#     [WRAPPER <command>...]        run the program through it (an X server)
#     [SUITES <regex>]              only the suites matching
#     [EXCLUDE <regex>]             leaving out the suites matching
#     [EACH_TEST <regex>]           suites matching get a ctest test per test
#     [ENVIRONMENT <var=value>...]
#     [LABELS <label>...]
#     [PROPERTIES <property> <value>...]
#     [EACH_TEST_PROPERTIES <property> <value>...])
#
# A suite's test is named <target>.<suite>, a test of its own
# <target>.<suite>.<test>; ctest -R takes a part of either. A failing suite
# names its failing tests in its output ("[  FAILED  ] Suite.Test").
set(HM_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/TestSuitesList.cmake)

function(hm_test_suites target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SUITES;EXCLUDE;EACH_TEST"
                        "WRAPPER;ENVIRONMENT;LABELS;PROPERTIES;EACH_TEST_PROPERTIES")
  get_property(count DIRECTORY PROPERTY HM_TEST_SUITE_LISTS)
  if(NOT count)
    set(count 0)
  endif()
  math(EXPR count "${count} + 1")
  set_property(DIRECTORY PROPERTY HM_TEST_SUITE_LISTS ${count})
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_${count}.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_${count}_include.cmake)

  # The argument lists go to the script through files of their own, which
  # keeps their semicolons and quotes as they are.
  set(args_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_${count}_args.cmake)
  set(args
"set(program [==[$<TARGET_FILE:${target}>]==])
set(target [==[${target}]==])
set(wrapper [==[${arg_WRAPPER}]==])
set(only [==[${arg_SUITES}]==])
set(exclude [==[${arg_EXCLUDE}]==])
set(each_test [==[${arg_EACH_TEST}]==])
set(environment [==[${arg_ENVIRONMENT}]==])
set(labels [==[${arg_LABELS}]==])
set(properties [==[${arg_PROPERTIES}]==])
set(each_test_properties [==[${arg_EACH_TEST_PROPERTIES}]==])
")
  file(GENERATE OUTPUT ${args_file} CONTENT "${args}")
  # The listing is made again when the arguments or the script change, not
  # only when the program does.
  file(MD5 ${HM_TEST_SUITES_SCRIPT} script_hash)
  string(MD5 args_hash "${args}${script_hash}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${HM_TEST_SUITES_SCRIPT})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D ARGS_FILE=${args_file} -D LIST_FILE=${list_file} -D ARGS_HASH=${args_hash}
            -P ${HM_TEST_SUITES_SCRIPT}
    BYPRODUCTS ${list_file}
    VERBATIM)

  file(WRITE ${include_file}
"if(EXISTS [==[${list_file}]==])
  include([==[${list_file}]==])
else()
  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
