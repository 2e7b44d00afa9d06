#pragma once
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <vector>
#include "core/journal/JournalQuery.h"

namespace clb::ui {

// The journal grid's fields, in column order.
const QStringList& journalGridFields();

// One grid row per list row, values in the order of journalGridFields().
QVector<QVector<QVariant>> journalGridRows(const std::vector<clb::journal::JournalRow>& rows);

} // namespace clb::ui
