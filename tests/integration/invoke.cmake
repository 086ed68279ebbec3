# The developer tool answers through the same dispatcher as the window.
add_test(NAME invoke.ping_and_not_found
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/invoke_test.sh $<TARGET_FILE:ostrel-invoke>)
