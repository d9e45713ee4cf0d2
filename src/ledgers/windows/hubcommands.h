#pragma once
// The customer window's commands of the slip grid's pop-up menu that belong
// to this subsystem, registered by name in TMain_GoGaek_Form::commands().
#include <QString>

namespace vimbo::customers {
class TMain_GoGaek_Form;
}

namespace vimbo::ledgers {

// "판매-누적잔액": the balance list of the current customer.
inline const QString kBalanceListCommand = QStringLiteral("N_TopPM_ListClick");
// "전표-마감시점": the current slip becomes the closing point.
inline const QString kClosingPointCommand = QStringLiteral("N_Top_MaGamClick");

// "내용증명서": a new demand letter for the current customer.
inline const QString kDemandLetterCommand = QStringLiteral("N_Name_PRTClick");

void openBalanceList(customers::TMain_GoGaek_Form& hub);
void setClosingPoint(customers::TMain_GoGaek_Form& hub);
void openDemandLetter(customers::TMain_GoGaek_Form& hub);

void registerHubCommands();

}  // namespace vimbo::ledgers
