/*
 * Fixture for the journal editor tests, with a fixed clock and settings by default, plus a helper
 * that types into a date field.
 */
#pragma once
#include "WindowFixture.h"
#include "ui/kit/EditorFields.h"

namespace clb::test {

// The editors' archive (15/05/2026 15:42) with VAT and attachments on.
struct EditorFixture : WindowFixture {
    explicit EditorFixture(const QByteArray& ini = "[Setting]\ngest_iva=1\ngest_allegati=1\n")
        : WindowFixture(QDateTime(QDate(2026, 5, 15), QTime(15, 42, 10)), ini)
    {
    }
};

// Types text into the line edit of the DateField named field.
inline void typeDate(QWidget* window, const char* field, const QString& text)
{
    typeIn(child<ui::kit::DateField>(window, field)->lineEdit(), text);
}

} // namespace clb::test
