# The IMAP engine against a real Dovecot (see integration/dovecot/dovecot_run.sh).
add_executable(ostrel_imap_integration ${CMAKE_CURRENT_SOURCE_DIR}/integration/imap_dovecot_test.cpp)
target_link_libraries(ostrel_imap_integration PRIVATE ostrel_core GTest::gtest_main)
target_include_directories(ostrel_imap_integration PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/unit)

add_test(NAME imap_dovecot COMMAND ${OSTREL_DOVECOT_RUN} $<TARGET_FILE:ostrel_imap_integration>)
add_test(NAME imap_test_connection_dovecot
         COMMAND ${OSTREL_DOVECOT_RUN} python3
                 ${CMAKE_CURRENT_SOURCE_DIR}/integration/imap_test_connection_check.py
                 $<TARGET_FILE:ostrel-invoke>)
set_tests_properties(imap_dovecot imap_test_connection_dovecot
                     PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
