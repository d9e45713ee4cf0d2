#include "customers/directmail.h"

namespace vimbo::customers::dm {

using report::Band;
using report::BandKind;
using report::HAlign;
using report::Report;
using report::ReportObject;

SearchStatement searchStatement(const SearchCriteria& c) {
    SearchStatement s;
    QStringList parts;
    if (!c.category.isEmpty()) {
        parts << QStringLiteral("(GOGUBUN_S = :A_GoGuBun)");
        s.params.insert(QStringLiteral("A_GoGuBun"), c.category);
    }
    if (c.from.isValid() && c.to.isValid()) {
        // GOGAEKDATE carries a time of day: the whole last day counts.
        parts << QStringLiteral("(GOGAEKDATE >= :A_Date1 And GOGAEKDATE < :A_Date2)");
        s.params.insert(QStringLiteral("A_Date1"), QDateTime(c.from, QTime(0, 0)));
        s.params.insert(QStringLiteral("A_Date2"), QDateTime(c.to.addDays(1), QTime(0, 0)));
    }
    // A long typed text must not overflow the column's width as a parameter.
    if (!c.address.trimmed().isEmpty()) {
        parts << QStringLiteral("(PC_ADDR1 like CAST(:A_Add1 AS VARCHAR(1000)))");
        s.params.insert(QStringLiteral("A_Add1"),
                        QStringLiteral("%") + c.address.trimmed() + QStringLiteral("%"));
    }
    if (!c.name.trimmed().isEmpty()) {
        parts << QStringLiteral("(GoGaekName like CAST(:A_Name AS VARCHAR(1000)))");
        s.params.insert(QStringLiteral("A_Name"),
                        QStringLiteral("%") + c.name.trimmed() + QStringLiteral("%"));
    }
    if (!parts.isEmpty())
        s.where = parts.join(c.joinWithOr ? QStringLiteral(" OR ") : QStringLiteral(" AND "));
    s.orderBy = c.byName ? QStringLiteral("GoGaekName") : QStringLiteral("GOGAEKCOUNT");
    return s;
}

const QStringList& outputChoices() {
    static const QStringList c = {
        QStringLiteral("라벨 14매[보내는이]"), QStringLiteral("라벨 16매[보내는이]"),
        QStringLiteral("라벨 21매[보내는이]"), QStringLiteral("라벨 14매"),
        QStringLiteral("라벨 16매"),           QStringLiteral("라벨 21매"),
        QStringLiteral("봉투[대봉투]"),        QStringLiteral("봉투[중봉투]"),
        QStringLiteral("봉투[소봉투]"),        QStringLiteral("우편엽서"),
        QStringLiteral("일반봉투[A4]"),        QStringLiteral("일반봉투[A4 가로]"),
        QStringLiteral("일반봉투[A4 세로]"),   QStringLiteral("편지봉투(소)"),
        QStringLiteral("포켓전화번호"),
    };
    return c;
}

bool followsLaserBox(int choice) { return choice == 9 || choice == 13; }

Form formOf(int choice, bool laser) {
    if (choice <= 5) return Form::PR;
    if (choice == 11) return Form::PR3;
    if (choice == 14) return Form::PR4;
    if (followsLaserBox(choice)) return laser ? Form::PR8 : Form::PR9;
    return Form::PR2;
}

namespace {

constexpr double kTextHeight = 4.5;
// Right-aligned texts end this far right of their designed left.
constexpr double kRightEdge = 13.0;
constexpr double kNameWidth = 45.0;

const QString kGo = QStringLiteral("Go_Query1");
const QString kSender = QStringLiteral("SYSUSER_Query1");

QString field(const QString& ds, const char* f) {
    return QStringLiteral("[%1.\"%2\"]").arg(ds, QString::fromLatin1(f));
}

ReportObject text(const char* name, double left, double top, const QString& content,
                  HAlign align = HAlign::Left, double width = 100) {
    ReportObject o;
    o.name = QString::fromLatin1(name);
    o.text = content;
    o.hAlign = align;
    o.wordWrap = false;
    o.height = kTextHeight;
    o.top = top;
    if (align == HAlign::Right) {
        o.width = kNameWidth;
        o.left = left + kRightEdge - kNameWidth;
    } else {
        o.width = width;
        o.left = left;
    }
    return o;
}

// The postal code with its "우편번호:" label in front.
void postal(Band& b, const char* name, double left, double top, const QString& content,
            const QString& family = {}) {
    ReportObject label = text((std::string(name) + "_Label").c_str(), left - 17.0, top,
                              QStringLiteral("우편번호:"), HAlign::Left, 17);
    ReportObject code = text(name, left, top, content, HAlign::Left, 40);
    code.font.family = family;
    b.objects.push_back(label);
    b.objects.push_back(code);
}

struct Block {
    double addr1[2], addr2[2], name[2], person[2], post[2];
    double honorific[2] = {-1, -1};  // recipients only
};

void sender(Band& b, const Block& k) {
    b.objects.push_back(text("S_Addr1", k.addr1[0], k.addr1[1], field(kSender, "SAUPJANGADDRE")));
    b.objects.push_back(text("S_Addr2", k.addr2[0], k.addr2[1], field(kSender, "SAUPJANGADDRE2")));
    b.objects.push_back(
        text("S_Name", k.name[0], k.name[1], field(kSender, "USERSANGHO"), HAlign::Right));
    b.objects.push_back(
        text("S_Person", k.person[0], k.person[1], field(kSender, "USERNAME"), HAlign::Right));
    postal(b, "S_Post", k.post[0], k.post[1], field(kSender, "POSTNO"));
}

void recipient(Band& b, const Block& k, bool mailing, const QString& postFamily = {}) {
    b.objects.push_back(
        text("R_Addr1", k.addr1[0], k.addr1[1], field(kGo, mailing ? "PC_ADDR1" : "ADDR1")));
    b.objects.push_back(
        text("R_Addr2", k.addr2[0], k.addr2[1], field(kGo, mailing ? "PC_ADDR2" : "ADDR2")));
    b.objects.push_back(
        text("R_Name", k.name[0], k.name[1], field(kGo, "GOGAEKNAME"), HAlign::Right));
    b.objects.push_back(
        text("R_Person", k.person[0], k.person[1], field(kGo, "NAME1"), HAlign::Right));
    b.objects.push_back(text("R_Honorific", k.honorific[0], k.honorific[1],
                             field(kGo, "PAN_SELECT_NAME"), HAlign::Left, 20));
    postal(b, "R_Post", k.post[0], k.post[1], field(kGo, mailing ? "PC_POST" : "POST"), postFamily);
}

void move(Band& b, const QStringList& names, double dx, double dy) {
    for (ReportObject& o : b.objects)
        if (names.isEmpty() || names.contains(o.name) ||
            names.contains(o.name.section(QLatin1Char('_'), 0, 1)))
            o.left += dx, o.top += dy;
}

const QStringList kRecipientBlock = {QStringLiteral("R_Addr1"),     QStringLiteral("R_Addr2"),
                                     QStringLiteral("R_Name"),      QStringLiteral("R_Person"),
                                     QStringLiteral("R_Honorific"), QStringLiteral("R_Post"),
                                     QStringLiteral("R_Post_Label")};

void labelSheet(Band& b, bool senderLabel) {
    // QRDBText1 .. QRDBText6 of the label sheet.
    auto t = [&](const char* name, double l, double tp, const QString& c, HAlign a = HAlign::Left,
                 double w = 90) { b.objects.push_back(text(name, l, tp, c, a, w)); };
    postal(b, "QRDBText1", 19.1, 30.2,
           senderLabel ? field(kSender, "POSTNO") : field(kGo, "PC_POST"));
    t("QRDBText2", 2.1, 10.6,
      senderLabel ? field(kSender, "SAUPJANGADDRE") : field(kGo, "PC_ADDR1"));
    t("QRDBText3", 2.1, 15.9,
      senderLabel ? field(kSender, "SAUPJANGADDRE2") : field(kGo, "PC_ADDR2"));
    t("QRDBText4", 54.2, 20.6,
      senderLabel ? field(kSender, "USERSANGHO") : field(kGo, "GOGAEKNAME"), HAlign::Right);
    t("QRDBText5", 54.2, 24.9, senderLabel ? field(kSender, "USERNAME") : field(kGo, "NAME1"),
      HAlign::Right);
    if (!senderLabel) t("QRDBText6", 68.5, 24.9, field(kGo, "PAN_SELECT_NAME"), HAlign::Left, 20);
}

}  // namespace

Report buildReport(int choice, bool laser, double offsetX, double offsetY) {
    Report r;
    r.name = QStringLiteral("TGoGaek_DM_Form");
    report::PageDesign page;
    page.fontFamily = QStringLiteral("굴림");
    page.fontSize = 10;
    page.leftMargin = offsetX;
    page.topMargin = offsetY;
    page.rightMargin = 0;
    page.bottomMargin = 0;
    Band b;
    b.kind = BandKind::MasterData;
    b.name = QStringLiteral("DetailBand1");
    b.dataSet = kGo;
    const Form form = formOf(choice, laser);
    switch (form) {
        case Form::PR: {
            const bool senderLabel = choice <= 2;
            r.name = QStringLiteral("TGoGaek_DM_PR_Form");
            labelSheet(b, senderLabel);
            const int kind = choice % 3;  // 14, 16, 21 labels
            b.columns = kind == 2 ? 3 : 2;
            b.columnWidth = 189.97 / b.columns;
            b.height = kind == 1 ? 33.87 : 38.1;
            if (senderLabel && kind == 2) move(b, {"QRDBText4", "QRDBText5"}, -13.23, 0);
            if (!senderLabel && kind >= 1) move(b, {}, 0, -2.65);
            if (!senderLabel && kind == 2)
                move(b, {"QRDBText4", "QRDBText5", "QRDBText6"}, -26.46, 0);
            break;
        }
        case Form::PR2:
            r.name = QStringLiteral("TGoGaek_DM_PR2_Form");
            sender(b, {{2.6, 6.3}, {2.6, 11.6}, {55.0, 16.4}, {58.7, 20.6}, {20.1, 25.4}});
            recipient(b,
                      {{89.4, 230.7},
                       {89.4, 234.9},
                       {140.2, 240.8},
                       {141.6, 245.0},
                       {105.3, 249.2},
                       {155.8, 245.0}},
                      true);
            b.height = 269.88;
            if (choice == 7 || choice == 8) {
                b.height = 143.5;
                move(b, kRecipientBlock, choice == 8 ? -44.98 : 0, -125.94);
            }
            if (choice == 8) {
                b.columns = 2;
                b.columnWidth = 105;
            }
            break;
        case Form::PR3:
            r.name = QStringLiteral("TGoGaek_DM_PR3_Form");
            b.name = QStringLiteral("DetailBand2");
            page.landscape = true;
            sender(b, {{2.9, 5.6}, {2.9, 10.3}, {56.9, 21.2}, {60.1, 19.6}, {22.2, 25.7}});
            recipient(b,
                      {{195.5, 158.5},
                       {195.5, 162.7},
                       {247.4, 168.3},
                       {248.4, 172.5},
                       {211.1, 178.6},
                       {262.2, 172.5}},
                      false, QStringLiteral("Arial"));
            b.height = 195.0;
            break;
        case Form::PR8:
            r.name = QStringLiteral("TGoGaek_DM_PR8_Form");
            page.landscape = true;
            sender(b, {{77.5, 53.2}, {77.5, 57.9}, {131.5, 63.0}, {78.8, 67.2}, {97.4, 73.3}});
            recipient(b,
                      {{197.6, 106.6},
                       {197.6, 110.9},
                       {249.5, 116.4},
                       {250.6, 120.7},
                       {232.8, 128.3},
                       {264.3, 120.7}},
                      false, QStringLiteral("Arial"));
            b.height = 193.94;
            break;
        case Form::PR9:
            r.name = QStringLiteral("TGoGaek_DM_PR9_Form");
            page.landscape = true;
            sender(b, {{2.9, 105.0}, {2.9, 109.8}, {55.0, 114.8}, {58.7, 119.1}, {19.6, 125.1}});
            recipient(b,
                      {{123.0, 165.9},
                       {123.0, 170.1},
                       {173.8, 175.7},
                       {175.4, 179.9},
                       {139.7, 187.6},
                       {189.7, 179.9}},
                      false);
            b.height = 193.41;
            break;
        case Form::PR4: {
            r.name = QStringLiteral("TGoGaek_DM_PR4_Form");
            ReportObject name =
                text("QRDBText1", 2.1, 1.6, field(kGo, "GOGAEKNAME"), HAlign::Right);
            name.left = 2.1;
            name.width = 23.0;
            b.objects.push_back(name);
            b.objects.push_back(text("QRDBText2", 27.0, 1.6, field(kGo, "TEL1"), HAlign::Left, 60));
            b.height = 6.09;
            break;
        }
    }
    page.bands.push_back(std::move(b));
    r.pages.push_back(std::move(page));
    return r;
}

}  // namespace vimbo::customers::dm
