# Run by ctest (tests/CMakeLists.txt): says whether the server tests had a
# server to run against.
if("$ENV{KVARTSON_TEST_PG_URL}" STREQUAL "")
    message("no test server: the server tests were skipped")
else()
    message("server tests ran against $ENV{KVARTSON_TEST_PG_URL}")
endif()
