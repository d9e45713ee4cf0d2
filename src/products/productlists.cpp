/*
 * Describes the three product code lists, and reopens or saves the datasets behind the lists. A
 * CodeTable names its dataset on DM1 and its key, name and order columns. reopenList loads such a
 * list afresh, and saveListRow decides from the name column whether the row being edited is
 * posted, kept or removed.
 */
#include "products/productlists.h"

#include "core/db/dataset.h"
#include "core/dm1.h"

namespace vimbo::products {

namespace {
QString f(const char* name) { return QString::fromLatin1(name); }

struct ListSelect {
    const customers::CodeTable* list;
    const char* select;
};
}  // namespace

const customers::CodeTable& categoryList() {
    static const customers::CodeTable t{"Jae_BuLu_Query1", "JAE_COUNT", "BULU_NAME", "BULU_NO",
                                        "제품분류 자료가 없습니다.", true};
    return t;
}

const customers::CodeTable& groupingList() {
    static const customers::CodeTable t{"Jae_BuLu_Query2", "JAE2_COUNT", "BULU2_NAME", "BULU_NO2",
                                        "제품분류 자료가 없습니다.", true};
    return t;
}

const customers::CodeTable& supplierList() {
    static const customers::CodeTable t{"Jae_JUIbChu_Query1", "J_MJ_COUNT", "MAEIBCHU_NAME",
                                        "J_MJ_NO", "구입처 자료가 없습니다.", true};
    return t;
}

db::Dataset& reopenList(const customers::CodeTable& list) {
    static const ListSelect selects[] = {
        {&categoryList(), "Select * From  JAEPUM_BULU\nOrder By BULU_NO"},
        {&groupingList(), "Select * From  JAEPUM_BULU_2\nOrder By BULU_NO2"},
        {&supplierList(), "Select * From JAEPUM_MAEIB\nOrder By J_MJ_NO"},
    };
    db::Dataset& ds = *DM1->dataset(f(list.dataset));
    ds.close();
    // The list is matched by address, so a copy of a CodeTable finds no entry and the dataset
    // opens with the SQL it already had.
    for (const ListSelect& s : selects)
        if (s.list == &list) ds.setSelectSql(f(s.select));
    ds.open();
    return ds;
}

db::Dataset& reopenWarehouses() {
    db::Dataset& ds = *DM1->dataset(QStringLiteral("Jae_Jaego_Name_Query1"));
    ds.close();
    ds.setSelectSql(QStringLiteral("Select * From JAE_CHANG_NAME"));
    ds.open();
    return ds;
}

ListSave saveListRow(db::Dataset& ds, const customers::CodeTable& list) {
    if (!ds.editing()) return ListSave::NotEditing;
    if (!ds.text(f(list.name)).trimmed().isEmpty()) {
        ds.post();
        return ListSave::Posted;
    }
    // The row with key 1 is not removed for an empty name; the edit stays open, neither posted nor
    // cancelled.
    if (ds.integer(f(list.key)) == 1) return ListSave::KeptBasicRow;
    // Read before cancel, which ends the edit state. A stored row needs both cancel and remove; a
    // newly inserted one is gone with cancel alone.
    const bool stored = ds.state() == db::Dataset::State::Edit;
    ds.cancel();
    if (stored) ds.remove();
    return ListSave::Removed;
}

}  // namespace vimbo::products
