#include "share/hidden_password.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

// A server's answer may repeat what it was sent in any form the request
// carried it: none of them may reach the archive or the user.
TEST(WithoutPassword, StarsThePasswordInEveryFormItWasSent) {
  struct Case {
    const char* name;
    const char* password;
    const char* answer;
    const char* want;
  };
  const Case cases[] = {
      {"as sent", "secret-word", "bad password secret-word.", "bad password ********."},
      {"twice", "secret-word", "secret-word/secret-word", "********/********"},
      {"other case", "secret-word", "user STATION, password SECRET-Word",
       "user STATION, password ********"},
      {"form-encoded", "Se cret/\"\xC3\xA4%", "p=Se+cret%2F%22%C3%A4%25&x=1", "p=********&x=1"},
      {"url-encoded, lower-case hex", "Se cret/\"\xC3\xA4%", "p=Se%20cret%2f%22%c3%a4%25",
       "p=********"},
      {"Basic authentication echoed", "secret-word",
       "Authorization: Basic c3RhdGlvbjpzZWNyZXQtd29yZA==\r\n",
       "Authorization: Basic ********\r\n"},
      {"Basic authentication of a password with blanks", "Se cret/\"\xC3\xA4%",
       "{\"auth\":\"Basic c3RhdGlvbjpTZSBjcmV0LyLDpCU=\"}", "{\"auth\":\"Basic ********\"}"},
      {"JSON-escaped", "Se cret/\"\xC3\xA4%", R"({"error":"bad: Se cret\/\"\u00e4%"})",
       R"({"error":"bad: ********"})"},
      {"JSON-escaped, UTF-8 kept", "Se cret/\"\xC3\xA4%", "{\"e\":\"Se cret/\\\"\xC3\xA4%\"}",
       "{\"e\":\"********\"}"},
      {"other text stays", "secret-word", "authorization failed for c3RhdGlvbg== (secret)",
       "authorization failed for c3RhdGlvbg== (secret)"},
      {"no password", "", "Basic c3RhdGlvbjo=", "Basic c3RhdGlvbjo="},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithoutPassword(c.answer, c.password), c.want) << c.name;
  }
}

}  // namespace
}  // namespace zarvo
