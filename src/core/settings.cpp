/*
 * Reads and writes the program's options, kept in three DM1 datasets and in INI files of the
 * program folder. Database getters pass through read, which opens a closed dataset and yields an
 * invalid QVariant when there is no row or no such column; option, choice, integer and dateOf then
 * turn the raw value into a typed one with a fallback. Setters pass through write, which posts at
 * once. No value is cached here, so a getter follows whatever the dataset holds, and reload
 * refreshes that. DM1 must be set up before any database option is used; the pc functions need
 * only the program folder.
 */
#include "core/settings.h"

#include "core/dm1.h"
#include "core/inifile.h"
#include "core/programfolder.h"

namespace vimbo::settings {

namespace {
// Opens the dataset on demand, so callers need not care whether it was closed before. The name
// must be one that DM1 knows, since the pointer is used directly.
db::Dataset& row(const char* name) {
    db::Dataset* ds = DM1->dataset(QString::fromLatin1(name));
    if (!ds->isOpen()) ds->open();
    return *ds;
}

// The hasField test lets a table without the column behave like an unset option: the getter falls
// back to its default instead of asking for an unknown field.
QVariant read(const char* ds, const QString& column) {
    db::Dataset& d = row(ds);
    if (d.isEmpty() || !d.hasField(column)) return {};
    return d.value(column);
}

// isNull is also true for the invalid QVariant that read returns, so a missing row or column gives
// the same empty text as a NULL.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// Changes the existing row only. With an empty dataset nothing is stored and no error is raised,
// because no row is ever inserted here.
void write(const char* ds, const QString& column, const QVariant& value) {
    db::Dataset& d = row(ds);
    if (d.isEmpty()) return;
    d.edit();
    try {
        d.setValue(column, value);
        d.post();
    } catch (...) {
        // Ends the edit begun above, so the dataset is not left in the middle of a refused change;
        // the exception still reaches the caller.
        d.cancel();
        throw;
    }
}

// Fixed-width columns of older databases pad their text with blanks.
QString trimmed(const QString& s) {
    // Unlike QString::trimmed, this removes blanks at the end only: " 1  " becomes " 1", and text
    // of blanks alone becomes empty.
    int n = int(s.size());
    while (n > 0 && s.at(n - 1) == QLatin1Char(' ')) --n;
    return s.left(n);
}

// Integer columns; older databases may hold them as text.
int integer(const QVariant& v, int def = 0) {
    if (v.isNull() || !v.isValid()) return def;
    bool ok = false;
    // The second trimming also removes leading blanks and other white space before the conversion.
    const int n = trimmed(v.toString()).trimmed().toInt(&ok);
    if (ok) return n;
    // Text that is no whole number gets a second try as a floating-point value, cut toward zero:
    // "3.7" gives 3. What fails here too gives def.
    const double d = v.toDouble(&ok);
    return ok ? int(d) : def;
}

// Accepts a timestamp, a date or text, as the column type may differ. NULL or text that does not
// fit the pattern gives an invalid QDate, so callers must test isValid().
QDate dateOf(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return {};
    if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime().date();
    if (v.metaType().id() == QMetaType::QDate) return v.toDate();
    return QDate::fromString(trimmed(v.toString()).trimmed(), QStringLiteral("yyyy-MM-dd"));
}

// Empty or "1" is item 1, any other text item 2.
int oneOrOther(const QString& column) {
    // No range check as in choice: "2", "3" and "abc" all give 2.
    const QString t = option(column);
    return t.isEmpty() || t == QLatin1String("1") ? 1 : 2;
}

// Entry n - 1 belongs to P_NEW_n.
const int kMarkupDefaults[5] = {110, 150, 120, 130, 140};

// Entry n - 1 belongs to TOP_COLOR_n. The "$" texts run blue, green, red: "$00804000" is blue
// 0x80, green 0x40, red 0x00.
const char* const kSlipColourDefaults[20] = {
    "clBlack",   "$00804000", "clRed",     "clBlue",    "$00404080", "$00C08000", "$00408000",
    "$008000FF", "clFuchsia", "$00C08000", "$00804000", "$00FF8080", "$00808040", "$00C08080",
    "clBlack",   "clBlack",   "clBlack",   "clBlack",   "clBlack",   "clBlack"};

// Pads the number to two digits: 7 gives TOP_COLOR_07, 12 gives TOP_COLOR_12.
QString colourColumn(int n) {
    return QStringLiteral("TOP_COLOR_%1").arg(n, 2, 10, QLatin1Char('0'));
}

// qRgb fills the alpha byte with 0xFF, so rgb must be masked to its low 24 bits before it is
// compared with a masked colour.
struct NamedColour {
    const char* name;
    QRgb rgb;
};
// The user-interface library's colour names; the first of two names for one
// colour is the one written.
const NamedColour kColourNames[] = {
    {"clBlack", qRgb(0x00, 0x00, 0x00)},      {"clMaroon", qRgb(0x80, 0x00, 0x00)},
    {"clGreen", qRgb(0x00, 0x80, 0x00)},      {"clOlive", qRgb(0x80, 0x80, 0x00)},
    {"clNavy", qRgb(0x00, 0x00, 0x80)},       {"clPurple", qRgb(0x80, 0x00, 0x80)},
    {"clTeal", qRgb(0x00, 0x80, 0x80)},       {"clGray", qRgb(0x80, 0x80, 0x80)},
    {"clSilver", qRgb(0xC0, 0xC0, 0xC0)},     {"clRed", qRgb(0xFF, 0x00, 0x00)},
    {"clLime", qRgb(0x00, 0xFF, 0x00)},       {"clYellow", qRgb(0xFF, 0xFF, 0x00)},
    {"clBlue", qRgb(0x00, 0x00, 0xFF)},       {"clFuchsia", qRgb(0xFF, 0x00, 0xFF)},
    {"clAqua", qRgb(0x00, 0xFF, 0xFF)},       {"clWhite", qRgb(0xFF, 0xFF, 0xFF)},
    {"clMoneyGreen", qRgb(0xC0, 0xDC, 0xC0)}, {"clSkyBlue", qRgb(0xA6, 0xCA, 0xF0)},
    {"clCream", qRgb(0xFF, 0xFB, 0xF0)},      {"clMedGray", qRgb(0xA0, 0xA0, 0xA4)},
    {"clLtGray", qRgb(0xC0, 0xC0, 0xC0)},     {"clDkGray", qRgb(0x80, 0x80, 0x80)},
};

// The path is joined without a separator, so ProgramFolder::path() has to end with one. Each call
// makes a new IniFile.
IniFile configIni() { return IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI")); }
const QString kProgramInfo = QStringLiteral("프로그램정보");
const QString kSearchSection = QStringLiteral("고객업체검색어정보");
}  // namespace

// The Value forms keep NULL distinct from empty text; the text forms below merge the two.
QVariant lanCon1Value(const QString& column) { return read("CONFIG1_Query1", column); }
QVariant con2Value(const QString& column) { return read("CON_2_Q", column); }
QVariant sysUserValue(const QString& column) { return read("SYSUSER_Query1", column); }
QString lanCon1(const QString& column) { return text(lanCon1Value(column)); }
QString con2(const QString& column) { return text(con2Value(column)); }
QString sysUser(const QString& column) { return text(sysUserValue(column)); }
void setLanCon1(const QString& column, const QVariant& value) {
    write("CONFIG1_Query1", column, value);
}
void setCon2(const QString& column, const QVariant& value) { write("CON_2_Q", column, value); }
void setSysUser(const QString& column, const QVariant& value) {
    write("SYSUSER_Query1", column, value);
}

void reload() {
    // These must be the same names the accessors above use; a dataset added there but not here
    // would keep showing its old values after a reload.
    for (const char* n : {"CONFIG1_Query1", "CON_2_Q", "SYSUSER_Query1"})
        DM1->dataset(QString::fromLatin1(n))->reopen();
}

QString option(const QString& column) { return trimmed(lanCon1(column)); }

// Converts the text to a number, so "01" counts as 1, while the yes/no getters that compare
// option's text accept only the exact "1" or "2". windowDefault is returned unchecked.
int choice(const QString& column, int count, int windowDefault) {
    bool ok = false;
    const int n = option(column).trimmed().toInt(&ok);
    return ok && n >= 1 && n <= count ? n : windowDefault;
}

// The number is not checked against the option's count; one out of range is stored and then read
// back by choice as the window's default.
void setChoice(const QString& column, int number) { setLanCon1(column, QString::number(number)); }

int newCustomerVatChoice() { return choice(QStringLiteral("P_GOGAEK_SAE_GUBUN"), 4, 1); }

// Reads the text itself rather than newCustomerVatChoice, because the two differ for an unset
// option: the choice is 1, but the mode stays empty.
QString newCustomerVatMode() {
    const QString t = option(QStringLiteral("P_GOGAEK_SAE_GUBUN"));
    if (t == QLatin1String("1")) return QStringLiteral("면세");
    if (t == QLatin1String("2")) return QStringLiteral("세별도");
    if (t == QLatin1String("3")) return QStringLiteral("세포함");
    if (t == QLatin1String("4")) return QStringLiteral("영세");
    return {};
}

// The default of 2 agrees with newCustomerPrintsReceivable, which is false for an unset option.
int newCustomerReceivableChoice() { return choice(QStringLiteral("P_GURAE_MISU8"), 2, 2); }
bool newCustomerPrintsReceivable() {
    return option(QStringLiteral("P_GURAE_MISU8")) == QLatin1String("1");
}
// Returned as stored: it bypasses option, so trailing blanks are kept.
QString newProductUnit() { return lanCon1(QStringLiteral("P_SANGPUM_DANWI")); }

int markupPercent(int n) {
    // Keeps the index n - 1 within the five defaults; any other n gives 0.
    if (n < 1 || n > 5) return 0;
    bool ok = false;
    const int v = option(QStringLiteral("P_NEW_%1").arg(n)).trimmed().toInt(&ok);
    // Only unreadable text falls back, so a stored 0 is returned as 0. With n = 2 and an empty
    // column the result is kMarkupDefaults[1], 150.
    return ok ? v : kMarkupDefaults[n - 1];
}

// n must be 1 to 5. It is not checked here, and P_NEW_6 to P_NEW_9 hold unrelated options that a
// wrong n would overwrite.
void setMarkupPercent(int n, int percent) {
    setLanCon1(QStringLiteral("P_NEW_%1").arg(n), QString::number(percent));
}

int priceRoundingUnit() { return integer(lanCon1Value(QStringLiteral("P_JAEPUM_PAY"))); }

// Differs from priceRoundingUnit for values the window does not offer: a stored 0 or 50 is shown
// as 100, while the plain getter still returns 0 or 50.
int priceRoundingUnitChoice() {
    const int u = priceRoundingUnit();
    return u == 10 || u == 100 || u == 1000 || u == 10000 || u == 100000 ? u : 100;
}

void setPriceRoundingUnit(int unit) { setLanCon1(QStringLiteral("P_JAEPUM_PAY"), unit); }

PriceRounding priceRounding() {
    const QString t = option(QStringLiteral("P_JAEPUM_GUBUN"));
    if (t == QStringLiteral("올림")) return PriceRounding::Up;
    if (t == QStringLiteral("없음")) return PriceRounding::None;
    return PriceRounding::Down;
}

QString priceRoundingText(PriceRounding r) {
    // With no default label, a compiler can warn when a new enumerator has no case; the empty
    // result below is for values outside the enum.
    switch (r) {
        case PriceRounding::Up:
            return QStringLiteral("올림");
        case PriceRounding::Down:
            return QStringLiteral("내림");
        case PriceRounding::None:
            return QStringLiteral("없음");
    }
    return {};
}

int zeroPriceProfitChoice() { return choice(QStringLiteral("P_SUN_CHECK"), 2, 1); }
int noPreviousPriceChoice() { return choice(QStringLiteral("CON_S_3"), 2, 1); }
int slipListOrderChoice() { return choice(QStringLiteral("P_EJUN_DANGA1"), 2, 1); }
bool slipListsOldestFirst() {
    return option(QStringLiteral("P_EJUN_DANGA1")) == QLatin1String("2");
}
int quantityEnterChoice() { return choice(QStringLiteral("P_JUL_MOVE2"), 4, 1); }
int stockWarningChoice() { return choice(QStringLiteral("P_JUN_JAEGO3"), 2, 1); }
// Goes through the choice, so an unset option, whose default is 1, means the warning is on.
bool stockWarning() { return stockWarningChoice() == 1; }
int purchasePriceChoice() { return choice(QStringLiteral("P_MAEIB_DANGA4"), 3, 1); }
int productIdentityChoice() { return choice(QStringLiteral("P_GUGAEK5"), 3, 1); }

// The texts are compared with case, so "true" would count as Plain.
StatementPaper statementPaper() {
    const QString t = option(QStringLiteral("P_GURAE_FORM6"));
    if (t == QLatin1String("True") || t == QLatin1String("1")) return StatementPaper::OldForm;
    if (t == QLatin1String("PRT_1")) return StatementPaper::NewForm;
    if (t == QLatin1String("PRT_2")) return StatementPaper::NewPlain;
    return StatementPaper::Plain;
}

bool statementOnFormPaper() {
    const StatementPaper p = statementPaper();
    return p == StatementPaper::OldForm || p == StatementPaper::NewForm;
}

bool statementNewLayout() {
    const StatementPaper p = statementPaper();
    return p == StatementPaper::NewForm || p == StatementPaper::NewPlain;
}

int statementPaperChoice() {
    // This test must come first: statementPaper maps empty text to Plain, which would show item 2
    // instead of item 1.
    if (option(QStringLiteral("P_GURAE_FORM6")).isEmpty()) return 1;
    switch (statementPaper()) {
        case StatementPaper::OldForm:
            return 1;
        case StatementPaper::Plain:
            return 2;
        case StatementPaper::NewForm:
            return 3;
        case StatementPaper::NewPlain:
            return 4;
    }
    return 1;
}

// The inverse of statementPaper for these four texts. The short forms "1" and "2" are only read,
// so saving OldForm over "1" leaves "True".
QString statementPaperText(StatementPaper p) {
    switch (p) {
        case StatementPaper::OldForm:
            return QStringLiteral("True");
        case StatementPaper::Plain:
            return QStringLiteral("False");
        case StatementPaper::NewForm:
            return QStringLiteral("PRT_1");
        case StatementPaper::NewPlain:
            return QStringLiteral("PRT_2");
    }
    return {};
}

void setStatementPaper(StatementPaper p) {
    setLanCon1(QStringLiteral("P_GURAE_FORM6"), statementPaperText(p));
}

void setStatementFormPaper(bool form) {
    // The stored layout decides the pair before anything is written: "PRT_2" with form true
    // becomes "PRT_1", and "1" with form false becomes "False". An unset option counts as the old
    // layout.
    if (statementNewLayout())
        setStatementPaper(form ? StatementPaper::NewForm : StatementPaper::NewPlain);
    else
        setStatementPaper(form ? StatementPaper::OldForm : StatementPaper::Plain);
}

int customerListOrderChoice() { return choice(QStringLiteral("P_GURAE_PRINT9"), 4, 1); }
int invoiceKindChoice() { return choice(QStringLiteral("P_SAUPJA_GUBUN12"), 3, 1); }
int warehouseChoice() { return choice(QStringLiteral("P_NEW_6"), 2, 1); }
// Not the same as warehouseChoice() == 1: for an unset option the choice is 1 but this is false.
bool singleWarehouse() { return option(QStringLiteral("P_NEW_6")) == QLatin1String("1"); }
int middleGroupingChoice() { return choice(QStringLiteral("P_NEW_7"), 2, 2); }
int slipCategoryChoice() { return choice(QStringLiteral("P_NEW_8"), 2, 2); }
bool slipCategoriesOffered() { return option(QStringLiteral("P_NEW_8")) == QLatin1String("1"); }
int firstPurchasePriceChoice() { return oneOrOther(QStringLiteral("P_NEW_9")); }
int quotationAddressChoice() { return oneOrOther(QStringLiteral("P_GITA_NAME1")); }
int productChangeFollowsSlipsChoice() { return oneOrOther(QStringLiteral("P_SURANG_GUBUN")); }
int lineAmountChoice() { return choice(QStringLiteral("P_PAN_HAP"), 2, 1); }
bool lineAmountEditable() { return option(QStringLiteral("P_PAN_HAP")) == QLatin1String("2"); }
int autoRegisterChoice() { return choice(QStringLiteral("P_JUNPU_JP_AUTO"), 2, 1); }
bool autoRegisterProducts() {
    return option(QStringLiteral("P_JUNPU_JP_AUTO")) == QLatin1String("2");
}
// For an unset option this is false, whereas the three getters below, which test for anything but
// "1", are true.
bool askBeforeNewProduct() { return option(QStringLiteral("P_GITA_11")) == QLatin1String("1"); }
bool quantityInProductSearch() { return option(QStringLiteral("P_GITA_12")) != QLatin1String("1"); }
bool slipListBulkDelete() { return option(QStringLiteral("P_GITA_14")) != QLatin1String("1"); }
bool headOfficeInvoices() { return option(QStringLiteral("P_GITA_15")) != QLatin1String("1"); }

void setGitaCheck(int n, bool ticked) {
    // P_GITA_11 is ticked by "1"; the others by "2".
    const bool oneTicks = n == 11;
    // Equal flags write "1": ticking 11 stores "1", ticking 12 stores "2" and unticking 12 stores
    // "1". Use only 11, 12, 14 and 15, because P_GITA_13 holds the three-way choice read by
    // totalRounding.
    setLanCon1(QStringLiteral("P_GITA_%1").arg(n),
               ticked == oneTicks ? QStringLiteral("1") : QStringLiteral("2"));
}

// The cast relies on the enumerators being numbered 1 to 3, the very range choice lets through;
// change both together.
TotalRounding totalRounding() { return TotalRounding(choice(QStringLiteral("P_GITA_13"), 3, 1)); }
// Only 1 switches it on; NULL or unreadable text becomes 0, which is off.
bool searchAsYouType() { return integer(lanCon1Value(QStringLiteral("GG_JP_SEARCH_N"))) == 1; }
bool compactGrids() { return integer(lanCon1Value(QStringLiteral("GRID_CON_N1"))) == 1; }
QDate closingDate() { return dateOf(lanCon1Value(QStringLiteral("CON_MAGAM_DATE"))); }
void setClosingDate(const QDate& date) {
    // An invalid date is written as a null QVariant, which clears the closing date.
    setLanCon1(QStringLiteral("CON_MAGAM_DATE"), date.isValid() ? QVariant(date) : QVariant());
}
// A missing or empty VER_N gives 0.
int schemaVersion() { return integer(lanCon1Value(QStringLiteral("VER_N"))); }
bool printIssueDate() { return option(QStringLiteral("P_PRINT_DATE10")) == QLatin1String("1"); }

// Any number but 0 switches it on, unlike compactGrids, which wants exactly 1.
bool fifoProfit() { return integer(con2Value(QStringLiteral("CON_2_SUN_INOUT_N"))) != 0; }
QDate fifoStartDate() { return dateOf(con2Value(QStringLiteral("CON_2_SUN_INOUT_DATE"))); }
int quotationNoPreviousPriceChoice() {
    return integer(con2Value(QStringLiteral("CON_S_3_B"))) == 0 ? 1 : 2;
}

// The default is parsed first and handed on as the fallback for empty or unreadable text: n = 3
// with an empty column gives "clRed". An n outside 1 to 20 gives an invalid colour.
QColor slipListColour(int n) {
    if (n < 1 || n > 20) return {};
    const QColor fallback = colourFromText(QString::fromLatin1(kSlipColourDefaults[n - 1]));
    return colourFromText(trimmed(con2(colourColumn(n))), fallback);
}

// n must be 1 to 20, the range slipListColour reads; it is not checked here.
void setSlipListColour(int n, const QColor& colour) {
    setCon2(colourColumn(n), colourToText(colour));
}

bool electronicInvoiceUsed() {
    return trimmed(sysUser(QStringLiteral("JJ_YESNO"))) == QLatin1String("1");
}
QString company(const QString& column) { return trimmed(sysUser(column)); }

// Tries a colour name in any case first, then hexadecimal after "$", then a decimal number.
QColor colourFromText(const QString& text, const QColor& fallback) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return fallback;
    for (const NamedColour& c : kColourNames)
        if (t.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) return QColor(c.rgb);
    bool ok = false;
    // Eight hexadecimal digits can exceed an int; the wider type holds them, so the range test
    // below can reject them.
    qlonglong v =
        t.startsWith(QLatin1Char('$')) ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok, 10);
    // Only plain colours: the high byte marks system colours, which have no fixed value.
    if (!ok || v < 0 || v > 0xFFFFFF) return fallback;
    // The lowest byte is red: "$00804000" gives red 0x00, green 0x40, blue 0x80, and decimal 255
    // gives pure red.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// Alpha is dropped, so a translucent colour reads back as opaque. A listed colour is written by
// name, any other by number.
QString colourToText(const QColor& colour) {
    const QRgb rgb = colour.rgb() & 0xFFFFFF;
    for (const NamedColour& c : kColourNames)
        if ((c.rgb & 0xFFFFFF) == rgb) return QString::fromLatin1(c.name);
    // Red goes into the lowest byte, the order colourFromText expects: red 0x80, green 0x80, blue
    // 0xFF gives "$00FF8080".
    const unsigned bgr =
        unsigned(colour.blue()) << 16 | unsigned(colour.green()) << 8 | unsigned(colour.red());
    return QStringLiteral("$%1").arg(bgr, 8, 16, QLatin1Char('0')).toUpper();
}

namespace pc {

// Text that is no number converts to 0, and a number outside 0 to 6 is replaced by 0.
// setStartScreen does not check its index, so a wrong one takes effect as 0.
int startScreen() {
    const int n =
        configIni()
            .readString(kProgramInfo, QStringLiteral("프로그램시작화면"), QStringLiteral("0"))
            .toInt();
    return n >= 0 && n <= 6 ? n : 0;
}
void setStartScreen(int index) {
    configIni().writeString(kProgramInfo, QStringLiteral("프로그램시작화면"),
                            QString::number(index));
}

static bool flag(const QString& key, bool def) {
    return configIni().readBool(kProgramInfo, key, def);
}
static void setFlag(const QString& key, bool on) { configIni().writeBool(kProgramInfo, key, on); }

bool customerDetails() { return flag(QStringLiteral("고객상세정보"), true); }
void setCustomerDetails(bool on) { setFlag(QStringLiteral("고객상세정보"), on); }
bool slipEditorCustomerList() { return flag(QStringLiteral("전표작성정보"), false); }
void setSlipEditorCustomerList(bool on) { setFlag(QStringLiteral("전표작성정보"), on); }
bool productDetailsClosed() { return flag(QStringLiteral("제품상세정보"), true); }
void setProductDetailsClosed(bool closed) { setFlag(QStringLiteral("제품상세정보"), closed); }
QString sealImagePath() {
    return configIni().readString(kProgramInfo, QStringLiteral("귀사직인경로"));
}
void setSealImagePath(const QString& path) {
    configIni().writeString(kProgramInfo, QStringLiteral("귀사직인경로"), path);
}

// The defaults given here repeat the initialisers of CustomerSearchColumns, which the read values
// overwrite; a changed default has to be changed in both places.
CustomerSearchColumns customerSearchColumns() {
    const IniFile ini = configIni();
    CustomerSearchColumns c;
    c.name = ini.readBool(kSearchSection, QStringLiteral("고객업체"), true);
    c.code = ini.readBool(kSearchSection, QStringLiteral("업체코드"), true);
    c.tel = ini.readBool(kSearchSection, QStringLiteral("대표전화"), true);
    c.mobile = ini.readBool(kSearchSection, QStringLiteral("휴대전화"), true);
    c.remark = ini.readBool(kSearchSection, QStringLiteral("참고사항"), true);
    c.owner = ini.readBool(kSearchSection, QStringLiteral("대표자명"), true);
    c.fax = ini.readBool(kSearchSection, QStringLiteral("팩스번호"), true);
    c.memo = ini.readBool(kSearchSection, QStringLiteral("업체메모1"), false);
    return c;
}

// Writes all eight keys, so a caller changing one column should start from customerSearchColumns()
// to keep the others.
void setCustomerSearchColumns(const CustomerSearchColumns& c) {
    IniFile ini = configIni();
    ini.writeBool(kSearchSection, QStringLiteral("고객업체"), c.name);
    ini.writeBool(kSearchSection, QStringLiteral("업체코드"), c.code);
    ini.writeBool(kSearchSection, QStringLiteral("대표전화"), c.tel);
    ini.writeBool(kSearchSection, QStringLiteral("휴대전화"), c.mobile);
    ini.writeBool(kSearchSection, QStringLiteral("참고사항"), c.remark);
    ini.writeBool(kSearchSection, QStringLiteral("대표자명"), c.owner);
    ini.writeBool(kSearchSection, QStringLiteral("팩스번호"), c.fax);
    ini.writeBool(kSearchSection, QStringLiteral("업체메모1"), c.memo);
}

bool duplicateSearchMatches() {
    return configIni().readString(QStringLiteral("업체"), QStringLiteral("검색중복")) ==
           QStringLiteral("허용");
}
// Switching off stores empty text, which duplicateSearchMatches reads as false, as it does a
// missing key.
void setDuplicateSearchMatches(bool allowed) {
    configIni().writeString(QStringLiteral("업체"), QStringLiteral("검색중복"),
                            allowed ? QStringLiteral("허용") : QString());
}

bool directStatementPrint() {
    return configIni().readString(QStringLiteral("GuRae"), QStringLiteral("MiRi")) ==
           QStringLiteral("직접");
}
void setDirectStatementPrint(bool direct) {
    configIni().writeString(QStringLiteral("GuRae"), QStringLiteral("MiRi"),
                            direct ? QStringLiteral("직접") : QString());
}

QString profitRecalcDate() {
    return configIni().readString(QStringLiteral("환경_순이익"), QStringLiteral("일자"));
}
// The text is stored and returned as given, with no check that it is a date.
void setProfitRecalcDate(const QString& date) {
    configIni().writeString(QStringLiteral("환경_순이익"), QStringLiteral("일자"), date);
}

bool hangulSearchMode() {
    const IniFile ini(ProgramFolder::path() + QStringLiteral("VOSK_CON.ini"));
    // A missing key means on, through the default. Off is stored as empty text, so this relies on
    // readString returning an empty value as it is and not the default.
    return ini.readString(QStringLiteral("Hanguel"), QStringLiteral("Mode"),
                          QStringLiteral("한글")) == QStringLiteral("한글");
}
void setHangulSearchMode(bool hangul) {
    IniFile ini(ProgramFolder::path() + QStringLiteral("VOSK_CON.ini"));
    ini.writeString(QStringLiteral("Hanguel"), QStringLiteral("Mode"),
                    hangul ? QStringLiteral("한글") : QString());
}

}  // namespace pc

}  // namespace vimbo::settings
