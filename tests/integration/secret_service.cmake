# The credential-store commands against gnome-keyring in a private D-Bus session.
add_test(NAME integration.secret_service
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/integration/secret_service.sh $<TARGET_FILE:ostrel-invoke>)
set_tests_properties(integration.secret_service PROPERTIES TIMEOUT 180)
