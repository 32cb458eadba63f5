#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tools/local_backend/Policies.h"

// The written contract is the stand-in's own rule tables: a change of either without the other fails here.
TEST(PoliciesDocument, MatchesTheRuleTables) {
  const std::string path = std::string(TENVORA_SOURCE_DIR) + "/tools/local_backend/POLICIES.md";
  std::ifstream in(path);
  ASSERT_TRUE(in.good()) << "missing " << path;
  std::stringstream written;
  written << in.rdbuf();
  const std::string expected = tenvora::local::policiesMarkdown();
  if (written.str() != expected) {
    std::ofstream("POLICIES.generated.md") << expected;
    FAIL() << path << " differs from the rule tables; the current text is in POLICIES.generated.md of the test's "
                      "working folder";
  }
}
