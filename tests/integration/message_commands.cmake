# The message commands against the Dovecot of dovecot_run.sh, through ostrel-invoke.
add_test(NAME message_commands_dovecot
         COMMAND ${OSTREL_DOVECOT_RUN} /usr/bin/python3
                 ${CMAKE_CURRENT_SOURCE_DIR}/integration/message_commands_dovecot_test.py
                 $<TARGET_FILE:ostrel-invoke>)
set_tests_properties(message_commands_dovecot PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
