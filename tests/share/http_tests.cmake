# The HTTP client against a server on loopback.
add_executable(http_tests http_client_test.cpp)
target_include_directories(http_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(http_tests PRIVATE share zarvo_build_flags GTest::gtest_main)
gtest_discover_tests(http_tests)
