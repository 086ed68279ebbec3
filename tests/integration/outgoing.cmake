# Outgoing mail against real peers on loopback: the HTTPS stand-in of the sending service,
# aiosmtpd, Dovecot.
file(GLOB OSTREL_OUTGOING_ITESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/outgoing/*.cpp)
add_executable(ostrel_outgoing_itests ${OSTREL_OUTGOING_ITESTS})
target_link_libraries(ostrel_outgoing_itests PRIVATE ostrel_core GTest::gtest_main)
target_include_directories(ostrel_outgoing_itests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../unit)
add_test(NAME outgoing_real_peers
         COMMAND ${OSTREL_DOVECOT_RUN} bash ${CMAKE_CURRENT_LIST_DIR}/outgoing/run.sh
                 $<TARGET_FILE:ostrel_outgoing_itests>)
set_tests_properties(outgoing_real_peers PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
