# The mailbox commands through ostrel-invoke against a real Dovecot.
add_test(NAME mailbox_dovecot
         COMMAND ${OSTREL_DOVECOT_RUN} python3
                 ${CMAKE_CURRENT_SOURCE_DIR}/integration/mailbox_dovecot_test.py
                 $<TARGET_FILE:ostrel-invoke>)
set_tests_properties(mailbox_dovecot PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
