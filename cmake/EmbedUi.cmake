# Builds the front end with Vite and turns its output into a generated C++ source that holds
# every file Brotli-compressed, with the SHA-256 of each script for the page's security policy.
find_program(NODE_EXECUTABLE node REQUIRED)
find_program(NPM_EXECUTABLE npm REQUIRED)

set(OSTREL_UI_DIR ${CMAKE_SOURCE_DIR}/ui)
set(OSTREL_UI_DIST ${CMAKE_BINARY_DIR}/ui-dist)
set(OSTREL_EMBEDDED_UI_CPP ${CMAKE_BINARY_DIR}/generated/embedded_ui.cpp)

file(GLOB_RECURSE OSTREL_UI_INPUTS CONFIGURE_DEPENDS
  ${OSTREL_UI_DIR}/index.html ${OSTREL_UI_DIR}/*.ts ${OSTREL_UI_DIR}/*.tsx ${OSTREL_UI_DIR}/*.css
  ${OSTREL_UI_DIR}/package.json ${OSTREL_UI_DIR}/vite.config.ts ${OSTREL_UI_DIR}/public/*)
list(FILTER OSTREL_UI_INPUTS EXCLUDE REGEX "/node_modules/|\\.test\\.tsx?$")

add_custom_command(
  OUTPUT ${OSTREL_EMBEDDED_UI_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${NPM_EXECUTABLE} run --silent build -- --outDir ${OSTREL_UI_DIST} --emptyOutDir
  COMMAND ${NODE_EXECUTABLE} ${OSTREL_UI_DIR}/scripts/embed.mjs ${OSTREL_UI_DIST} ${OSTREL_EMBEDDED_UI_CPP}
  WORKING_DIRECTORY ${OSTREL_UI_DIR}
  DEPENDS ${OSTREL_UI_INPUTS} ${OSTREL_UI_DIR}/scripts/embed.mjs
  COMMENT "Building and embedding the front end"
  VERBATIM)
