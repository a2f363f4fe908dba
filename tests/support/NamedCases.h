// Parameterised tests over case structs that carry a `name`: a case prints
// as its name (in failure messages and test listings), and each
// instantiation is named after its case.
//
//   namespace {
//   using testsupport::PrintTo; // where the cases are declared
//   ...
//   INSTANTIATE_TEST_SUITE_P(Set, SomeTest, ::testing::ValuesIn(kCases), testsupport::CaseName());
#pragma once

#include <concepts>
#include <ostream>
#include <string>

namespace testsupport {

template <class Case>
concept NamedCase = requires(const Case& c)
{
    {
        c.name
        } -> std::convertible_to<const char*>;
};

template <NamedCase Case> void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

// The name generator of INSTANTIATE_TEST_SUITE_P: the case's own name.
struct CaseName {
    template <class Info> std::string operator()(const Info& info) const { return info.param.name; }
};

} // namespace testsupport
