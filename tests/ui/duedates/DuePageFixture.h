#pragma once
#include "DueFixture.h"
#include <QComboBox>
#include <QPushButton>
#include "WindowFixture.h"

namespace clb::test {

// An archive on 15/05/2026 15:42:10 with two accounts, a category tree and a
// contact, the scripted prompt service and the window context.
struct DueUiFixture {
    DueArchive a{QDateTime(QDate(2026, 5, 15), QTime(15, 42, 10))};
    ScriptedPrompt prompt;
    ui::kit::AppContext ctx{*a.dm, prompt};
    qint64 cassa, banca, spese, luce, vendite, rossi;

    DueUiFixture()
    {
        cassa = a.account("Contanti", 0);
        banca = a.account("Conto Banca", 0);
        spese = a.category("Spese", 0, 1);
        luce = a.category("Luce", spese);
        vendite = a.category("Vendite", 0, 0);
        rossi = a.contact("Rossi", "R1");
    }
    clb::store::Database& db() { return a.db(); }
    int count(const QString& sql, const QVariantList& p = {}) { return a.count(sql, p); }
};

} // namespace clb::test
