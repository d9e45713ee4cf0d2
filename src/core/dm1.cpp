/*
 * Holds the shared database connections and the datasets that windows find by name. The
 * constructor builds the datasets from the tables below, links details to masters, sets display
 * formats, and then installs hooks and listeners that need all of this in place. After that,
 * change signals reload what is open, and a move in the slip list reloads the slip's lines through
 * a short timer. Open_Select gives a dataset a new query and shows a failure instead of throwing
 * it. A lost business connection ends the program through a queued call.
 */
#include "core/dm1.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>

#include "core/changes.h"
#include "core/inifile.h"
#include "core/messages.h"
#include "core/printtables.h"
#include "core/programfolder.h"
#include "core/rowhooks.h"

// Resources of a static library are registered by hand.
static void initCoreResources() { Q_INIT_RESOURCE(core); }

namespace vimbo {

TDM1* DM1 = nullptr;
// While this is not empty, slipRowChanged starts no timer and a timer already running loads
// nothing.
QString Slip_Editor_Flag;
int Relocate_Top_Count = 0;
QString Sub_Screen_Name;

namespace {

// One row for each dataset the constructor creates. The name is the key for later lookups, so it
// must be unique, and a name used in master or in kFormats must exist: the constructor looks it up
// with operator[] and uses the pointer without a null check.
struct Def {
    const char* name;
    const char* conn;  // "1", "2", "L", "S" or "" (in-memory)
    // Empty for a query that is not tied to one table; addDataset then sets neither table nor key.
    const char* table;
    const char* key;
    const char* select;
    const char* master;
    // The same name as the :parameter in select, apart from case. Split at the commas without
    // trimming, so no spaces may stand between names.
    const char* masterFields;  // comma separated
    // 1 keeps the dataset open when Close_Shared_Datasets runs.
    int tag;
};

// The shared datasets of the data module. Windows re-open most of them with
// their own clauses through Open_Select.
const Def kDefs[] = {
    {"Go_Query1", "1", "GOGAEK", "GOGAEKCOUNT", "Select * From GoGaek\nOrder By GoGaekName", "", "",
     0},
    {"PanTop_Query1", "1", "PANMAETOP", "PANMAE_TOP_COUNT",
     "Select * From PanMaeTop\nWhere GoGaekCount = :GoGaekCount", "Go_Query1", "GOGAEKCOUNT", 0},
    {"SaeBu_Query1", "1", "PANMAE", "PANMAE_COUNT",
     "Select * From PanMae\nWhere PANMAE_TOP_COUNT = :PANMAE_TOP_COUNT\nOrder By PANMAE_NO", "", "",
     0},
    {"SaeBu_Sum_Query1", "1", "PANMAE", "PANMAE_COUNT",
     "Select * From PanMae\nWhere PANMAE_TOP_COUNT = :PANMAE_TOP_COUNT", "PanTop_Query1",
     "PANMAE_TOP_COUNT", 0},
    {"PanTop_Save_Query1", "1", "PANMAETOP", "PANMAE_TOP_COUNT", "Select * From PanMaeTop", "", "",
     0},
    {"SaeBu_Save_Query1", "1", "PANMAE", "PANMAE_COUNT", "Select * From PanMae", "", "", 0},
    {"SaeBu_Save_Query11", "1", "PANMAE", "PANMAE_COUNT", "Select * From PanMae", "", "", 0},
    {"PanTop_Sae_Query1", "1", "PANMAETOP", "PANMAE_TOP_COUNT",
     "Select * From PanMaeTop\nWhere GoGaekCount = :GoGaekCount", "Go_Query1", "GOGAEKCOUNT", 0},
    {"Geun_PanTop_Query2", "1", "PANMAETOP", "PANMAE_TOP_COUNT",
     "Select * From PanMaeTop\nWhere GoGaekCount = :GoGaekCount", "Go_Query1", "GOGAEKCOUNT", 0},
    {"Geun_SaeBu_Query2", "1", "PANMAE", "PANMAE_COUNT",
     "Select * From PanMae\nWhere PANMAE_TOP_COUNT = :PANMAE_TOP_COUNT\nOrder By PANMAE_NO",
     "Geun_PanTop_Query2", "PANMAE_TOP_COUNT", 0},
    {"EJun_Sae_Query1", "1", "PANMAE", "PANMAE_COUNT",
     "Select * From PanMae\nWhere PANMAE_COUNT = 0", "", "", 0},
    {"PanTop_SAEGUM_Query1", "1", "PANMAETOP", "PANMAE_TOP_COUNT", "Select * From PanMaeTop", "",
     "", 0},
    {"PanTop_JunPu_Query1", "1", "PANMAETOP", "PANMAE_TOP_COUNT", "Select * From PanMaeTop", "", "",
     0},
    {"Jo_Query1", "1", "PANMAETOP", "PANMAE_TOP_COUNT", "Select * From PanMaeTop", "", "", 0},
    {"PanTop_Nu_Q1", "1", "PANMAETOP", "PANMAE_TOP_COUNT",
     "Select "
     "PANMAE_TOP_COUNT,TopGitaN3,T28N1,TOP_N_3,TOP_N_PALLET,JunPU_GuBun,Misupay,IBGumPay,NCACHE "
     "From PanMaeTop\nWhere GoGaekCount = :GoGaekCount",
     "Go_Query1", "GOGAEKCOUNT", 0},
    {"Pay_Query1", "1", "PANMAETOP", "PANMAE_TOP_COUNT", "Select * From PanMaeTop", "", "", 0},
    {"Jo_Query2", "1", "PANMAE", "PANMAE_COUNT",
     "Select * From PanMae\nWhere PANMAE_TOP_COUNT = :PANMAE_TOP_COUNT", "Jo_Query1",
     "PANMAE_TOP_COUNT", 0},
    {"Jo_Query3", "1", "GOGAEK", "GOGAEKCOUNT",
     "Select * From GoGaek\nWhere GOGAEKCOUNT = :GOGAEKCOUNT", "Jo_Query1", "GOGAEKCOUNT", 0},
    {"Go_Query2", "1", "GOGAEK", "GOGAEKCOUNT", "Select * From GoGaek", "", "", 0},
    {"Go_Temp_Query2", "1", "GOGAEK", "GOGAEKCOUNT", "Select * From GoGaek", "", "", 0},
    {"Jae_Q1", "1", "JAEPUM", "JAEPUMCOUNT", "Select * From JaePum", "", "", 0},
    {"Jae_Q2", "1", "JAEPUM", "JAEPUMCOUNT", "Select * From JaePum", "", "", 0},
    {"CONFIG1_Query1", "1", "LAN_CON1", "H_COUNT", "Select * From LAN_CON1", "", "", 1},
    {"CON_2_Q", "1", "CON_2", "CON_2_COUNT", "Select * From CON_2", "", "", 0},
    {"SYSUSER_Query1", "1", "SYSUSER", "REORDSANGNO", "Select * From SYSUSER", "", "", 1},
    {"ID_Pass_Query1", "1", "ID_PASS", "ID_COUNT", "SELECT * FROM ID_PASS ", "", "", 1},
    {"ID_Pass_Query2", "1", "ID_PASS", "ID_COUNT", "SELECT * FROM ID_PASS ", "", "", 1},
    {"Temp_ID_Pass_Query1", "1", "ID_PASS", "ID_COUNT", "SELECT * FROM ID_PASS ", "", "", 0},
    {"Go_GuBun_Query1", "1", "GO_GUBUN", "GO_COUNT", "Select * From GO_GUBUN\nOrder By GOSELECT_NO",
     "", "", 0},
    {"GO_JIYEG_GUBUN_Query1", "1", "GO_JIYEG_GUBUN", "GO_COUNT",
     "Select * From GO_JIYEG_GUBUN\nOrder By GO_JIYEG_NO", "", "", 0},
    {"JikWon_Query1", "1", "JIKWON", "JIKWON_COUNT", "Select * From JIKWON\nOrder By JIKWON_COUNT",
     "", "", 0},
    {"Jae_BuLu_Query1", "1", "JAEPUM_BULU", "JAE_COUNT",
     "Select * From  JAEPUM_BULU\nOrder By BULU_NO", "", "", 0},
    {"Jae_BuLu_Query2", "1", "JAEPUM_BULU_2", "JAE2_COUNT",
     "Select * From  JAEPUM_BULU_2\nOrder By BULU_NO2", "", "", 0},
    {"Jae_JUIbChu_Query1", "1", "JAEPUM_MAEIB", "J_MJ_COUNT",
     "Select * From JAEPUM_MAEIB\nOrder By J_MJ_COUNT", "", "", 0},
    {"Jae_Jaego_Name_Query1", "1", "JAE_CHANG_NAME", "JAE_N_COUNT", "Select * From JAE_CHANG_NAME",
     "", "", 0},
    {"Jae_Jaego_Name_Query2", "1", "JAE_CHANG_NAME", "JAE_N_COUNT", "Select * From JAE_CHANG_NAME",
     "", "", 0},
    {"PAY_SUIBJICHUL_Query1", "1", "PAY_SUIBJICHUL", "PAY_SJ_COUNT", "Select * From PAY_SUIBJICHUL",
     "", "", 0},
    {"PAY_T_GRUB_Query1", "1", "PAY_T_GRUB", "PAY_T_GRUB_COUNT",
     "Select * From PAY_T_GRUB\nWhere PAY_SJ_COUNT = :PAY_SJ_COUNT", "PAY_SUIBJICHUL_Query1",
     "PAY_SJ_COUNT", 0},
    {"PAY_GRUB_Query1", "1", "PAY_GRUB", "PAY_GRUB_COUNT",
     "Select * From PAY_GRUB\nWhere PAY_T_GRUB_COUNT = :PAY_T_GRUB_COUNT", "PAY_T_GRUB_Query1",
     "PAY_T_GRUB_COUNT", 0},
    {"PAY_HANGMUK_Query1", "1", "PAY_HANGMUK", "PAY_HM_COUNT",
     "Select * From PAY_HANGMUK\nWhere PAY_GRUB_COUNT = :PAY_GRUB_COUNT", "PAY_GRUB_Query1",
     "PAY_GRUB_COUNT", 0},
    {"PAY_SUIBJICHUL_Query2", "1", "PAY_SUIBJICHUL", "PAY_SJ_COUNT", "Select * From PAY_SUIBJICHUL",
     "", "", 0},
    {"PAY_T_GRUB_Query2", "1", "PAY_T_GRUB", "PAY_T_GRUB_COUNT", "Select * From PAY_T_GRUB", "", "",
     0},
    {"PAY_GRUB_Query2", "1", "PAY_GRUB", "PAY_GRUB_COUNT", "Select * From PAY_GRUB", "", "", 0},
    {"PAY_HANGMUK_Query2", "1", "PAY_HANGMUK", "PAY_HM_COUNT", "Select * From PAY_HANGMUK", "", "",
     0},
    {"Pay_Bank_Query1", "1", "PAY_BANK", "BANK_COUNT",
     "Select * From Pay_Bank\nOrder By BANK_NO,H_COUNT", "", "", 0},
    {"Pay_Bank_Query2", "1", "PAY_BANK", "BANK_COUNT", "Select * From Pay_Bank", "", "", 0},
    {"Pay_Bank_Query3", "1", "PAY_BANK", "BANK_COUNT", "Select * From Pay_Bank", "", "", 0},
    {"Pay_Bank_GibJae_Query1", "1", "", "",
     "Select BANK_NAME,Sum(IBGUM_PAY1)-Sum(MAEIB_MISU_PAY) From PanMaeTop \nGroup By "
     "BANK_NAME\nOrder By BANK_NAME",
     "", "", 0},
    {"PanTop_BuLu_Query1", "1", "PANMAETOP_GUBUN2", "GUBUN_COUNT2",
     "Select * From PANMAETOP_GUBUN2", "", "", 0},
    {"PanTop_GUBUN1_Q", "1", "PANMAETOP_GUBUN", "GUBUN_COUNT", "Select * From PANMAETOP_GUBUN", "",
     "", 0},
    {"SAEGUM_Query1", "1", "SAEGUM", "SAEGUMCOUNT", "Select * From SAEGUM", "", "", 0},
    {"SaeGum_Hap_Query1", "1", "SAEGUM", "SAEGUMCOUNT", "Select * From SAEGUM", "", "", 0},
    {"SaeGum_Hap_Query2", "1", "SAEGUM", "SAEGUMCOUNT", "Select * From SAEGUM", "", "", 0},
    {"SG_History_Q", "1", "TOP_SG_HISTORY", "TOP_SG_HISTORY_COUNT", "Select * From TOP_SG_HISTORY",
     "", "", 0},
    {"Table_MAX_Query1", "1", "MAX_TABLE_DB", "TABLE_NAME", "Select * From MAX_TABLE_DB", "", "",
     0},
    {"PAGECON_Table1", "1", "PAGECON", "", "Select * From PAGECON", "", "", 0},
    {"Go_DanGa_Query1", "1", "GO_DANGA", "DANGA_COUNT", "Select * From GO_DANGA", "", "", 0},
    {"Guen_BiGo_Query1", "1", "GUEN_BIGO", "NAME1", "Select * From GUEN_BIGO", "", "", 0},
    {"Temp_Query1", "1", "", "", "", "", "", 0},
    {"Temp_Query2", "1", "", "", "", "", "", 0},
    {"Temp_Query3", "1", "", "", "", "", "", 0},
    {"Temp_Query4", "1", "", "", "", "", "", 0},
    {"Temp_Message_Query1", "1", "", "", "", "", "", 0},
    {"Backup_DB_Q", "1", "", "", "", "", "", 0},
    {"LOCAL_Temp_Q3", "L", "", "", "", "", "", 0},
    {"ZQ_Server_Q1", "S", "", "", "", "", "", 0},
    {"ZQ_Server_Q2", "S", "", "", "", "", "", 0},
    {"ZQ_Server_Q3", "S", "", "", "", "", "", 0},
    {"ZQ_Temp", "S", "", "", "", "", "", 0},
};

// These get no connection and no SQL. Having no connection also keeps Close_Shared_Datasets from
// closing them.
const char* const kMemTables[] = {"kbmMemTable1",          "kbmMemTable2",
                                  "kbmMemTable3",          "YoungSU_kbmMemTable1",
                                  "SaeGum_kbmMemTable1",   "SaeGum_kbmMemTable2",
                                  "Pay_Bank_kbmMemTable1", "SaeGum_P_LIST_kbmMemTable1",
                                  "Post_kbmMemTable1"};

// Display format for some fields of one dataset. The field list is split at the commas as it
// stands, so it takes no spaces.
struct Format {
    const char* dataset;
    const char* fields;
    const char* format;
};
// By the rules of fmt::formatFloat, "#,##0" shows a zero as 0 while "#,###" leaves it blank, and
// "#,##0.##" shows 1234.5 as 1,234.5 without a trailing zero. A dataset may have several rows
// here, one for each format.
const Format kFormats[] = {
    {"Go_Query1", "TotalMiSuPay,GiCho_Top_Pay", "#,##0"},
    {"Go_Query1", "TOTAL_YEISIN_PAY,DamDangHaiSa", "#,###"},
    {"Go_Query1", "GOGAEKDATE", "yyyy-mm-dd"},
    {"Go_Query1", "DATA_EDIT_DATE", "yyyy/mm/dd"},
    {"Go_Temp_Query2", "TotalMiSuPay,GiCho_Top_Pay", "#,##0"},
    {"Go_Temp_Query2", "TOTAL_YEISIN_PAY,DamDangHaiSa", "#,###"},
    {"Go_Temp_Query2", "GOGAEKDATE", "yyyy-mm-dd"},
    {"Go_Temp_Query2", "DATA_EDIT_DATE", "yyyy/mm/dd"},
    {"Jae_Q1", "DATA_EDIT_DATE", "yyyy/mm/dd"},
    {"Jae_Q1", "JAEPUMDATE,JAE_CHULGO_DATE,JAE_IBGO_DATE,JP_JAEPUM_DATE_2", "yyyy-mm-dd"},
    {"Jae_Q1",
     "HeunJaeGo,AnJungJaeGo,MaeIBDanGa,MaeChulDanGa,SoBiJaGa,PanMaePay1,PanMaePay2,PanMaePay3,"
     "BoxJaeGo,BoxDanwi",
     "#,##0.##"},
    {"Jae_Q1", "BuJokJaeGo,JaeGoJaSan", "#,##0"},
    {"Jae_Q2", "DATA_EDIT_DATE", "yyyy/mm/dd"},
    {"Jae_Q2", "JAEPUMDATE,JAE_CHULGO_DATE,JAE_IBGO_DATE,JP_JAEPUM_DATE_2", "yyyy-mm-dd"},
    {"Jae_Q2",
     "HeunJaeGo,AnJungJaeGo,MaeIBDanGa,MaeChulDanGa,SoBiJaGa,PanMaePay1,PanMaePay2,PanMaePay3,"
     "BoxJaeGo,BoxDanwi",
     "#,##0.##"},
    {"Jae_Q2", "BuJokJaeGo,JaeGoJaSan", "#,##0"},
    {"SAEGUM_Query1", "SAEGUMDATE,GITADATE1,GITADATE2", "yyyy-mm-dd"},
    {"SAEGUM_Query1", "GONGGUGA,SAEPAY,TOTALPAY,GITAPAY1,GITAPAY2,SURANG1,DANGA1", "#,##0.##"},
    {"Pay_Query1", "NMoney,NCaChe,BanGk", "#,###"},
    {"Pay_Query1", "IBGUM_PAY1,MAEIB_MISU_PAY", "#,##0"},
    {"Pay_Query1", "PANMAEDATE", "yyyy-mm-dd"},
    {"Pay_Query1", "DATA_EDIT_DATE", "yyyy/mm/dd"},
    {"SaeGum_P_LIST_kbmMemTable1", "TOP_TOPGITAN1,TOP_TOPGITAN2,TOP_PANMAE_PAY", "#,##0"},
    {"SaeGum_P_LIST_kbmMemTable1", "IBGUM_PAY1", "#,###"},
    {"SaeGum_P_LIST_kbmMemTable1", "DCPay_1", "#,###.##"},
};

}  // namespace

// The order matters: connections first, then the datasets on them, then masters and formats that
// look datasets up by name, and last the timer, hooks and listeners. The connections, datasets and
// timer are children of this object and are destroyed with it.
TDM1::TDM1(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("DM1"));
    pFIBDatabase1 = new db::Connection(QStringLiteral("pFIBDatabase1"), 1, this);
    pFIBDatabase2 = new db::Connection(QStringLiteral("pFIBDatabase2"), 1, this);
    LOCAL_pFIBDB = new db::Connection(QStringLiteral("LOCAL_pFIBDB"), 1, this);
    VOsk_Server_DB1 = new db::Connection(QStringLiteral("VOsk_Server_DB1"), 3, this);
    // Only these two report a lost connection here. An error on the local or the server database
    // does not end the program by this way.
    for (db::Connection* c : {pFIBDatabase1, pFIBDatabase2})
        c->onConnectionLost = [this](db::Connection& conn) { handleLostConnection(conn); };

    for (const Def& d : kDefs) {
        // Stays null when the letter matches no case, which makes an in-memory dataset.
        db::Connection* conn = nullptr;
        switch (d.conn[0]) {
            case '1':
                conn = pFIBDatabase1;
                break;
            case '2':
                conn = pFIBDatabase2;
                break;
            case 'L':
                conn = LOCAL_pFIBDB;
                break;
            case 'S':
                conn = VOsk_Server_DB1;
                break;
        }
        addDataset(QString::fromLatin1(d.name), conn, QString::fromLatin1(d.select),
                   QString::fromLatin1(d.table), QString::fromLatin1(d.key), d.tag);
    }
    // A second pass, so that a row may name its master wherever that stands in the table.
    for (const Def& d : kDefs)
        if (d.master[0])
            datasets_[QString::fromLatin1(d.name)]->setMaster(
                datasets_[QString::fromLatin1(d.master)],
                QString::fromLatin1(d.masterFields).split(','));
    // The hosted server's third dataset refuses new rows, silently.
    datasets_[QStringLiteral("ZQ_Server_Q3")]->setAllowPost(
        [](db::Dataset& ds) { return ds.state() != db::Dataset::State::Insert; });
    // Added before the formats are set, because kFormats also names one of these.
    for (const char* m : kMemTables) addDataset(QString::fromLatin1(m), nullptr, {}, {}, {});
    for (const Format& f : kFormats)
        for (const QString& field : QString::fromLatin1(f.fields).split(','))
            datasets_[QString::fromLatin1(f.dataset)]->setDisplayFormat(
                field, QString::fromLatin1(f.format));

    // Gathers quick moves through the slip list into one reload. With row changes at 0, 200 and
    // 400 ms, the first starts the timer and the others find it running, so the lines load once,
    // at 500 ms.
    saeBu_ThreadedTimer1 = new QTimer(this);
    saeBu_ThreadedTimer1->setObjectName(QStringLiteral("saeBu_ThreadedTimer1"));
    saeBu_ThreadedTimer1->setInterval(500);
    saeBu_ThreadedTimer1->setSingleShot(true);
    connect(saeBu_ThreadedTimer1, &QTimer::timeout, this, [this] {
        saeBu_ThreadedTimer1->stop();
        // Tested again here because the flag may have been set during the half second since
        // slipRowChanged tested it. Without a slipLinesReload callback there is nothing to load.
        if (!Slip_Editor_Flag.isEmpty() || !slipLinesReload) return;
        try {
            slipLinesReload();
        } catch (...) {
            // The refresh runs inside a guard: a failure loads nothing.
        }
    });
    // Connected only now, so that building the datasets cannot start the timer before it exists.
    connect(datasets_[QStringLiteral("PanTop_Query1")], &db::Dataset::currentChanged, this,
            &TDM1::slipRowChanged);
    busyText_ = busyIdleText();
    // By now each dataset has its master and formats, so code that is handed this module can look
    // datasets up by name.
    installRowHooks(*this);
    installPrintTables(*this);
    listenToChanges();
}

void TDM1::listenToChanges() {
    // Reloads after the engine's commits. A failed reload leaves the dataset as
    // it was; the window that shows it rereads on its next action.
    auto guarded = [](auto&& reload) {
        // An exception that left the slot would pass into Qt's signal delivery, which does not
        // support it, and would reach the code that announced the change.
        try {
            reload();
        } catch (const std::exception&) {
        }
    };
    ChangeNotifier& n = changes();
    // Only the current row of the customer list is read again, and only when it is the changed
    // customer. A negative key stands for any customer.
    connect(&n, &ChangeNotifier::customerChanged, this, [this, guarded](int customerKey) {
        db::Dataset* go = dataset(QStringLiteral("Go_Query1"));
        // A dataset in edit is left alone, so that the reread does not replace what the user is
        // typing.
        if (go && go->isOpen() && !go->editing() && !go->isEmpty() &&
            go->hasField(QStringLiteral("GOGAEKCOUNT")) &&
            (customerKey < 0 || go->value(QStringLiteral("GOGAEKCOUNT")).toInt() == customerKey))
            guarded([go] { go->refreshRow(); });
    });
    // The product list and the sales editor's product panel share Jae_Q1:
    // stock written by a slip shows in both.
    connect(&n, &ChangeNotifier::productChanged, this, [this, guarded](int productKey) {
        db::Dataset* jae = dataset(QStringLiteral("Jae_Q1"));
        if (!jae || !jae->isOpen() || jae->editing() || jae->isEmpty()) return;
        // Open_Select can give this dataset another field list, so the key column may be absent.
        const int column = jae->fieldIndex(QStringLiteral("JAEPUMCOUNT"));
        if (column < 0) return;
        // The cheap case: the changed product is the current row, and one row is read again
        // instead of the whole list.
        if (productKey >= 0 && jae->value(QStringLiteral("JAEPUMCOUNT")).toInt() == productKey) {
            guarded([jae] { jae->refreshRow(); });
            return;
        }
        // Otherwise the loaded rows are searched, and the list is reopened only if the product is
        // among them. For key 57 in row 3 the search stops there and reopens; a key found in no
        // row costs no query. A negative key skips the search and reopens.
        bool shown = productKey < 0;
        for (int row = 0; !shown && row < jae->rowCount(); ++row)
            shown = jae->valueAt(row, column).toInt() == productKey;
        if (shown) guarded([jae] { jae->reopen(); });
    });
    // The key that comes with the signal is not used: whichever slip changed, the list is told to
    // reopen.
    connect(&n, &ChangeNotifier::slipsChanged, this, [this, guarded](int) {
        db::Dataset* top = dataset(QStringLiteral("PanTop_Query1"));
        if (top) guarded([top] { top->reopenAfterChange(); });
    });
    connect(&n, &ChangeNotifier::settingsChanged, this, [this, guarded](db::Connection* conn) {
        // Settings changed in another database do not concern these datasets, and without a
        // connection they could not be opened again.
        if (conn != pFIBDatabase1 || !pFIBDatabase1->connected()) return;
        for (const char* name : {"CONFIG1_Query1", "CON_2_Q", "SYSUSER_Query1", "Jae_BuLu_Query1",
                                 "Jae_BuLu_Query2", "PanTop_GUBUN1_Q", "Pay_Bank_Query1"}) {
            db::Dataset* ds = dataset(QLatin1String(name));
            if (!ds) continue;
            // Each dataset has its own guard, so one that fails does not keep the following ones
            // from reloading. Close and open, without a test for being open, also opens a dataset
            // that was closed before.
            guarded([ds] {
                ds->close();
                ds->open();
            });
        }
    });
}

TDM1::~TDM1() {
    // The datasets are children and are destroyed by the QObject base after the members of this
    // class are gone. With their signals blocked, nothing they do on the way out reaches a slot.
    for (db::Dataset* ds : std::as_const(datasets_)) ds->blockSignals(true);
}

// The one place where datasets are created and registered. A name used twice would replace the
// earlier entry in the lookup, while the earlier dataset lived on as a child of this object.
void TDM1::addDataset(const QString& name, db::Connection* conn, const QString& select,
                      const QString& table, const QString& key, int tag) {
    auto* ds = new db::Dataset(conn, name, this);
    ds->setSelectSql(select);
    if (!table.isEmpty()) ds->setTable(table, key);
    ds->setTag(tag);
    datasets_.insert(name, ds);
}

// Gives null for an unknown name, so callers have to test the result.
db::Dataset* TDM1::dataset(const QString& name) const { return datasets_.value(name, nullptr); }

QStringList TDM1::datasetNames() const { return datasets_.keys(); }

// The settings file in the program folder decides; the value built into the program is only the
// default handed to readString.
QString TDM1::databasePassword() {
    // The static makes the registration run once, on the first call, and before the resource path
    // below is opened.
    static const bool registered = (initCoreResources(), true);
    Q_UNUSED(registered);
    QFile defaults(QStringLiteral(":/vimbo/default_settings.ini"));
    QString def;
    if (defaults.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : defaults.readAll().split('\n')) {
            QByteArray t = line.trimmed();
            // 12 is the length of "DB_PASSWORD=". Trimming has already removed a carriage return
            // at the line's end. Section headings are not looked at, and if several lines match,
            // the last one counts.
            if (t.startsWith("DB_PASSWORD=")) def = QString::fromUtf8(t.mid(12));
        }
    }
    IniFile ini(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI"));
    return ini.readString(QStringLiteral("DATABASE"), QStringLiteral("DB_PASSWORD"), def);
}

// Reads the password at each attach, so a changed settings file takes effect at the next
// connection. There is no catch here: an error from attach goes to the caller.
void TDM1::connectBusiness(const QString& database) {
    db::ConnectOptions o;
    o.database = database;
    o.password = databasePassword();
    pFIBDatabase1->attach(o);
}

void TDM1::leaveBusiness() { pFIBDatabase1->detach(); }

// Takes up the same database again after leaveBusiness, so it depends on the connection still
// giving its database name once detached.
void TDM1::returnToBusiness() { connectBusiness(pFIBDatabase1->databaseName()); }

// Datasets that are closed or in edit are passed over. Unlike the change listeners this has no
// guard, so an error from reopen goes to the caller and the datasets after it are not reread.
void TDM1::rereadBusinessDatasets() {
    for (db::Dataset* ds : std::as_const(datasets_))
        if (ds->connection() == pFIBDatabase1 && ds->isOpen() && !ds->editing()) ds->reopen();
}

void TDM1::handleLostConnection(db::Connection& conn) {
    // A pending reload of slip lines would only run another query on a lost connection.
    saeBu_ThreadedTimer1->stop();
    // From here the program is ending: whichever handler catches the error
    // on its way out shows nothing of it, and no box goes under the one below.
    ui::noteConnectionLost();
    // Called from inside the failing call, whose caller still holds its rows
    // and handles: every dataset of that connection (the windows' own too)
    // drops its rows, and the program ends, only after it has unwound. The
    // grids over them are empty before the box paints anything.
    QPointer<db::Connection> lost(&conn);
    QMetaObject::invokeMethod(
        this,
        [this, lost] {
            // The connection may be gone by the time the queued call runs; the pointer is then
            // null and the general message is used. The rows are released before connectionLostEnd
            // is called. Without that callback the program simply exits.
            if (lost) lost->releaseDatasets();
            if (connectionLostEnd)
                connectionLostEnd(lost && !lost->lostConnectionMessage().isEmpty()
                                      ? lost->lostConnectionMessage()
                                      : db::kServerStoppedMessage);
            else
                QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
}

// Puts the clauses together, one on each line, and leaves out the empty ones. Table "GoGaek",
// fields "*", order "GoGaekName" and rows 10 give "Select * From GoGaek", "Order By GoGaekName"
// and "Rows 10". The texts go in unchanged, so values belong in parameters, not in where.
QString TDM1::composeSelect(const QString& table, const QString& fields, const QString& where,
                            const QString& groupBy, const QString& orderBy, int rows) {
    QStringList lines;
    if (!table.isEmpty() || !fields.isEmpty())
        lines << QStringLiteral("Select ") + fields + QStringLiteral(" From ") + table;
    if (!where.isEmpty()) lines << QStringLiteral("Where ") + where;
    if (!groupBy.isEmpty()) lines << QStringLiteral("Group By ") + groupBy;
    if (!orderBy.isEmpty()) lines << QStringLiteral("Order By ") + orderBy;
    // 0 means no limit on the number of rows.
    if (rows != 0) lines << QStringLiteral("Rows ") + QString::number(rows);
    return lines.join('\n');
}

// Closes first, so that the SQL is not changed under an open result. The parameters are set after
// the SQL that names them and before the open that needs them.
void TDM1::Open_Select(db::Dataset* dataset, const QString& table, const QString& fields,
                       const QString& where, const QString& groupBy, const QString& orderBy,
                       int rows, const QHash<QString, QVariant>& params) {
    dataset->close();
    dataset->setSelectSql(composeSelect(table, fields, where, groupBy, orderBy, rows));
    for (auto it = params.begin(); it != params.end(); ++it)
        dataset->setParam(it.key(), it.value());
    openShowingFailure(dataset);
}

// Does not pass the error on: after a failure the user has seen a message and the dataset is
// closed. A caller that needs the rows must check that the dataset is open.
void TDM1::openShowingFailure(db::Dataset* dataset) {
    try {
        dataset->close();
        dataset->open();
    } catch (...) {
        // The open may have failed halfway, and no partly opened dataset is to stay behind.
        dataset->close();
        // The cause goes with the message: a full disk, a lost server and a
        // refused character want different remedies.
        ui::showCurrentErrorAs(QStringLiteral("[서버장애] 자료 접근에 문제가 있습니다...\r\r") +
                                   ui::errorMessage(std::current_exception()),
                               ui::Icon::Error);
    }
}

// Joined without a separator, so the program folder's path has to end with one.
QString TDM1::exeIniPath() { return ProgramFolder::path() + QStringLiteral("Vimbo_22.INI"); }

QString TDM1::ExeIni_Read(const QString& section, const QString& key) {
    // A new IniFile is made for each read and each write, so no settings object is held here
    // between calls.
    return IniFile(exeIniPath()).readString(section, key);
}

void TDM1::ExeIni_Write(const QString& section, const QString& key, const QString& value) {
    IniFile(exeIniPath()).writeString(section, key, value);
}

// Closes the datasets of all four connections, not only those of the business database. Those with
// tag 1 stay open: CONFIG1_Query1, SYSUSER_Query1, ID_Pass_Query1 and ID_Pass_Query2. In-memory
// tables are passed over because there is no query to bring their rows back.
void TDM1::Close_Shared_Datasets() {
    for (db::Dataset* ds : std::as_const(datasets_))
        if (ds->tag() != 1 && ds->connection()) ds->close();
}

// Runs at each move in the slip list, so it only starts the timer and leaves the loading to the
// timeout.
void TDM1::slipRowChanged() {
    if (!Slip_Editor_Flag.isEmpty()) return;
    // Without a callback the slip view counts as showing.
    if (slipModeShowing && !slipModeShowing()) return;
    // Starting a running timer does not restart its interval.
    if (!saeBu_ThreadedTimer1->isActive()) saeBu_ThreadedTimer1->start();
}

// Returns a reference to a static, which stays valid as long as the program runs.
const QString& TDM1::busyIdleText() {
    static const QString idle = QStringLiteral("대기");
    return idle;
}

// Not counted: after two calls with true, a single false shows the idle text again. The signal
// goes out at each call, even when the text is unchanged.
void TDM1::setBusy(bool busy) {
    busyText_ = busy ? busyIdleText() + QStringLiteral(".") : busyIdleText();
    emit busyChanged(busyText_);
}

}  // namespace vimbo
