# Turns the store's migration scripts (src/store/migrations/NNNN_name.sql, the first line a
# "-- description" comment) into a generated C++ source, so the executable carries them.
set(OSTREL_MIGRATIONS_DIR ${CMAKE_SOURCE_DIR}/src/store/migrations)
set(OSTREL_MIGRATIONS_CPP ${CMAKE_BINARY_DIR}/generated/store_migrations.cpp)

add_custom_command(
  OUTPUT ${OSTREL_MIGRATIONS_CPP}
  COMMAND ${CMAKE_COMMAND} -DDIR=${OSTREL_MIGRATIONS_DIR} -DOUT=${OSTREL_MIGRATIONS_CPP}
          -P ${CMAKE_SOURCE_DIR}/cmake/GenerateMigrations.cmake
  DEPENDS ${OSTREL_MIGRATIONS} ${CMAKE_SOURCE_DIR}/cmake/GenerateMigrations.cmake
  COMMENT "Embedding the store migrations"
  VERBATIM)
