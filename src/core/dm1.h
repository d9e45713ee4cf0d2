#pragma once
// The data module: the connections, the shared datasets by their names, the
// in-memory tables, and the small services every window shares.
#include <QHash>
#include <QObject>
#include <QTimer>
#include <memory>

#include "core/db/dataset.h"
#include "core/db/fbconnection.h"

namespace vimbo {

class TDM1 : public QObject {
    Q_OBJECT
public:
    explicit TDM1(QObject* parent = nullptr);
    ~TDM1() override;

    // Connections.
    db::Connection* pFIBDatabase1;   // the business database, dialect 1
    db::Connection* pFIBDatabase2;   // another database file of the same kind
    db::Connection* LOCAL_pFIBDB;    // a local file picked by the product maintenance
    db::Connection* VOsk_Server_DB1; // the hosted-mode server database, dialect 3

    // A dataset or in-memory table by name; nullptr when there is none.
    db::Dataset* dataset(const QString& name) const;
    db::Dataset* operator[](const QString& name) const { return dataset(name); }
    QStringList datasetNames() const;
    db::Dataset* memTable(const QString& name) const { return dataset(name); }

    // The database password: a key of VOSK_CONFIG.INI, defaulting to the
    // historical value kept in the program's default settings.
    static QString databasePassword();

    // Attaches pFIBDatabase1 to the business database.
    void connectBusiness(const QString& database);
    // A sign-in that waits for its user holds no attachment meanwhile: a
    // change of the schema waits for every PC attached. leaveBusiness
    // detaches pFIBDatabase1, whose datasets keep the rows they hold;
    // returnToBusiness attaches again to the same database; once the schema
    // is settled, rereadBusinessDatasets reads the open ones again, each on
    // its row (their prepared statements went with the attachment).
    void leaveBusiness();
    void returnToBusiness();
    void rereadBusinessDatasets();

    // Rebuilds and opens a dataset's select. Values from a user go in params and
    // are referred to as :NAME in the clauses. On failure shows the server
    // message and leaves the dataset closed.
    void Open_Select(db::Dataset* dataset, const QString& table, const QString& fields,
                     const QString& where, const QString& groupBy, const QString& orderBy,
                     int rows, const QHash<QString, QVariant>& params = {});
    // Opens the dataset with the select it holds; a failure is told as
    // Open_Select tells it and leaves the dataset closed.
    void openShowingFailure(db::Dataset* dataset);
    static QString composeSelect(const QString& table, const QString& fields, const QString& where,
                                 const QString& groupBy, const QString& orderBy, int rows);

    // The program's own INI file, "Vimbo_22.INI" in the program folder.
    static QString ExeIni_Read(const QString& section, const QString& key);
    static void ExeIni_Write(const QString& section, const QString& key, const QString& value);
    static QString exeIniPath();

    // Closes every dataset but those tagged 1 (the settings and users).
    void Close_Shared_Datasets();

    // Deferred refresh of the customer window's slip lines: started (never
    // restarted) on a change of the current slip, fires once after 500 ms.
    QTimer* saeBu_ThreadedTimer1;
    std::function<void()> slipLinesReload;   // the customer window's line reload
    std::function<bool()> slipModeShowing;   // whether the customer window is in slip mode
    void slipRowChanged();

    // How the program ends when the link to the database broke: once the
    // failing call has unwound, the datasets of that connection are closed and
    // this runs with what to tell the user (the connection's own message when
    // the cut work left one, else the usual one; the application sets it to
    // tell the user and close cleanly); unset, the application's loop is left.
    std::function<void(const QString& message)> connectionLostEnd;

    // Busy mark of the main window's hidden pane.
    static const QString& busyIdleText();
    void setBusy(bool busy);
    bool busy() const { return busyText_ != busyIdleText(); }
    const QString& busyText() const { return busyText_; }

signals:
    void busyChanged(const QString& text);

private:
    void addDataset(const QString& name, db::Connection* conn, const QString& select,
                    const QString& table, const QString& key, int tag = 0);
    void handleLostConnection(db::Connection& conn);
    // Rereads the shared datasets when the engine reports a committed change.
    void listenToChanges();

    QHash<QString, db::Dataset*> datasets_;
    QString busyText_;
};

// The one data module, created before the main window.
extern TDM1* DM1;

// Set while an entry window opened by the customer window is showing ("전표").
extern QString Slip_Editor_Flag;
// The slip the customer window's list is to stand on after an entry window
// committed it (its PANMAE_TOP_COUNT); 0 when none.
extern int Relocate_Top_Count;
// The sub-screen embedded in the main window, empty when none.
extern QString Sub_Screen_Name;

}  // namespace vimbo
