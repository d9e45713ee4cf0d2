#pragma once
// The customer window and the sales windows over a real database, and a
// driver that acts on each modal window as it shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <functional>

#include "core/mainform/mainform.h"
#include "core/ui/windowregistry.h"
#include "customers/hub/mainhubform.h"
#include "customers/hub/newslipcontract.h"
#include "customers/hub/registerhub.h"
#include "customers/test_hub_fixture.h"
#include "sales/windows/registersales.h"
// The editor's generated form, for driving its widgets by name.
#include "ui_panmaeinform.h"

namespace vimbo::test {

// Runs f on every modal window that shows, once per showing. f runs from a
// posted call, never inside the timer's own slot: Qt does not let a timer fire
// again while its slot runs, so a modal window f opens (a chooser over the
// editor) would otherwise never be driven and its loop would never end. A
// window whose f is still running (waiting under a chooser it opened) is not
// driven again when it becomes the active modal window once more.
class EachModal {
  public:
    explicit EachModal(std::function<void(QWidget*)> f) : f_(std::move(f)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            handled_.removeIf([](const QPointer<QWidget>& w) { return !w || !w->isVisible(); });
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !w->isVisible() || handled_.contains(w)) return;
            handled_.append(w);
            ++shown;
            QMetaObject::invokeMethod(
                &timer_,
                [this, window = QPointer<QWidget>(w)] {
                    if (!window) return;
                    f_(window);
                    // Closed by f: its next showing may come before a tick sees it hidden.
                    if (!window || !window->isVisible()) handled_.removeAll(window);
                },
                Qt::QueuedConnection);
        });
        timer_.start();
    }
    int shown = 0;

  private:
    std::function<void(QWidget*)> f_;
    QList<QPointer<QWidget>> handled_;
    QTimer timer_;
};

class SalesDb : public ::testing::Test {
  protected:
    void SetUp() override {
        customers::registerHubWindows();
        sales::registerSalesWindows();
        settings::setLanCon1(QStringLiteral("P_NEW_6"), QStringLiteral("1"));
        h.addCustomer(1, QStringLiteral("가나상사"), {{"JAMGO_1", "세별도"}});
        h.addCustomer(2, QStringLiteral("<<재고관리>>"));
    }
    void TearDown() override {
        delete customers::Main_GoGaek_Form;
        Slip_Editor_Flag.clear();
        session().administrator = true;
    }

    customers::TMain_GoGaek_Form* openHub(int customer) {
        auto* w = qobject_cast<customers::TMain_GoGaek_Form*>(
            openWindow(QStringLiteral("Main_GoGaek_Form"), nullptr,
                       {{QStringLiteral("mode"), QStringLiteral("Main_JunPu_Form")}}));
        EXPECT_TRUE(w);
        EXPECT_TRUE(h.ds("Go_Query1").locate(QStringLiteral("GOGAEKCOUNT"), customer));
        return w;
    }

    int headers(int customer) {
        return h.conn()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE GOGAEKCOUNT = ? AND "
                                   "JUNPU_GUBUN = 5"),
                    {customer})
            .toInt();
    }

    int currentHeader() { return h.ds("PanTop_Query1").integer(QStringLiteral("PANMAE_TOP_COUNT")); }

    // A line on the current header, as the line save will write it.
    void addLine(int n = 1) {
        const int header = currentHeader();
        h.conn().execute(
            QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, "
                           "S_JAEPUM_NAME, SURANG, DANGA, PANMAEPAY) VALUES (?, ?, ?, '상품', 2, "
                           "500, 1000)"),
            {900000 + header * 10 + n, header, n});
    }

    HubDb h;
};

}  // namespace vimbo::test
