/*
 * Applies attribute specs such as "-a+rh" to real files in a temporary directory and compares the
 * attributes before and after. The table sets a file's attributes, applies the spec, then checks
 * both the returned old value and the new state. Two further tests cover a missing file and one
 * that never had attributes set.
 */
#include <gtest/gtest.h>

#include "frame/AttrSpec.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace frame;
using testsupport::Attributes;
using testsupport::SetAttributes;
using testsupport::TempDir;
using testsupport::WriteFile;

struct SpecCase {
    const char* Spec;
    int Before;
    int After;
};

class AttrSpecTest : public ::testing::TestWithParam<SpecCase> {};

TEST_P(AttrSpecTest, ChangesTheFileAndReturnsWhatItFound) {
    TempDir dir;
    std::string file = dir.Path() + "/FRED";
    WriteFile(file, "x");
    SetAttributes(file, GetParam().Before);
    // A sign holds for the letters after it until the next sign, and letters before any sign are
    // added. "-a+rh" on A clears A, then sets R and H. Case does not matter, and an unknown letter
    // such as the x in "+rxh" is skipped.
    EXPECT_EQ(ApplyAttrSpec(GetParam().Spec, file), GetParam().Before);
    EXPECT_EQ(Attributes(file), GetParam().After);
}

constexpr int R = AttrReadOnly, H = AttrHidden, S = AttrSystem, A = AttrArchive;

INSTANTIATE_TEST_SUITE_P(Specs, AttrSpecTest,
                         ::testing::Values(SpecCase{"-a+rh", A, R | H},
                                           SpecCase{"+arh", R | H, A | R | H},
                                           SpecCase{"-RHSA", A | R | H | S, 0},
                                           SpecCase{"-rhsa", A | R | H | S, 0},
                                           SpecCase{"rh", 0, R | H},
                                           SpecCase{"+rxh", 0, R | H},
                                           SpecCase{"", A | H, A | H},
                                           SpecCase{"-sa", A | S | R, R},
                                           SpecCase{"-rhs", A | R | H | S, A},
                                           // Other attribute bits are kept.
                                           SpecCase{"-a+rh", 0x10 | A, 0x10 | R | H}),
    [](const auto& info) { return testsupport::ReadableName(info.index, info.param.Spec); });

TEST(AttrSpec, MissingFileGivesZeroAndCreatesNothing) {
    TempDir dir;
    std::string file = dir.Path() + "/NOBODY";
    EXPECT_EQ(ApplyAttrSpec("+arh", file), 0);
    // -1 means there is no file. The spec's own return value of 0 cannot tell that apart from a
    // file without attributes.
    EXPECT_EQ(Attributes(file), -1);
}

TEST(AttrSpec, FileWithoutAttributesCountsAsNone) {
    TempDir dir;
    std::string file = dir.Path() + "/PLAIN";
    WriteFile(file, "x");
    EXPECT_EQ(ApplyAttrSpec("+rh", file), 0);
    EXPECT_EQ(Attributes(file), R | H);
}

} // namespace
