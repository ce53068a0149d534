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
  target_link_libraries(${target} PRIVATE skorn::skorn)
  # The page knows the program's name (its window's title until the program
  # sets one): the page's own, its folder's last part.
  get_filename_component(leaf ${name} NAME)
  string(REPLACE "\\" "\\\\" leaf "${leaf}")
  string(REPLACE "\"" "\\\"" leaf "${leaf}")
  set(name_js ${CMAKE_BINARY_DIR}/page_names/${target}.js)
  file(WRITE ${name_js}.new "Module.skornName = \"${leaf}\";\n")
  configure_file(${name_js}.new ${name_js} COPYONLY)
  target_link_options(${target} PRIVATE "SHELL:--pre-js ${name_js}")
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME index SUFFIX .html
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${name}
    LINK_DEPENDS "${SKORN_WEB_PAGE_PARTS};${name_js}")
endfunction()

foreach(name snowflakes particles fire mousefire fountain)
  skorn_page(${name} ${name} ${PROJECT_SOURCE_DIR}/demos/${name}/main.cpp)
endforeach()

foreach(name hello events canvas animation zoom shapes gameloop)
  skorn_page(example_${name} ${name} ${PROJECT_SOURCE_DIR}/examples/${name}.cpp)
endforeach()

# (A target's name takes letters, digits and _ only; the page keeps the
# file's own name, up to its last dot.)
foreach(src ${SKORN_WEB_PROGRAMS})
  get_filename_component(src ${src} ABSOLUTE)
  get_filename_component(name ${src} NAME_WLE)
  string(REGEX REPLACE "[^A-Za-z0-9_]" "_" target "${name}")
  skorn_page(own_${target} own/${name} ${src})
endforeach()

# The browser tests' page (tests/web).
skorn_page(library_cases library_cases ${PROJECT_SOURCE_DIR}/tests/web/library_cases.cpp)
