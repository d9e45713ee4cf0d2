#pragma once
// A number field as the user types and pastes into it: only figures the
// saves read get in, two decimals, within the range of what the field holds
// (its measure: an amount, a quantity, a percentage), full-width digits as
// their ASCII forms.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QLocale>

#include "core/ui/typedfigure.h"
#include "support/widgetdrive.h"

namespace vimbo::test {

// The field's measure, as its validator keeps it.
inline Measure measureOf(const QLineEdit* f) {
    const auto* v = qobject_cast<const ui::TypedFigure*>(f->validator());
    EXPECT_TRUE(v) << f->objectName().toStdString() << " takes any text";
    return v ? v->measure() : Measure::Amount;
}

// The largest figure of the field's measure gets in, typed or pasted; one
// more does not: its last digit is not taken, and a paste not at all.
inline void expectMeasureRange(QLineEdit* f) {
    const qint64 largest = qint64(largestOf(measureOf(f)));
    const QString at = QString::number(largest), past = QString::number(largest + 1);
    const QString grouped = QLocale(QLocale::English).toString(-largest);
    const struct {
        QString text, typed, pasted;
    } cases[] = {{at, at, at}, {grouped, grouped, grouped}, {past, past.chopped(1), QString()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(f->objectName().toStdString() + " " + c.text.toStdString());
        f->clear();
        typeKeys(f, c.text);
        EXPECT_EQ(f->text(), c.typed);
        f->clear();
        QApplication::clipboard()->setText(c.text);
        f->paste();
        EXPECT_EQ(f->text(), c.pasted);
    }
    f->clear();
}

// Each text typed key by key and pasted whole into the emptied field.
inline void expectFiguresOnly(QLineEdit* f) {
    const struct {
        const char* text;
        const char* typed;   // what the field shows afterwards
        const char* pasted;  // a paste is taken whole or not at all
    } cases[] = {
        {"nan", "", ""},
        {"inf", "", ""},
        {"1e40", "140", ""},
        {"-3", "-3", "-3"},
        {"-1,000", "-1,000", "-1,000"},
        {"12.345", "12.34", ""},
        {"１，０００", "1,000", "1,000"},
        {"－９．５", "-9.5", "-9.5"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(f->objectName().toStdString() + " " + c.text);
        f->clear();
        typeKeys(f, text);
        EXPECT_EQ(f->text().toStdString(), c.typed);
        f->clear();
        QApplication::clipboard()->setText(text);
        f->paste();
        EXPECT_EQ(f->text().toStdString(), c.pasted);
    }
    f->clear();
    expectMeasureRange(f);
}

}  // namespace vimbo::test
