# One-click unsubscribe against a loopback Python HTTP server, through ostrel-invoke.
add_test(NAME unsubscribe_one_click_http
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/unsubscribe_one_click_test.py
          $<TARGET_FILE:ostrel-invoke>)
set_tests_properties(unsubscribe_one_click_http PROPERTIES TIMEOUT 300)
