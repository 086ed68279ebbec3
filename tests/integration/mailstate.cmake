# The front end's mail state (accounts and folders, sync, IDLE follow, actions, rules) against a
# real Dovecot, its IMAP commands run by ostrel-invoke (see ui/lib/mailState.dovecot.test.ts).
find_program(OSTREL_NPX npx)
if(OSTREL_NPX)
  add_test(NAME mailstate_dovecot
           COMMAND ${OSTREL_DOVECOT_RUN} env OSTREL_INVOKE=$<TARGET_FILE:ostrel-invoke>
                   ${OSTREL_NPX} vitest run lib/mailState.dovecot.test.ts
           WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/ui)
  set_tests_properties(mailstate_dovecot PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()
