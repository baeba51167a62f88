// Start-up's registration of the runtime's built-in assets: the main
// scrolling text list, the fixed asset ids, the layout exceptions and the
// language text copied into its variable; shut-down lets them go.

#include <string>

#include "content/KVVariable.h"
#include "media/TextListBox.h"
#include "runtime/InterfaceCalloutBodies.h"
#include "runtime/InterfaceLayoutObject.h"
#include "runtime/RegisteredAssets.h"
#include "tests/app/AppFixture.h"

namespace KESTRO_UNITY_ID {

// The title's last section, behind which the cases add theirs.
const std::string kLastSection = "[KVVariable timer-ticks]\nfName = TimerTicks\nfType = 1\nfValue = 0\n";
// The leading newline sets this section off from the one it is appended to. The word in the
// descriptor is the text the variable must hold after start-up.
const std::string kLanguageAsset =
    "\n[KVAssetRef language]\nfID = 69098\n"
    "fDescriptor = \"\\x017english\\x03255\\x03255\\x03200\\x0210\\x03400\\x03630\\x03460\"\nfFlags = 4\n";
// Starts as the integer 5, so that a case without the asset can tell an untouched variable from an
// overwritten one.
const std::string kLanguageVariable = "\n[KVVariable language-text]\nfID = 3997\nfName = Language\nfType = 1\nfValue = 5\n";

// The copy needs both sections, so each can be left out by itself; the variable changes only when
// both are there.
struct LanguageCase {
    const char* name;
    bool asset;
    bool variable;
};

class BuiltInAssetsTest : public AppFixture, public testing::WithParamInterface<LanguageCase> {};

TEST_P(BuiltInAssetsTest, StartUpRegistersThemAndShutDownLetsThemGo)
{
    const LanguageCase& c = GetParam();
    const std::string added = (c.asset ? kLanguageAsset : "") + (c.variable ? kLanguageVariable : "");
    // The edit replaces the last section with itself plus the additions. With neither flag set
    // both texts are equal and the title stays as it was.
    Install({{kLastSection, kLastSection + added}});
    Start();
    ASSERT_TRUE(StartUntil("RegisterBuiltInAssets"));
    ASSERT_NE(MainScrollList(), nullptr);
    EXPECT_EQ(RegisteredAssets().fGunAssets[2], 34743);
    EXPECT_EQ(RegisteredAssets().fBinocularAsset, 34753);
    EXPECT_TRUE(IsItemListException(32600));
    EXPECT_TRUE(IsItemListException(61792));
    // Without the variable there is nothing to read back; such a case shows that start-up and
    // shut-down get through without it.
    if (c.variable) {
        ObjectRef<KVVariable> variable = FindContent<KVVariable>(kLanguageTextVariable, fApplication->Database());
        ASSERT_NE(variable, nullptr);
        // The copy also turns the variable's type from integer to string, so the type is asserted
        // before the text is read.
        if (c.asset) {
            ASSERT_EQ(variable->GetType(), KVVariable::kString);
            SafeString text;
            variable->GetString(text, fApplication->Database());
            EXPECT_STREQ(text.Text(), "english");
        } else {
            EXPECT_EQ(variable->GetType(), KVVariable::kInteger);
            EXPECT_EQ(variable->GetInteger(), 5);
        }
    }
    // Shut-down has to run before the last checks, which expect null, false and 0 where start-up
    // had filled values in.
    Finish();
    EXPECT_EQ(MainScrollList(), nullptr);
    EXPECT_FALSE(IsItemListException(61792));
    EXPECT_EQ(RegisteredAssets().fBinocularAsset, 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, BuiltInAssetsTest,
                         testing::Values(LanguageCase{"AssetAndVariable", true, true},
                                         LanguageCase{"VariableWithoutAsset", false, true},
                                         LanguageCase{"AssetWithoutVariable", true, false},
                                         LanguageCase{"Neither", false, false}),
                         [](const testing::TestParamInfo<LanguageCase>& info) { return std::string(info.param.name); });

}  // namespace
