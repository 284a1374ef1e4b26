// Every parameterised case carries a name of its own (a name generator), so that a failing case
// and its line in ctest say which case it is instead of an index or a dump of the value's bytes.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

// The cases of each parameterised test, by the test's name without the case's.
std::map<std::string, std::set<std::string>> ParameterisedCases() {
  std::map<std::string, std::set<std::string>> cases;
  const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
  for (int s = 0; s < unit.total_test_suite_count(); ++s) {
    const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
    for (int t = 0; t < suite.total_test_count(); ++t) {
      const ::testing::TestInfo& test = *suite.GetTestInfo(t);
      if (test.value_param() == nullptr) continue;
      const std::string name = std::string(suite.name()) + "." + test.name();
      const std::size_t slash = name.rfind('/');
      cases[name.substr(0, slash)].insert(name.substr(slash + 1));
    }
  }
  return cases;
}

bool AreIndices(const std::set<std::string>& names) {
  for (std::size_t index = 0; index < names.size(); ++index)
    if (!names.contains(std::to_string(index))) return false;
  return true;
}

TEST(TestNames, ParameterisedCasesNameThemselves) {
  const auto cases = ParameterisedCases();
  ASSERT_FALSE(cases.empty());
  for (const auto& [test, names] : cases)
    EXPECT_FALSE(AreIndices(names)) << test << " has its cases numbered: give it a name generator";
}

}  // namespace
