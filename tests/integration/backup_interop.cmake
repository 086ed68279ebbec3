# Sealed backup files exchanged with an independent implementation of the format.
add_test(NAME integration.backup_interop
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/integration/backup_interop.py
                 $<TARGET_FILE:ostrel-invoke>)
set_tests_properties(integration.backup_interop PROPERTIES TIMEOUT 180 ENVIRONMENT PYTHONDONTWRITEBYTECODE=1)
