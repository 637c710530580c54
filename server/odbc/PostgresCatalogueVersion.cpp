#include "server/odbc/PostgresCatalogueVersion.h"

#include <cctype>
#include <string_view>

namespace {

constexpr const char* kVersionTable = "vandrel_catalogue_version";
constexpr const char* kTrigger = "vandrel_catalogue_changed";

// ASCII letters in either case, every other byte as it is.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::string PostgresCatalogueVersion::InstalledSql() {
    return std::string("SELECT coalesce(has_table_privilege(to_regclass('") + kVersionTable +
           "'), 'SELECT'), false)::int";
}

std::string PostgresCatalogueVersion::VersionSql() {
    // The token table, the trigger's function and PRODUCT in one schema: the table the session
    // finds under the name is the one that function changes (another schema earlier in the
    // search path may hold a PRODUCT of its own). tgtype: no ROW bit (1), and INSERT (4), DELETE
    // (8), UPDATE (16) and TRUNCATE (32) all set.
    return std::string("SELECT (SELECT v.token FROM ") + kVersionTable + " v) || '/' || c.oid || '/' || "
           "(SELECT md5(string_agg(a.attname || ' ' || a.atttypid || ' ' || a.atttypmod || ' ' || a.attcollation, ',' "
           "ORDER BY a.attnum)) FROM pg_attribute a WHERE a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped) "
           "FROM pg_class c WHERE c.oid = to_regclass('" + kTable + "') AND c.relkind = 'r' AND NOT c.relrowsecurity "
           "AND NOT EXISTS (SELECT 1 FROM pg_inherits i WHERE i.inhparent = c.oid) "
           "AND (SELECT v.relnamespace FROM pg_class v WHERE v.oid = to_regclass('" + kVersionTable + "')) = c.relnamespace "
           "AND EXISTS (SELECT 1 FROM pg_trigger t JOIN pg_proc f ON f.oid = t.tgfoid WHERE t.tgrelid = c.oid "
           "AND t.tgname = '" + kTrigger + "' AND f.proname = '" + kTrigger + "' AND f.pronamespace = c.relnamespace "
           "AND t.tgenabled = 'A' AND t.tgtype & 61 = 60 AND t.tgqual IS NULL AND t.tgattr = '')";
}

bool PostgresCatalogueVersion::ReadsTheCatalogueAlone(const RequestPlan& plan) {
    switch (plan.kind) {
        case RequestPlan::Kind::GroupList: return SameIgnoringCase(plan.group.table, kTable);
        case RequestPlan::Kind::Members: return SameIgnoringCase(plan.members.table, kTable);
        case RequestPlan::Kind::Probe:
            return plan.window && IsBlankSql(plan.window->after) &&
                   SameIgnoringCase(plan.window->statement, std::string("SELECT * FROM ") + kTable);
        case RequestPlan::Kind::Free: return false;
    }
    return false;
}
