# Each demo program plays a few hundred frames under valgrind's memcheck,
# driven by the replay tool. Sanitized programs cannot run under valgrind, so
# these belong to the plain build only.
if(SKORN_SANITIZE OR NOT TARGET replay-preload)
  return()
endif()
find_program(VALGRIND valgrind)
if(NOT VALGRIND)
  message(STATUS "valgrind not found: the memcheck runs of the programs are left out")
  return()
endif()

# Each program plays its script (PROGRAM.txt here: the mouse, buttons and
# keys it reacts to, and both ways of ending, Escape and the window's close)
# for at least 300 frames.
foreach(program fire mousefire fountain snowflakes particles)
  if(NOT TARGET ${program})
    continue()
  endif()
  add_test(NAME valgrind.${program}
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/memcheck.sh
                   $<TARGET_FILE_DIR:replay-preload>/replay $<TARGET_FILE:${program}> 300
                   ${CMAKE_CURRENT_LIST_DIR}/${program}.txt ${CMAKE_CURRENT_BINARY_DIR}/memcheck-${program})
  set_tests_properties(valgrind.${program} PROPERTIES
    ENVIRONMENT "SDL_VIDEODRIVER=dummy" LABELS valgrind TIMEOUT 900 SKIP_RETURN_CODE 77)
endforeach()
