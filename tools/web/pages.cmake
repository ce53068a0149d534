# The browser build's pages: each program, lesson and one-file program named
# in SKORN_WEB_PROGRAMS becomes build-folder/NAME/ (own/NAME/ for those) with
# index.html, index.js and index.wasm, ready to be served as a plain folder.
set(SKORN_WEB_PROGRAMS "" CACHE STRING "One-file programs (paths) to build as pages too")

set(skorn_pages "")
function(skorn_page target name source)
  if(name IN_LIST skorn_pages)
    message(FATAL_ERROR "two pages would be called ${name}")
  endif()
  set(skorn_pages ${skorn_pages} ${name} PARENT_SCOPE)
  add_executable(${target} ${source})
  target_link_libraries(${target} PRIVATE skorn::graphics)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME index SUFFIX .html
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${name}
    LINK_DEPENDS "${SKORN_WEB_PAGE_PARTS}")
endfunction()

file(GLOB skorn_demos LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/demos/*)
foreach(dir ${skorn_demos})
  get_filename_component(name ${dir} NAME)
  skorn_page(${name} ${name} ${dir}/main.cpp)
endforeach()

file(GLOB skorn_lessons ${PROJECT_SOURCE_DIR}/examples/*.cpp)
foreach(src ${skorn_lessons})
  get_filename_component(name ${src} NAME_WE)
  skorn_page(example_${name} ${name} ${src})
endforeach()

foreach(src ${SKORN_WEB_PROGRAMS})
  get_filename_component(src ${src} ABSOLUTE)
  get_filename_component(name ${src} NAME_WE)
  skorn_page(own_${name} own/${name} ${src})
endforeach()

if(EXISTS ${PROJECT_SOURCE_DIR}/tests/web/library_cases.cpp)
  skorn_page(library_cases library_cases ${PROJECT_SOURCE_DIR}/tests/web/library_cases.cpp)
endif()
