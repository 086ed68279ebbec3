# Script mode: cmake -DDIR=<migrations folder> -DOUT=<file.cpp> -P GenerateMigrations.cmake
file(GLOB files ${DIR}/*.sql)
list(SORT files)

set(entries "")
foreach(f ${files})
  get_filename_component(name ${f} NAME)
  if(NOT name MATCHES "^([0-9]+)_")
    message(FATAL_ERROR "${name}: a migration file name starts with its version number")
  endif()
  math(EXPR version "${CMAKE_MATCH_1}")
  file(READ ${f} text)
  if(NOT text MATCHES "^-- ([^\n]+)\n")
    message(FATAL_ERROR "${name}: the first line must be \"-- <description>\"")
  endif()
  set(description "${CMAKE_MATCH_1}")
  string(REPLACE "\\" "\\\\" description "${description}")
  string(REPLACE "\"" "\\\"" description "${description}")
  if(text MATCHES "\\)ostrel_sql\"")
    message(FATAL_ERROR "${name}: contains the raw-string delimiter")
  endif()
  string(APPEND entries "      {${version}, \"${description}\", R\"ostrel_sql(${text})ostrel_sql\"},\n")
endforeach()

set(content "// Generated from src/store/migrations/*.sql; do not edit.
#include \"store/migration.hpp\"

namespace ostrel::store {

const std::vector<Migration>& embedded_migrations() {
  static const std::vector<Migration> list = {
${entries}  };
  return list;
}

}  // namespace ostrel::store
")
file(WRITE ${OUT}.tmp "${content}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
