# The update downloads and the staging against a loopback HTTPS server with a test CA, and
# signatures made by the real minisign tool.
add_executable(ostrel_updater_https_tests ${CMAKE_CURRENT_LIST_DIR}/updater_https_test.cpp)
target_link_libraries(ostrel_updater_https_tests PRIVATE ostrel_core GTest::gtest_main)
add_test(NAME updater_https
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/with_https_server.sh
                 $<TARGET_FILE:ostrel_updater_https_tests>)
set_tests_properties(updater_https PROPERTIES TIMEOUT 180)

# The commands as the page reaches them, through the developer tool.
add_test(NAME updater_status_command COMMAND ostrel-invoke updater_status)
set_tests_properties(updater_status_command PROPERTIES
  PASS_REGULAR_EXPRESSION "\"canInstall\":true.*\"executable\":\"[^\"]*/ostrel-invoke\"")
add_test(NAME updater_stage_refuses_http
         COMMAND ostrel-invoke updater_stage
                 "{\"version\":\"1.0.0\",\"exeUrl\":\"http://downloads.brindlecot.com/o\",\"sigUrl\":\"x\",\"progress\":\"__CHANNEL__:1\"}")
set_tests_properties(updater_stage_refuses_http PROPERTIES
  PASS_REGULAR_EXPRESSION "config: refusing non-https URL: http://downloads.brindlecot.com/o")
add_test(NAME updater_apply_refuses_missing
         COMMAND ostrel-invoke updater_apply "{\"stagedPath\":\"/nonexistent/1.0.0-ostrel\"}")
set_tests_properties(updater_apply_refuses_missing PROPERTIES
  PASS_REGULAR_EXPRESSION "config: staged update missing: /nonexistent/1.0.0-ostrel")
