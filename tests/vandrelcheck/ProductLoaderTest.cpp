// Loading a shop's CSV into a new SQLite database made from the shipped PRODUCT.sqlite.sql,
// and the product record the checking program reads from the dialog's definition.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "VandrelCheck/ProductLoader.h"
#include "VandrelCheck/ProductRecord.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "tools/sampledb/SampleDb.h"

namespace {

std::string FileText(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ProductLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t folder[MAX_PATH];
        ::GetTempPathW(MAX_PATH, folder);
        base_ = std::wstring(folder) + L"vandrel-loader-" + std::to_wstring(::GetCurrentProcessId());
        csv_ = base_ + L".csv";
        db_ = base_ + L".db";
        ::DeleteFileW(db_.c_str());
    }
    void TearDown() override {
        ::DeleteFileW(csv_.c_str());
        ::DeleteFileW(db_.c_str());
    }
    void WriteCsv(const std::string& text) {
        FILE* f = _wfopen(csv_.c_str(), L"wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    int64_t Load() { return ProductLoader(FileText(PRODUCT_SQLITE_SQL)).Load(csv_, db_); }
    bool DatabaseExists() const { return ::GetFileAttributesW(db_.c_str()) != INVALID_FILE_ATTRIBUTES; }
    // The values of one query's first row, "<null>" for NULL.
    std::vector<std::string> Row(const char* sql) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(Utf8FromWide(db_).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* stmt = nullptr;
        std::vector<std::string> values;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                values.push_back(sqlite3_column_type(stmt, i) == SQLITE_NULL
                                     ? "<null>"
                                     : reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)));
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return values;
    }

    std::wstring base_, csv_, db_;
};

}  // namespace

TEST(ProductRecordTest, TheDialogsRecordIsTheTableTheSampleAndTheShippedScriptMake) {
    ProductRecord record = ProductRecord::FromDialogDefinition();
    const std::vector<SampleColumn>& sample = SampleProductColumns();
    ASSERT_EQ(record.Fields().size(), sample.size());
    for (size_t i = 0; i < sample.size(); ++i) {
        const RecordField& field = record.Fields()[i];
        SCOPED_TRACE(field.name);
        EXPECT_EQ(field.name, sample[i].name);
        FieldType expected = sample[i].kind == SampleKind::Text    ? FieldType::String
                             : sample[i].kind == SampleKind::Float ? FieldType::Float
                                                                   : FieldType::Integer;
        EXPECT_EQ(field.type, expected);
        if (field.type == FieldType::String) {
            EXPECT_EQ(field.size, sample[i].size);
        }
        EXPECT_EQ(field.required, i == 0);
    }
    // The shipped script makes the sample's table: the same names, declared types and key.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, FileText(PRODUCT_SQLITE_SQL).c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt* info = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT name, type, pk FROM pragma_table_info('PRODUCT')", -1, &info, nullptr),
              SQLITE_OK);
    std::string declared;
    while (sqlite3_step(info) == SQLITE_ROW)
        declared += std::string(reinterpret_cast<const char*>(sqlite3_column_text(info, 0))) + " " +
                    reinterpret_cast<const char*>(sqlite3_column_text(info, 1)) +
                    (sqlite3_column_int(info, 2) ? " NOT NULL PRIMARY KEY" : "") + ",";
    sqlite3_finalize(info);
    sqlite3_close(db);
    std::string sampleDeclared;
    for (const SampleColumn& c : sample)
        sampleDeclared += std::string(c.name) + " " +
                          (c.kind == SampleKind::Text    ? "VARCHAR(" + std::to_string(c.size) + ")"
                           : c.kind == SampleKind::Float ? std::string("DOUBLE PRECISION")
                                                         : std::string("INTEGER")) +
                          (&c == &sample[0] ? " NOT NULL PRIMARY KEY" : "") + ",";
    EXPECT_EQ(declared, sampleDeclared);
}

TEST_F(ProductLoaderTest, LoadsTheNamedColumnsInAnyOrderWithNumbersAndNoValues) {
    WriteCsv("\xEF\xBB\xBFPROD_NAME,prod_id,PACK1_QTY,IN_TAG,PROD_SCALE\r\n"
             "\"統一 鮮奶, 936ml\",A100,2.5,1,\"\"\r\n"
             "義美 豆漿,A101,,-7,\r\n"
             "\r\n");
    EXPECT_EQ(Load(), 2);
    EXPECT_EQ(Row("SELECT PROD_ID, PROD_NAME, PACK1_QTY, IN_TAG, PROD_SCALE, PROD_BARCODE FROM PRODUCT ORDER BY PROD_ID"),
              (std::vector<std::string>{"A100", "統一 鮮奶, 936ml", "2.5", "1", "", "<null>"}));
    EXPECT_EQ(Row("SELECT PACK1_QTY, IN_TAG, PROD_SCALE, typeof(IN_TAG) FROM PRODUCT WHERE PROD_ID = 'A101'"),
              (std::vector<std::string>{"<null>", "-7", "<null>", "integer"}));
    EXPECT_EQ(Row("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name IN ('PRODUCT_NAME', 'PRODUCT_BARCODE')"),
              (std::vector<std::string>{"2"}));
}

TEST_F(ProductLoaderTest, ALineThatCannotBeLoadedIsNamedAndLeavesNoDatabase) {
    const struct { std::string csv, message; } cases[] = {
        {"PROD_ID,COLOUR\nA1,red\n", "Line 1: PRODUCT has no column \"COLOUR\""},
        {"PROD_NAME\nmilk\n", "Line 1: the columns must include PROD_ID, the product's ID"},
        {"PROD_ID,PROD_ID\nA1,A1\n", "Line 1: the column PROD_ID is named twice"},
        {"PROD_ID,PACK1_QTY\nA1,1\nA2,1,5\n", "Line 3: 3 fields, the first line names 2"},
        {"PROD_ID,PACK1_QTY\nA1,1\nA2,12kg\n", "Line 3, column PACK1_QTY: \"12kg\" is not a number (a point before decimals)"},
        {"PROD_ID,IN_TAG\nA1,3000000000\n", "Line 2, column IN_TAG: \"3000000000\" is not a whole number of 32 bits"},
        {"PROD_ID,PROD_NAME\nA1,\xB2\xCE\xA4\x40\n", "Line 2, column PROD_NAME: the text is not UTF-8 (save the file as CSV UTF-8)"},
        {"PROD_ID\nA1\n\"A\n2\"\nA1\n", "Line 5: UNIQUE constraint failed: PRODUCT.PROD_ID"},
        {"PROD_ID\n,\n", "Line 2: 2 fields, the first line names 1"},
        {"PROD_ID,PROD_NAME\n,milk\n", "Line 2: NOT NULL constraint failed: PRODUCT.PROD_ID"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.csv);
        WriteCsv(c.csv);
        try {
            Load();
            ADD_FAILURE() << "loaded";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_FALSE(DatabaseExists());
    }
}

TEST_F(ProductLoaderTest, AnExistingDatabaseIsLeftAlone) {
    WriteCsv("PROD_ID\nA1\n");
    ASSERT_EQ(Load(), 1);
    try {
        Load();
        ADD_FAILURE() << "loaded over an existing file";
    } catch (const Exception& e) {
        EXPECT_NE(e.Message().find("exists already"), std::string::npos) << e.Message();
    }
    EXPECT_EQ(Row("SELECT COUNT(*) FROM PRODUCT"), (std::vector<std::string>{"1"}));
}
