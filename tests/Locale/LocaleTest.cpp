// Localisation tables: mapping file, language choice, the multi-language table, and the
// product's own locale files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "Locale/LanguageChoice.h"
#include "Locale/LanguageIndex.h"
#include "Locale/LocaleMapping.h"
#include "Locale/MultiLanguageTable.h"

namespace fs = std::filesystem;

namespace {

// Gives each test its own empty temp folder and calls the table exit hook after it.
class LocaleFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random seed and the test name keep folders apart across runs and tests; remove_all first
    // clears what an earlier run with the same name left.
    folder = fs::temp_directory_path() /
             ("locale-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
              "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override {
    // The tables are process-wide, so the exit hook is called after every test here.
    LocaleTablesExitHook();
    fs::remove_all(folder);
  }

  // Binary mode keeps CR LF pairs and BOM bytes exactly as given; the full path is returned for
  // the loader.
  std::string Write(const std::string& name, const std::string& content) {
    const fs::path path = folder / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }

  fs::path folder;
};

// Looks under the Resources folder of ZAZA_SOURCE_DIR, or of the working folder when that variable
// is unset.
std::string SourceResource(const std::string& relative) {
  const char* source = std::getenv("ZAZA_SOURCE_DIR");
  return std::string(source != nullptr ? source : ".") + "/Resources/" + relative;
}

// As the expected codes show, the code is field six upper-cased, a dash, then field three: En and
// US give EN-US. The bravo line has one field too few and is skipped, while zulu's empty fields
// still count. So five records remain, and sorted by key as unsigned bytes they run alpha,
// charlie, delta, zulu, étude.
const char* kMapping =
    "- comment line, then an empty one\n"
    "\n"
    "7;delta;Chinese;TW;x;x;zh;x\r\n"
    "3;alpha;English;US;x;x;En;x\n"
    "9;\xC3\xA9tude;Turkish;TR;x;x;tr;x\n"  // first byte above 0x7F: sorts after every ASCII key
    "5;charlie;Second English;US;x;x;en;x\n"
    "4;bravo;short line;US;x;x;en\n"
    "2;zulu;Portuguese;BR;;;pt;\n";

}  // namespace

TEST(LanguageChoice, SystemLocalesChooseSupportedCodes) {
  struct Case {
    const char* locale;
    const char* code;
  } cases[] = {
      {"zh_TW", "ZH-TW"}, {"en_GB", "EN-US"}, {"de_DE", "EN-US"}, {"C", "EN-US"},
      {"my_MM", "MS-MY"},  // the language part MY occurs inside MS-MY
      {"br_FR", "PT-BR"},  // BR occurs inside PT-BR
      {"fil_PH", "FIL-PH"}, {"pt_PT", "PT-BR"}, {"en_US_POSIX", "EN-US"},
  };
  for (const Case& c : cases) {
    // LanguageFromLocaleName gives an upper-case language part (zh_TW gives ZH, C gives EN), so
    // region parts such as GB or PT never affect the choice.
    EXPECT_EQ(ChooseLanguageCode(LanguageFromLocaleName(c.locale)), c.code) << c.locale;
  }
  EXPECT_EQ(LanguageFromLocaleName("zh_TW"), "ZH");
  EXPECT_EQ(LanguageFromLocaleName("C"), "EN");
}

TEST_F(LocaleFiles, MappingSkipsNonRecordsAndSortsByUnsignedKey) {
  LoadLocaleMapping(Write("LocaleMapping.tsv", kMapping));
  ASSERT_NE(LocaleMappingTable, nullptr);
  std::vector<std::string> codes;
  for (const LocaleMappingRecord& record : *LocaleMappingTable) codes.push_back(record.code);
  EXPECT_EQ(codes, (std::vector<std::string>{"EN-US", "EN-US", "ZH-TW", "PT-BR", "TR-TR"}));

  const LocaleMappingRecord& first = LocaleMappingTable->front();
  EXPECT_EQ(first.id, 3);
  EXPECT_EQ(first.fields[5], "EN");  // field 6, upper-cased
  EXPECT_EQ(LocaleMappingTable->at(2).fields[6], "x");  // CR of a CR LF line dropped

  // Duplicate codes: the first after sorting gives the index; case does not matter.
  EXPECT_EQ(LanguageIndex("en-us").value, 0);
  // TR-TR comes from étude, the fifth record after sorting.
  EXPECT_EQ(LanguageIndex("TR-TR").value, 4);
  // A code with no record gives -1.
  EXPECT_EQ(LanguageIndex("DE-DE").value, -1);
}

TEST_F(LocaleFiles, MissingMappingLeavesEveryIndexUnknown) {
  // Even a missing file leaves a table, only an empty one.
  LoadLocaleMapping((folder / "absent.tsv").string());
  ASSERT_NE(LocaleMappingTable, nullptr);
  EXPECT_TRUE(LocaleMappingTable->empty());
  EXPECT_EQ(LanguageIndex("EN-US").value, -1);

  // -1 meets -1: the first column supplies the texts whatever the language.
  MultiLanguageTable table;
  ASSERT_TRUE(table.Load(Write("texts.tsv", "key\tZH-TW\tEN-US\nhello\tni hao\thello\n")));
  EXPECT_EQ(table.GetText(LanguageIndex("EN-US").value, "hello"), "ni hao");
}

TEST_F(LocaleFiles, TableRowsFollowStrtokSplitting) {
  LoadLocaleMapping(Write("LocaleMapping.tsv", kMapping));
  const int english = LanguageIndex("EN-US").value;
  const int chinese = LanguageIndex("ZH-TW").value;
  const int portuguese = LanguageIndex("PT-BR").value;

  MultiLanguageTable table;
  // The header starts with a BOM and ends in CR LF; the PT-BR column still answers, so the CR is
  // not part of its code.
  ASSERT_TRUE(table.Load(Write("texts.tsv",
                               "\xEF\xBB\xBFkey\tZH-TW\tEN-US\tPT-BR\r\n"
                               "two_tabs\t\tfirst\r\n"
                               "full\tzh\ten\tpt\tsurplus\n"
                               "lonely_key\n"
                               "full\tzh2\n"
                               "\n")));
  // An empty cell cannot be expressed: the text moves to the first column.
  EXPECT_EQ(table.GetText(chinese, "two_tabs"), "first");
  // strtok treats the two tabs as one separator, so this row has only two tokens, and EN-US gets
  // nothing from it.
  EXPECT_EQ(table.GetText(english, "two_tabs"), "");
  // A later row replaces only the columns it has; surplus texts are dropped.
  EXPECT_EQ(table.GetText(chinese, "full"), "zh2");
  EXPECT_EQ(table.GetText(english, "full"), "en");
  EXPECT_EQ(table.GetText(portuguese, "full"), "pt");
  // A key with no texts gives empty text, the same as an unknown key.
  EXPECT_EQ(table.GetText(english, "lonely_key"), "");
  EXPECT_EQ(table.GetText(english, "absent"), "");
  EXPECT_EQ(table.GetText(LanguageIndex("TR-TR").value, "full"), "");  // no such column
}

TEST_F(LocaleFiles, OverLongRowIsCutAndEndsLoading) {
  LoadLocaleMapping(Write("LocaleMapping.tsv", kMapping));
  const int english = LanguageIndex("EN-US").value;
  // Key, tab and text together take exactly kMaxLineLength characters, and such a row still loads
  // whole.
  const std::string fits(MultiLanguageTable::kMaxLineLength - 5, 'f');  // "fits\t" + text
  const std::string tooLong(6000, 'x');

  MultiLanguageTable table;
  ASSERT_TRUE(table.Load(Write("texts.tsv", "key\tEN-US\nfits\t" + fits + "\nlong\t" + tooLong +
                                                "\nafter\tlost\n")));
  EXPECT_EQ(table.GetText(english, "fits"), fits);
  // The long row keeps its first kMaxLineLength - 5 text characters, the same room the row that
  // fits had.
  EXPECT_EQ(table.GetText(english, "long"),
            tooLong.substr(0, MultiLanguageTable::kMaxLineLength - 5));
  // Loading stops at the cut row, so later rows are never read, yet Load still returned true.
  EXPECT_EQ(table.GetText(english, "after"), "");
}

TEST_F(LocaleFiles, MissingTableFileLoadsNothing) {
  MultiLanguageTable table;
  // Load reports false when the file cannot be read, and lookups then give empty text even for
  // index -1.
  EXPECT_FALSE(table.Load((folder / "absent.tsv").string()));
  EXPECT_EQ(table.GetText(-1, "home_install_bt"), "");
}

// The product's own files: all 13 languages resolve to distinct indexes and every key the
// installer looks up has a text in each of them.
TEST(ProductLocaleFiles, CoverEveryLanguageAndKey) {
  // Reads the real files from the source tree, found through ZAZA_SOURCE_DIR or else the working
  // folder.
  LoadLocaleMapping(SourceResource("Locale/LocaleMapping.tsv"));
  MultiLanguageTable table;
  ASSERT_TRUE(table.Load(SourceResource("Locale/zuvuririzerive.tsv")));

  const char* keys[] = {"home_install_direct_bt", "home_install_custom_bt",
                        "home_broadcast_agreement_check", "home_install_shortcuts",
                        "home_broadcast_agreement", "home_install_path", "home_install_bt",
                        "alert_auto_update_pop", "alert_yes_bt", "alert_no_bt"};
  std::set<int> indexes;
  std::set<std::string> installCaptions;
  // Each supported code must have a record (index 0 or more) and a non-empty text for every key.
  for (const std::string& code : SupportedLanguageCodes()) {
    const int index = LanguageIndex(code).value;
    EXPECT_GE(index, 0) << code;
    indexes.insert(index);
    for (const char* key : keys) EXPECT_FALSE(table.GetText(index, key).empty()) << code << key;
    installCaptions.insert(table.GetText(index, "home_install_direct_bt"));
  }
  // Thirteen distinct indexes mean no two codes share a record.
  EXPECT_EQ(indexes.size(), 13u);
  EXPECT_EQ(installCaptions.size(), 13u);  // translated, not copied
  EXPECT_EQ(table.GetText(LanguageIndex("EN-US").value, "home_install_bt"), "Install");
  // This plain TEST has no fixture TearDown, so the hook is called here.
  LocaleTablesExitHook();
}
