# The browser build's pages: each program, lesson and one-file program named
# in SKORN_WEB_PROGRAMS becomes build-folder/NAME/ (own/NAME/ for those) with
# index.html, index.js and index.wasm, ready to be served as a plain folder.
#
# The pictures beside a page's source, the .bmp and .png files in its folder
# (not in folders below it), are packaged with the page: the program finds
# them under their own names, as `canvas::load("sprite.bmp")`, the page's working folder
# being where they are. A picture added or changed is seen by the next build.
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
  skorn_page_files(${target} ${source} files)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME index SUFFIX .html
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${name}
    LINK_DEPENDS "${SKORN_WEB_PAGE_PARTS};${name_js};${files}")
endfunction()

# Packages the .bmp and .png files beside `source` into the page `target`: copied into
# a folder of the target's own in the build (a copy follows its original:
# CMake configures again when one changes, and the glob sees new ones), which
# is embedded whole as the page's root folder. The copies' paths go to `out`.
function(skorn_page_files target source out)
  get_filename_component(dir ${source} DIRECTORY)
  file(GLOB pictures CONFIGURE_DEPENDS ${dir}/*.bmp ${dir}/*.BMP ${dir}/*.png ${dir}/*.PNG)
  set(stage ${CMAKE_BINARY_DIR}/page-files/${target})
  # A picture no longer beside the source leaves the page too.
  file(GLOB staged ${stage}/*)
  foreach(copy ${staged})
    get_filename_component(leaf ${copy} NAME)
    if(NOT EXISTS ${dir}/${leaf})
      file(REMOVE ${copy})
    endif()
  endforeach()
  set(copies "")
  foreach(picture ${pictures})
    get_filename_component(leaf ${picture} NAME)
    configure_file(${picture} ${stage}/${leaf} COPYONLY)
    list(APPEND copies ${stage}/${leaf})
  endforeach()
  if(copies)
    # (emcc reads a@b as a packaged as b; an @ of the path itself is doubled.)
    string(REPLACE "@" "@@" from "${stage}")
    target_link_options(${target} PRIVATE "SHELL:--embed-file \"${from}@/\"")
  endif()
  set(${out} "${copies}" PARENT_SCOPE)
endfunction()

foreach(name ${skorn_programs})
  skorn_page(${name} ${name} ${PROJECT_SOURCE_DIR}/demos/${name}/main.cpp)
endforeach()

foreach(name ${skorn_lessons})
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
