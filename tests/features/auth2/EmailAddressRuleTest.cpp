#include <gtest/gtest.h>

#include "features/auth/domain/EmailAddressRule.h"

namespace tenvora {
namespace {

TEST(EmailAddressRule, OneRuleForSignUpAndSignIn) {
  struct Case {
    const char* text;
    bool valid;
  };
  const Case cases[] = {
      {"abebe@example.com", true},
      {"a.b-c_d@mail.example.et", true},
      {"first+tag@example.com", true},
      {"someone@example.travel", true},    // top-level domains longer than four letters
      {"someone@example.photography", true},
      {"someone@example.c", false},        // one letter is not a top-level domain
      {"someone@example.c0m", false},
      {"someone@localhost", false},
      {"@example.com", false},
      {"someone@", false},
      {" someone@example.com", false},     // tested as typed
      {"someone@example.com ", false},
      {"some one@example.com", false},
      {"a@b@example.com", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isValidEmailAddress(c.text), c.valid) << c.text;
}

}  // namespace
}  // namespace tenvora
