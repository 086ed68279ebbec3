# A short run of every libFuzzer target (clang, ASan + UBSan); longer runs by hand with
# fuzz/run.sh SECONDS.
add_test(NAME fuzz_short COMMAND ${CMAKE_SOURCE_DIR}/fuzz/run.sh 20 ${CMAKE_BINARY_DIR}/fuzz-build)
set_tests_properties(fuzz_short PROPERTIES TIMEOUT 900)
