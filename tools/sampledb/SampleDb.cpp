/*
 * Builds an SQLite database holding one PRODUCT table of invented but plausible catalogue rows.
 * The column table drives the schema, the INSERT statement and the choice of bind call, while
 * RowMaker fills a row by column position, so the two must change together. Each row's values come
 * from a generator seeded with the row number, so a row does not depend on how many others are
 * made. MakeSampleDatabase replaces the file and owns the connection; WriteSampleDatabase does the
 * work on an open one: table, rows in a single transaction, indexes, then statistics.
 */
#include "tools/sampledb/SampleDb.h"

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>

namespace {

// The order is a contract: RowMaker::Make writes by index into this list and the INSERT binds in
// the same order, so a column added in the middle shifts the numbers there. The first entry
// becomes the primary key. The size is used for Text columns only.
const std::vector<SampleColumn> kColumns = {
    {"PROD_ID", SampleKind::Text, 20},       {"PROD_ID2", SampleKind::Text, 20},
    {"PROD_BARCODE", SampleKind::Text, 20},  {"PROD_NAME", SampleKind::Text, 50},
    {"PROD_SCALE", SampleKind::Text, 30},    {"PROD_SNAME", SampleKind::Text, 20},
    {"UNITNAME", SampleKind::Text, 10},      {"PACK1_QTY", SampleKind::Float, 0},
    {"PACK1", SampleKind::Text, 10},         {"PACK1_BARCODE", SampleKind::Text, 20},
    {"PACK2_QTY", SampleKind::Float, 0},     {"PACK2", SampleKind::Text, 10},
    {"PACK2_BARCODE", SampleKind::Text, 20}, {"PROVIDER_ID", SampleKind::Text, 10},
    {"PROVIDER_NAME", SampleKind::Text, 50}, {"PUT_IT", SampleKind::Text, 10},
    {"IN_PACK", SampleKind::Text, 10},       {"SAL_PACK", SampleKind::Text, 10},
    {"STOCK_QTY", SampleKind::Text, 5},      {"PSALE_PRICE", SampleKind::Float, 0},
    {"SALE_PRICE", SampleKind::Float, 0},    {"FIRST_COST", SampleKind::Float, 0},
    {"STD_COST", SampleKind::Float, 0},      {"AVG_COST", SampleKind::Float, 0},
    {"MAVG_COST", SampleKind::Float, 0},     {"IN_TAG", SampleKind::Integer, 0},
    {"SAL_TAG", SampleKind::Integer, 0},     {"DEL_FLAG", SampleKind::Text, 5},
    {"FLAG", SampleKind::Text, 10},          {"HI_ITEMID", SampleKind::Text, 10},
    {"MID_ITEMID", SampleKind::Text, 10},    {"PD_ITEMID", SampleKind::Text, 10},
    {"PD_ITEMNAME", SampleKind::Text, 20},   {"PD_CLASSID", SampleKind::Text, 5},
    {"PD_CLASSNAME", SampleKind::Text, 10},  {"CR_DATE", SampleKind::Text, 10},
    {"PHOTO_PATH", SampleKind::Text, 200},   {"DESCRIPTION", SampleKind::Text, 200},
    {"SAFE_DAY", SampleKind::Integer, 0},    {"SAFE_QTY", SampleKind::Integer, 0},
    {"BEFORE_QTY", SampleKind::Float, 0},    {"NOW_QTY", SampleKind::Float, 0},
    {"NEAR_INDATE", SampleKind::Text, 10},   {"NEAR_SALDATE", SampleKind::Text, 10},
    {"ABC", SampleKind::Text, 5},            {"PT_CLASS", SampleKind::Text, 2},
    {"BILL_CLASS", SampleKind::Text, 1},     {"MAKE_POINT", SampleKind::Integer, 0},
    {"SHOW_QTY", SampleKind::Text, 5},       {"CHG_DATE", SampleKind::Text, 10},
    {"CHG_USER", SampleKind::Text, 10},      {"TAX_KIND", SampleKind::Text, 10},
    {"DEPART_ID", SampleKind::Text, 10},     {"DEPART_NAME", SampleKind::Text, 20},
    {"BUY_CLASS", SampleKind::Text, 10},     {"MS", SampleKind::Text, 1},
    {"INI_DATE", SampleKind::Text, 10},      {"END_DATE", SampleKind::Text, 10},
    {"PUT_ID", SampleKind::Text, 10},
};

// splitmix64: a small, fast generator with a good spread, seeded per row.
class Random {
public:
    // Multiplying the seed spreads neighbouring row numbers far apart in the state, so consecutive
    // rows do not start from nearly equal states.
    explicit Random(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1; n must be above zero, since it is the divisor.
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
    // Chance(30) is true for the draws 0 to 29 out of 0 to 99. It uses up one draw whichever way
    // it falls.
    bool Chance(int percent) { return Below(100) < percent; }
    // Takes the array by reference so that its length is deduced, which also lets a braced list be
    // passed. The result then refers into a temporary array and must be used within the same
    // expression.
    template <typename T, size_t N>
    const T& Pick(const T (&items)[N]) { return items[Below(static_cast<int>(N))]; }

private:
    uint64_t state_;
};

// Leading characters of the product numbers: letters more often than digits, some far more
// often than others, as in a real catalogue.
const char kLead[] = "AAAAAABBBBCCCCCDDDEEEFFFGGGHHHJJKKLLLMMMMNNPPPPRRSSSSSTTTUVWXYZ0123456789";
// Repeated characters are the weighting: 1, 2 and 3 each occur four times among the 42 characters,
// the others once.
const char kSecond[] = "0123456789ABCDEFGHJKLMNPRSTUVWXYZ111222333";

const char* const kBrands[] = {"統一", "義美", "味全", "光泉", "黑松", "金車", "維力", "泰山", "愛之味", "桂格",
                               "親親", "乖乖", "旺旺", "華元", "聯華", "波蜜", "舒潔", "五月花", "白蘭", "花王",
                               "獅王", "好來", "御茶園", "古道", "立頓", "雀巢", "可果美", "天仁", "新東陽", "掬水軒"};
const char* const kFlavours[] = {"原味", "低糖", "無糖", "草莓", "香草", "海苔", "辣味", "蜂蜜", "檸檬", "麥香",
                                 "巧克力", "抹茶", "烏梅", "紅豆", "鮮蔬", "椒鹽", "芒果", "蜜桃", "黑糖", "焦糖"};
// Facts that must agree with each other sit in one entry, so a single draw gives a row a matching
// name, unit, category and set of sizes. Make draws the size with Below(4), which relies on all
// four scales being filled.
struct ProductKind {
    const char* name;
    const char* unit;
    const char* category;      // PD_ITEMNAME
    const char* className;     // PD_CLASSNAME
    const char* hi;            // HI_ITEMID
    const char* scales[4];
};
const ProductKind kKinds[] = {
    {"鮮奶", "瓶", "乳品飲料類", "乳品", "01", {"936ml", "400ml", "1857ml", "290ml"}},
    {"豆漿", "瓶", "乳品飲料類", "豆奶", "01", {"450ml", "936ml", "250ml×6入", "1500ml"}},
    {"綠茶", "瓶", "茶類飲料", "茶飲", "02", {"600ml", "975ml", "330ml×24入", "1250ml"}},
    {"烏龍茶", "瓶", "茶類飲料", "茶飲", "02", {"600ml", "535ml", "2000ml", "300ml×6入"}},
    {"礦泉水", "瓶", "包裝水", "水", "02", {"600ml", "1500ml", "330ml×24入", "5800ml"}},
    {"咖啡", "罐", "咖啡飲料", "咖啡", "02", {"240ml", "320ml", "210ml×6入", "500ml"}},
    {"果汁", "瓶", "果汁飲料", "果汁", "02", {"450ml", "1000ml", "250ml×24入", "2000ml"}},
    {"洋芋片", "包", "休閒零食", "餅乾", "03", {"43g", "85g", "130g", "家庭號200g"}},
    {"蘇打餅乾", "盒", "休閒零食", "餅乾", "03", {"300g", "12入", "隨手包24g", "500g"}},
    {"牛肉乾", "包", "肉乾蜜餞", "肉乾", "03", {"100g", "200g", "300g", "隨手包35g"}},
    {"米果", "包", "休閒零食", "米果", "03", {"110g", "250g", "16入", "家庭號"}},
    {"泡麵", "包", "速食麵", "泡麵", "04", {"85g", "5入", "杯麵70g", "碗麵110g"}},
    {"衛生紙", "串", "家庭紙品", "紙品", "05", {"100抽×12包", "110抽×8包", "150抽×6包", "90抽×10包"}},
    {"洗髮精", "瓶", "美髮用品", "洗護", "06", {"400ml", "750ml", "補充包600ml", "200ml"}},
    {"沐浴乳", "瓶", "沐浴用品", "洗護", "06", {"1000ml", "700ml", "補充包800ml", "500ml"}},
    {"牙膏", "條", "口腔清潔", "口腔", "06", {"150g", "120g×2入", "80g", "160g"}},
    {"洗衣粉", "袋", "衣物清潔", "清潔", "07", {"1.5kg", "4.5kg", "2.2kg", "補充包1.8kg"}},
    {"白米", "包", "米糧雜貨", "米糧", "08", {"2kg", "3kg", "5kg", "1.5kg"}},
    {"醬油", "瓶", "調味料", "調味", "08", {"500ml", "1000ml", "300ml", "1600ml"}},
    {"巧克力", "盒", "糖果巧克力", "糖果", "03", {"12入", "86g", "200g", "分享包"}},
};
const char* const kSuppliers[] = {"大同食品", "順發貿易", "永豐行", "新興商行", "金鼎企業", "台興實業", "聯合物流",
                                  "福記食品", "興隆商事", "宏昌國際", "佳美貿易", "長春食品", "祥和企業", "百福商行",
                                  "德記洋行", "華南實業", "中興貿易", "利豐食品", "昇陽企業", "三和行"};
const char* const kSuffixes[] = {"股份有限公司", "有限公司", "企業社", "商行"};
const char* const kDescriptions[] = {"本產品採用嚴選原料，新鮮製造，開封後請儘速食用完畢。",
                                     "熱銷商品，適合全家大小一起享用。",
                                     "請存放於陰涼乾燥處，避免陽光直射。",
                                     "限量促銷，售完為止。",
                                     "產地台灣，品質保證。"};
const char* const kUsers[] = {"admin", "王小明", "陳美玲", "林志豪", "張雅婷", "system"};
const char* const kDeparts[][2] = {{"D01", "食品部"}, {"D02", "飲料部"}, {"D03", "日用品部"}, {"D04", "生鮮部"}};

// Pads with zeros on the left and drops digits that do not fit: Digits(7, 3) is "007" and
// Digits(12345, 3) is "345".
std::string Digits(uint64_t value, int width) {
    std::string s(static_cast<size_t>(width), '0');
    for (int i = width - 1; i >= 0; --i) { s[static_cast<size_t>(i)] = char('0' + value % 10); value /= 10; }
    return s;
}

// A valid EAN-13 number: the Taiwan prefix 471, nine digits, the check digit.
std::string Ean13(uint64_t body) {
    std::string s = "471" + Digits(body % 1000000000ull, 9);
    int sum = 0;
    // Weights alternate 1 and 3 from the left. Body 12345 gives 471000012345, whose weighted sum
    // is 59, so the check digit is 1 and the number is 4710000123451. The outer % 10 below turns a
    // result of 10 into 0 when the sum is already a multiple of ten.
    for (int i = 0; i < 12; ++i) sum += (s[static_cast<size_t>(i)] - '0') * (i % 2 ? 3 : 1);
    s += char('0' + (10 - sum % 10) % 10);
    return s;
}

std::string Date(Random& r, int fromYear) {
    // Covers four years starting at fromYear. Days stop at 28 so that the date exists in every
    // month, February included.
    int year = fromYear + r.Below(4), month = 1 + r.Below(12), day = 1 + r.Below(28);
    return Digits(static_cast<uint64_t>(year), 4) + "/" + Digits(static_cast<uint64_t>(month), 2) + "/" +
           Digits(static_cast<uint64_t>(day), 2);
}

// Rounds to two decimals by adding a half and cutting off: 12.347 becomes 1235.2, then 1235, then
// 12.35. This holds for amounts of zero and up, since the cast cuts towards zero.
double Money(double v) { return static_cast<double>(static_cast<int64_t>(v * 100 + 0.5)) / 100; }

// One cell of a row. Which member counts is not recorded here: the binding loop decides by the
// column's kind, after looking at null.
struct Value {
    bool null = true;
    std::string text;
    double real = 0;
    int64_t integer = 0;
};

void Fail(sqlite3* db, const std::string& what) {
    // Without a connection there is no handle to ask for a message, so a fixed text is used.
    throw std::runtime_error(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

void Exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is copied before SQLite's buffer is freed, and the text of the statement is
        // cut to 60 characters to keep the exception readable.
        std::string message = error ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
        throw std::runtime_error(sql.substr(0, 60) + ": " + message);
    }
}

class RowMaker {
public:
    // Fills v for one row. v must already have an element for each column, since the setters index
    // it without growing it. The draws form one sequence, so adding or removing one changes the
    // values drawn after it in the row.
    void Make(int64_t row, std::vector<Value>& v) {
        Random r(static_cast<uint64_t>(row));
        // Only the flag is reset. Old text and numbers stay behind, which lets the strings reuse
        // their buffers, and they are not read while null is set.
        for (Value& x : v) x.null = true;
        // Each of these three setters fills one member, so it has to match the column's kind; with
        // the wrong one the binding loop would read a member that was not set for this row.
        auto text = [&](size_t i, std::string s) { v[i].null = false; v[i].text = std::move(s); };
        auto real = [&](size_t i, double d) { v[i].null = false; v[i].real = d; };
        auto integer = [&](size_t i, int64_t n) { v[i].null = false; v[i].integer = n; };

        const ProductKind& kind = r.Pick(kKinds);
        const char* brand = r.Pick(kBrands);
        const char* flavour = r.Pick(kFlavours);
        int scale = r.Below(4);
        // Ten times the number of supplier names, so 0 to 199. The number alone decides both the
        // supplier's id and its name, which keeps the two consistent across rows.
        int supplier = r.Below(static_cast<int>(sizeof kSuppliers / sizeof *kSuppliers) * 10);
        // Between 10.00 and 1809.97. Draws of 12345 and 1, for instance, give 10 + 123.45 * 2 =
        // 256.90. The cost is then 55 to 84 percent of the price.
        double price = Money(10 + static_cast<double>(r.Below(60000)) / 100.0 * (1 + r.Below(3)));
        double cost = Money(price * (0.55 + r.Below(30) / 100.0));

        text(0, SampleProductId(row));
        if (r.Chance(30)) text(1, "B" + Digits(static_cast<uint64_t>(row), 8));
        // 7919 has no factor in common with the 1,000,000,000 that Ean13 reduces by, so these
        // barcodes start repeating only after a billion rows. Row 0 gives the body 12345, row 1
        // gives 20264.
        text(2, Ean13(static_cast<uint64_t>(row) * 7919 + 12345));
        text(3, std::string(brand) + flavour + kind.name);
        text(4, kind.scales[scale]);
        text(5, std::string(flavour) + kind.name);
        text(6, kind.unit);
        // 6, 12 or 24 units. The larger pack, when there is one, holds four times as many: 24, 48
        // or 96.
        int pack1 = 6 << r.Below(3);
        real(7, pack1);
        text(8, "盒");
        text(9, Ean13(static_cast<uint64_t>(row) * 7919 + 500000000));
        // The three PACK2 columns are filled together or stay null together.
        if (r.Chance(70)) {
            real(10, pack1 * 4);
            text(11, "箱");
            text(12, Ean13(static_cast<uint64_t>(row) * 7919 + 800000000));
        }
        text(13, "S" + Digits(static_cast<uint64_t>(supplier), 4));
        // Supplier 45 is "S0045" with name 45 % 20 = 5 and suffix 45 / 20 % 4 = 2. Numbers 80
        // apart, such as 5 and 85, share a full name under different ids.
        text(14, std::string(kSuppliers[supplier % 20]) + kSuffixes[supplier / 20 % 4]);
        if (r.Chance(10)) text(15, "P" + Digits(static_cast<uint64_t>(r.Below(100)), 3));
        text(16, r.Chance(50) ? kind.unit : "箱");
        text(17, kind.unit);
        text(18, "1");
        real(19, price);
        real(20, Money(price * 1.1));
        real(21, cost);
        real(22, cost);
        // 95 to 104 percent of the cost.
        real(23, Money(cost * (0.95 + r.Below(10) / 100.0)));
        if (r.Chance(80)) real(24, Money(cost * 1.02));
        integer(25, r.Chance(90) ? 0 : 1);
        integer(26, r.Chance(95) ? 0 : 1);
        text(27, r.Chance(93) ? "N" : "Y");
        if (r.Chance(15)) text(28, r.Chance(50) ? "促銷" : "新品");
        text(29, kind.hi);
        // Item numbers are text that starts with the kind's two-digit HI_ITEMID: "02" can give
        // "0207" here and "021503" in the next column.
        text(30, std::string(kind.hi) + Digits(static_cast<uint64_t>(1 + r.Below(20)), 2));
        text(31, std::string(kind.hi) + Digits(static_cast<uint64_t>(1 + r.Below(20)), 2) +
                     Digits(static_cast<uint64_t>(1 + r.Below(9)), 2));
        text(32, kind.category);
        text(33, "C" + Digits(static_cast<uint64_t>(r.Below(100)), 2));
        text(34, kind.className);
        text(35, Date(r, 2018));
        // Reads the product number back from v[0], so column 0 has to be set earlier. The folder
        // is named after the first two characters of the number.
        if (r.Chance(40)) text(36, "\\\\server\\photos\\" + v[0].text.substr(0, 2) + "\\" + v[0].text + ".jpg");
        if (r.Chance(35)) text(37, r.Pick(kDescriptions));
        integer(38, 3 + r.Below(30));
        integer(39, r.Below(200));
        real(40, r.Below(5000) / 10.0);
        real(41, r.Below(5000) / 10.0);
        if (r.Chance(85)) text(42, Date(r, 2022));
        if (r.Chance(85)) text(43, Date(r, 2022));
        text(44, r.Pick({"A", "B", "C"}));
        text(45, Digits(static_cast<uint64_t>(1 + r.Below(5)), 2));
        text(46, r.Chance(90) ? "1" : "2");
        integer(47, r.Below(10));
        text(48, r.Chance(80) ? "Y" : "N");
        text(49, Date(r, 2022));
        text(50, r.Pick(kUsers));
        text(51, r.Chance(90) ? "應稅" : "免稅");
        // One draw selects the pair, so the department's id and name belong together.
        const auto& depart = kDeparts[r.Below(4)];
        text(52, depart[0]);
        text(53, depart[1]);
        text(54, r.Chance(70) ? "1" : "2");
        text(55, r.Chance(80) ? "M" : "S");
        text(56, Date(r, 2018));
        if (r.Chance(20)) text(57, Date(r, 2025));
        if (r.Chance(25)) text(58, "P" + Digits(static_cast<uint64_t>(r.Below(100)), 2));
    }
};

}  // namespace

const std::vector<SampleColumn>& SampleProductColumns() { return kColumns; }

// Builds the CREATE TABLE text from the column list, so the table has the same columns in the same
// order as the values bound later.
std::string SampleProductSchema() {
    std::string sql = "CREATE TABLE PRODUCT (\n";
    for (size_t i = 0; i < kColumns.size(); ++i) {
        const SampleColumn& c = kColumns[i];
        sql += "  ";
        sql += c.name;
        switch (c.kind) {
            case SampleKind::Text: sql += " VARCHAR(" + std::to_string(c.size) + ")"; break;
            case SampleKind::Float: sql += " DOUBLE PRECISION"; break;
            case SampleKind::Integer: sql += " INTEGER"; break;
        }
        if (i == 0) sql += " NOT NULL PRIMARY KEY";
        // A comma follows each column but the last, which closes the list instead.
        sql += i + 1 < kColumns.size() ? ",\n" : "\n)";
    }
    return sql;
}

std::string SampleProductId(int64_t row) {
    // The changed seed gives the number a sequence separate from the one Make uses, so a caller
    // can work out the id of a row without generating the rest of it.
    Random r(static_cast<uint64_t>(row) ^ 0x5A5A5A5A5A5A5A5Aull);
    std::string id;
    // The - 1 leaves out the string's terminating zero, which would otherwise be drawn now and
    // then.
    id += kLead[r.Below(static_cast<int>(sizeof kLead - 1))];
    id += kSecond[r.Below(static_cast<int>(sizeof kSecond - 1))];
    // Every 997th product number carries an apostrophe, as some suppliers' codes do.
    if (row % 997 == 5) id += '\'';
    // These seven digits keep the primary key unique for rows below 10,000,000. From there on the
    // leading digit is cut, so row 10,000,042 gets the same digits as row 42 and only the other
    // characters can tell them apart.
    id += Digits(static_cast<uint64_t>(row), 7);
    if (r.Chance(20)) id += "-" + std::to_string(1 + r.Below(9));
    return id;
}

void WriteSampleDatabase(sqlite3* db, const SampleDbOptions& options) {
    // With no journal and no syncing the load is fast but cannot be rolled back: after a failure
    // the file may hold part of the data and should be discarded.
    Exec(db, "PRAGMA journal_mode=OFF");
    Exec(db, "PRAGMA synchronous=OFF");
    Exec(db, "PRAGMA cache_size=-262144");  // 256 MB
    // Has to precede the CREATE TABLE, because the page size of a new database is fixed once
    // content is written.
    Exec(db, "PRAGMA page_size=4096");
    Exec(db, SampleProductSchema());
    std::string insert = "INSERT INTO PRODUCT VALUES (";
    // One placeholder per column, with a comma before all but the first.
    for (size_t i = 0; i < kColumns.size(); ++i) insert += i ? ",?" : "?";
    insert += ")";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, insert.c_str(), -1, &stmt, nullptr) != SQLITE_OK) Fail(db, "prepare INSERT");
    try {
        // One transaction for all rows; without it each INSERT would be a commit of its own.
        Exec(db, "BEGIN");
        RowMaker maker;
        std::vector<Value> values(kColumns.size());
        for (int64_t row = 0; row < options.rows; ++row) {
            maker.Make(row, values);
            for (size_t i = 0; i < kColumns.size(); ++i) {
                // Text is bound as SQLITE_STATIC, so SQLite keeps a pointer into values instead of
                // copying. The strings must not change until the step below has run, and they do
                // not, as Make is called again only for the next row.
                const Value& v = values[i];
                // SQLite numbers its parameters from 1, the column list from 0.
                int at = static_cast<int>(i) + 1;
                // Nulls are bound explicitly because sqlite3_reset keeps earlier bindings, and the
                // previous row's value would otherwise be inserted again.
                if (v.null) sqlite3_bind_null(stmt, at);
                else if (kColumns[i].kind == SampleKind::Text)
                    sqlite3_bind_text(stmt, at, v.text.data(), static_cast<int>(v.text.size()), SQLITE_STATIC);
                else if (kColumns[i].kind == SampleKind::Float) sqlite3_bind_double(stmt, at, v.real);
                else sqlite3_bind_int64(stmt, at, v.integer);
            }
            if (sqlite3_step(stmt) != SQLITE_DONE) Fail(db, "insert row " + std::to_string(row));
            sqlite3_reset(stmt);
        }
        Exec(db, "COMMIT");
    } catch (...) {
        // The statement must be finalized before the exception leaves, since sqlite3_close refuses
        // to close a connection that still has one open.
        sqlite3_finalize(stmt);
        throw;
    }
    sqlite3_finalize(stmt);
    // A catalogue is looked up by name and by barcode as well as by its key.
    Exec(db, "CREATE INDEX PRODUCT_NAME ON PRODUCT (PROD_NAME)");
    // Indexes are created after the rows so that each is built in one pass instead of being
    // updated at every insert.
    Exec(db, "CREATE INDEX PRODUCT_BARCODE ON PRODUCT (PROD_BARCODE)");
    if (options.prefixIndexes) {
        // An index on an expression serves queries that use the same expression, here
        // SUBSTR(PROD_ID,1,1). PROD_ID as the second part keeps the rows of one prefix in key
        // order.
        Exec(db, "CREATE INDEX PRODUCT_ID_PREFIX1 ON PRODUCT (SUBSTR(PROD_ID,1,1), PROD_ID)");
        Exec(db, "CREATE INDEX PRODUCT_ID_PREFIX2 ON PRODUCT (SUBSTR(PROD_ID,1,2), PROD_ID)");
    }
    // Runs last so that the statistics for the query planner cover all the rows and indexes.
    Exec(db, "ANALYZE");
}

void MakeSampleDatabase(const std::string& utf8Path, const SampleDbOptions& options) {
    // The result is ignored because the file need not exist. If an old database could not be
    // removed, creating the table in it fails later and is reported there.
    std::remove(utf8Path.c_str());
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(utf8Path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which carries the message and must be
        // closed; the text is copied out first. Closing a null handle does nothing.
        std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw std::runtime_error("cannot create " + utf8Path + ": " + message);
    }
    try {
        WriteSampleDatabase(db, options);
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    // On the successful path the result of closing is checked too, so a connection that could not
    // be closed is reported to the caller.
    if (sqlite3_close(db) != SQLITE_OK) throw std::runtime_error("cannot close " + utf8Path);
}
