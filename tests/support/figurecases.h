#pragma once
// A number field as the user types and pastes into it: only figures the
// saves read get in, two decimals, fifteen whole digits, full-width digits
// as their ASCII forms.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

#include "support/widgetdrive.h"

namespace vimbo::test {

// Each text typed key by key and pasted whole into the emptied field.
inline void expectFiguresOnly(QLineEdit* f) {
    const struct {
        const char* text;
        const char* typed;   // what the field shows afterwards
        const char* pasted;  // a paste is taken whole or not at all
    } cases[] = {
        {"nan", "", ""},
        {"inf", "", ""},
        {"1e400", "1400", ""},
        {"-3", "-3", "-3"},
        {"1,234.5", "1,234.5", "1,234.5"},
        {"12.345", "12.34", ""},
        {"１２，３４５．６", "12,345.6", "12,345.6"},
        {"1234567890123456", "123456789012345", ""},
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
}

}  // namespace vimbo::test
